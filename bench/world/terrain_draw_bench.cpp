// The terrain's ground pass on the GL backend: a fully visible 128 x 128 terrain drawn rect by rect,
// nine vertices each through the shared dynamic vertex buffer (ours), against the same mesh stored
// once in a static vertex buffer and drawn with one glDrawElements (ref). ours / ref is what the
// terrain's walk, its per-rect submission and the device's state translation cost over drawing the
// same triangles by the most direct means. Without a screen, set SDL_VIDEODRIVER=offscreen.

#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

// Cells are 50 units wide, so 128 a side gives a 6400-unit terrain of 16384 rects and 131072
// triangles per frame.
constexpr int kCells = 128;
constexpr int kSize = 256;

// Hidden GL window for one benchmark. If SDL or the window fails, window stays null and the caller
// has to test it before use. Declared first in each benchmark, so it is destroyed last.
struct Window {
    SDL_Window* window = nullptr;
    Window() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        // Comes before SDL_CreateWindow because SDL reads GL attributes at the moment a window is
        // created.
        GlBackend::PrepareWindow(false);
        window = SDL_CreateWindow("bench", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    ~Window() {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Shared by both benchmarks so that their meshes have the same shape. Heights stay within 40 units
// of zero, small against the eye height of 6000.
float Height(float x, float z) { return 40.0f * std::sin(x * 0.01f) * std::cos(z * 0.013f); }

// Writes 2 into both visibility slots of the node and, through the branches, of everything below
// it. The benchmark runs no visibility pass before Render, so the marks are set by hand once. Null
// children end the recursion.
void SetSeen(TerrainNode* node) {
    if (!node) return;
    node->visibility[0] = node->visibility[1] = 2;
    if (node->IsBranch())
        for (TerrainNode* child : static_cast<TerrainBranch*>(node)->children) SetSeen(child);
}

// The terrain seen from high above its middle, the whole of it on screen.
constexpr float kEyeHeight = 6000.0f;
// At height 0 the view reaches 6000 * 0.6 = 3600 units to each side, while the terrain reaches
// only 3200.
constexpr float kHalfAngle = 0.6f;  // tan of half the field of view: the 6400-unit terrain fits

void SetRates(benchmark::State& state) {
    state.counters["rects/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCells * kCells,
                                                   benchmark::Counter::kIsRate);
}

void BM_TerrainDraw_ours(benchmark::State& state) {
    Window w;
    if (!w.window) {
        state.SkipWithError("no window");
        return;
    }
    // Declared after the window, so it is torn down while the window still exists.
    RenderDevice device(std::make_unique<GlBackend>());
    if (!device.Init() || device.SetVideoMode(w.window, device.drivers, -1, 1) != 0) {
        state.SkipWithError("no GL device");
        return;
    }
    // The near plane's half extent is 0.6 * 10 = 6, the same frustum the reference passes to
    // glFrustum.
    const float nearClip = 10.0f, k = kHalfAngle * nearClip;
    device.SetProjection(0, -k, -k, k, k, 0, nearClip - 20000.0f, Vec3{0, 0, nearClip});
    // The height here is 5990; the remaining 10 is the eye offset given to SetProjection, which
    // puts the eye at 6000 as in the reference.
    device.SetLookAt(Vec3{0.0f, kEyeHeight - nearClip, 0.0f}, Vec3{0, 1, 0}, Vec3{0, 0, 1});
    device.SetWorldMatrix(nullptr);
    device.SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    device.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // The terrain draws through the global device and shared buffer, so both are set for the run
    // and put back afterwards.
    RenderDevice* previous = renderDevice;
    renderDevice = &device;
    sharedVertexBuffer = device.CreateVertexBuffer(kSharedVertexFormat, kSharedVertexCapacity, 36);
    {
        // The inner block destroys the location before the shared buffer is released and the old
        // device restored.
        Location location;
        location.CreateTerrainGrid(kCells, kCells, "bench.trn");
        for (TerrainVertex* v : location.vertexBlocks) v->position.y = Height(v->position.x, v->position.z);
        // The heights were written straight into the vertices, so the tree has to take them over
        // before anything is drawn.
        location.terrainRoot.RefreshHeights(true);
        TileTexture base;  // untextured, as the reference draws
        for (TerrainRect* rect : location.rects) rect->layers[0] = &base;
        SetSeen(&location.terrainRoot);
        for (auto _ : state) {
            device.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
            location.terrainRoot.Render(1);
            // Waits until GL has finished, so an iteration covers the drawing itself and not just
            // the queueing of commands.
            glFinish();
        }
    }
    device.ReleaseVertexBuffer(sharedVertexBuffer);
    sharedVertexBuffer = 0;
    renderDevice = previous;
    SetRates(state);
}

void BM_TerrainDraw_ref(benchmark::State& state) {
    Window w;
    SDL_GLContext context = w.window ? SDL_GL_CreateContext(w.window) : nullptr;
    // Buffer functions are newer than GL 1.1 and are fetched at run time. This needs a current
    // context, which SDL_GL_CreateContext provides.
    auto genBuffers = reinterpret_cast<PFNGLGENBUFFERSPROC>(SDL_GL_GetProcAddress("glGenBuffers"));
    auto bindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(SDL_GL_GetProcAddress("glBindBuffer"));
    auto bufferData = reinterpret_cast<PFNGLBUFFERDATAPROC>(SDL_GL_GetProcAddress("glBufferData"));
    auto deleteBuffers = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteBuffers"));
    if (!context || !genBuffers || !bindBuffer || !bufferData || !deleteBuffers) {
        state.SkipWithError("no GL context with vertex buffers");
        return;
    }
    // The same mesh: nine vertices a cell (the rect's row order) and its eight triangles.
    static constexpr uint16_t kTriangles[24] = {0, 4, 1, 0, 3, 4, 1, 5, 2, 1, 4, 5,
                                                3, 7, 4, 3, 6, 7, 4, 8, 5, 4, 7, 8};
    std::vector<SharedVertex> vertices;
    // 32-bit because the mesh has 128 * 128 * 9 = 147456 vertices, more than 16-bit indices can
    // address.
    std::vector<uint32_t> indices;
    vertices.reserve(static_cast<size_t>(kCells) * kCells * 9);
    indices.reserve(static_cast<size_t>(kCells) * kCells * 24);
    // Centres the grid on the origin: 128 cells start at -3200 and end at 3200.
    const float origin = -25.0f * kCells;
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            // Cells do not share vertices, so each cell's triangles are offset by its first
            // vertex: in the second cell 0, 4, 1 becomes 9, 13, 10.
            const auto first = static_cast<uint32_t>(vertices.size());
            for (int k = 0; k < 9; ++k) {
                // k walks a 3 x 3 patch in rows: k = 5 is column 2, row 1, so x gains 50 and z
                // gains 25.
                const float x = origin + 50.0f * static_cast<float>(column) + 25.0f * static_cast<float>(k % 3);
                const float z = origin + 50.0f * static_cast<float>(row) + 25.0f * static_cast<float>(k / 3);
                SharedVertex v;
                SetVertex(v, Vec3{x, Height(x, z), z}, 0xFFFFFFFFu);
                v.ny = 1.0f;
                vertices.push_back(v);
            }
            for (uint16_t i : kTriangles) indices.push_back(first + i);
        }
    }
    GLuint buffers[2] = {0, 0};
    genBuffers(2, buffers);
    bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SharedVertex)), vertices.data(),
               GL_STATIC_DRAW);
    bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double nearClip = 10.0, k = kHalfAngle * nearClip;
    glFrustum(-k, k, -k, k, nearClip, 20000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL applies the translation below first: ground at y = 0 moves to y = -6000, and this turn
    // then brings it to z = -6000, in front of the camera.
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);  // look straight down
    glTranslatef(0.0f, -kEyeHeight, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // With a buffer bound, these pointers are byte offsets into it: position 0, normal 12, colour
    // 24, texture coordinates 28, 36 bytes in all. A change to SharedVertex must be repeated here.
    glVertexPointer(3, GL_FLOAT, 36, reinterpret_cast<const void*>(0));
    glNormalPointer(GL_FLOAT, 36, reinterpret_cast<const void*>(12));
    // A colour packed as 0xAARRGGBB lies in little-endian memory as blue, green, red, alpha, hence
    // GL_BGRA.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 36, reinterpret_cast<const void*>(24));
    glTexCoordPointer(2, GL_FLOAT, 36, reinterpret_cast<const void*>(28));
    const auto count = static_cast<GLsizei>(indices.size());
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        glFinish();
    }
    // The buffers belong to the context, so they are deleted while it is still current.
    deleteBuffers(2, buffers);
    SetRates(state);
    SDL_GL_DeleteContext(context);
}

BENCHMARK(BM_TerrainDraw_ours)->Name("TerrainDraw/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainDraw_ref)->Name("TerrainDraw/ref")->Unit(benchmark::kMillisecond);

}  // namespace
