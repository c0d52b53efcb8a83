// Draw-call submission on the GL backend, a batch of kBatch draws of N vertices finished with
// glFinish per iteration: the device's lock, fill, unlock and draw with its full state translation
// (ours) against the same vertices drawn straight through GL with the state set once (ref). ours /
// ref is the price of the device's path and of mapping Direct3D's states on every draw, over the
// same GL work. Both run on whatever video driver SDL finds; without a screen, set
// SDL_VIDEODRIVER=offscreen.
//
// The driver's first use is not timed: the first draw of a state combination makes a software GL
// driver build its pipeline for it (milliseconds, reported as "first draw ms"), which once made a
// short run of ours/4 read some 90,000 times ref. Each batch ends in glFinish, so that a side cannot
// look fast by leaving its draws queued in the driver when the timing stops.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/render/gl/gl_backend.h"
#include "platform/render/render_device.h"

namespace {

constexpr int kBatch = 64;

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Window {
    SDL_Window* window = nullptr;
    Window() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        GlBackend::PrepareWindow(false);
        window = SDL_CreateWindow("bench", 0, 0, 256, 256, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    ~Window() {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// A thin strip across the screen at depth -10: little to rasterise, so submission dominates.
void FillVertices(uint8_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        float v[9] = {-5.0f + 10.0f * static_cast<float>(i) / static_cast<float>(count), (i & 1) ? 0.05f : 0.0f,
                      -10.0f, 0, 0, 1, 0, 0, 0};
        uint32_t colour = 0xFFFFFFFFu;
        std::memcpy(out + i * 36, v, 24);
        std::memcpy(out + i * 36 + 24, &colour, 4);
        std::memcpy(out + i * 36 + 28, v + 6, 8);
    }
}

void SetRates(benchmark::State& state, int vertices, double firstDraw) {
    const double draws = static_cast<double>(state.iterations()) * kBatch;
    state.counters["calls/s"] = benchmark::Counter(draws, benchmark::Counter::kIsRate);
    state.counters["vertices/s"] = benchmark::Counter(draws * vertices, benchmark::Counter::kIsRate);
    state.counters["first draw ms"] = firstDraw;
}

void BM_GlDrawSubmission_ours(benchmark::State& state) {
    const int vertices = static_cast<int>(state.range(0));
    Window w;
    if (!w.window) {
        state.SkipWithError("no window");
        return;
    }
    RenderDevice device(std::make_unique<GlBackend>());
    if (!device.Init() || device.SetVideoMode(w.window, device.drivers, -1, 1) != 0) {
        state.SkipWithError("no GL device");
        return;
    }
    device.SetProjection(0, -1, -1, 1, 1, -1, -100, {0, 0, 0});
    const int vb = device.CreateVertexBuffer(0x152, 0xFFFF, 36);
    auto draw = [&] {
        int start = 0;
        auto* room = static_cast<uint8_t*>(device.LockVertexBuffer(vb, &start, vertices));
        FillVertices(room, vertices);
        device.UnlockVertexBuffer(vb);
        device.DrawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb, start, vertices);
    };
    const auto first = std::chrono::steady_clock::now();
    draw();
    glFinish();
    const double firstDraw = Milliseconds(std::chrono::steady_clock::now() - first);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) draw();
        glFinish();
    }
    SetRates(state, vertices, firstDraw);
}

void BM_GlDrawSubmission_ref(benchmark::State& state) {
    const int vertices = static_cast<int>(state.range(0));
    Window w;
    SDL_GLContext context = w.window ? SDL_GL_CreateContext(w.window) : nullptr;
    if (!context) {
        state.SkipWithError("no GL context");
        return;
    }
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    std::vector<uint8_t> buffer(static_cast<size_t>(0xFFFF) * 36);
    int used = 0;
    auto draw = [&] {
        if (vertices > 0xFFFF - used) used = 0;
        uint8_t* room = buffer.data() + static_cast<size_t>(used) * 36;
        used += vertices;
        FillVertices(room, vertices);
        glVertexPointer(3, GL_FLOAT, 36, room);
        glNormalPointer(GL_FLOAT, 36, room + 12);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 36, room + 24);
        glTexCoordPointer(2, GL_FLOAT, 36, room + 28);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
    };
    const auto first = std::chrono::steady_clock::now();
    draw();
    glFinish();
    const double firstDraw = Milliseconds(std::chrono::steady_clock::now() - first);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) draw();
        glFinish();
    }
    SetRates(state, vertices, firstDraw);
    SDL_GL_DeleteContext(context);
}

BENCHMARK(BM_GlDrawSubmission_ours)
    ->Name("GlDrawSubmission/ours")
    ->Arg(4)
    ->Arg(64)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlDrawSubmission_ref)
    ->Name("GlDrawSubmission/ref")
    ->Arg(4)
    ->Arg(64)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
