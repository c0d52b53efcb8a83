// The demo terrain model library (data/Terrain_Mdl): escarpment pieces modelled on one cell (x and z
// from -0.5 to 0.5, y up; the placed tile is scaled to the cell and bent onto its corner heights). A
// piece rises by one escarpment level from its low corners to its high ones, as its name tells, so that
// it meets the ground at both levels. Each piece has a rocky face along the step (part 0, the model's
// own texture or the alternate of the cell's terrain type), its crest (part 1, the cell's own texture)
// and scree at the foot (part 2, a random rock texture); one variant carries a boulder with a fixed
// texture (part 3). A 2 x 2 block makes a double step. The face textures, their alternates and an
// eight-slot atlas strip lie beside the models.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mdl2_writer.h"
#include "terrain_demo.h"
#include "world/terrain/terrain_vertex.h"

namespace {

constexpr int kGrid = 8;          // quads along each side of a piece
constexpr float kFaceHalf = 0.3f;  // the face spans slope coordinates -0.3 .. 0.3

// Where a point lies across the step: below -kFaceHalf the foot, above +kFaceHalf the crest.
using Slope = std::function<float(float x, float z)>;

// One escarpment level in the piece's units (cells).
float LevelHeight() { return escarpmentStep / kTerrainCellSize; }

// The rocky relief on the face and the scree at the foot. It fades out towards the cell's sides, so
// that neighbouring pieces (other variants, other turns) meet without a crack.
float Relief(float x, float z, float s, float seed) {
    const float face = 1.0f - std::clamp((std::fabs(s) - kFaceHalf + 0.08f) / 0.08f, 0.0f, 1.0f);
    const float bumps = 0.045f * std::sin(9.0f * x + seed) * std::cos(7.0f * z - seed * 0.5f) +
                        0.02f * std::sin(23.0f * x - 17.0f * z + seed * 3.0f);
    const float scree = s < -kFaceHalf ? 0.012f * (1 + std::sin(31.0f * x + 29.0f * z + seed)) : 0.0f;
    const float inside = std::min(1.0f, 8.0f * (0.5f - std::fabs(x))) * std::min(1.0f, 8.0f * (0.5f - std::fabs(z)));
    return (face * bumps + scree) * std::max(inside, 0.0f);
}

// One part (a mesh of the file) under construction, in the program's frame.
struct Part {
    Mdl2MeshDesc desc;

    Part(const char* texture, const char* material) {
        desc.texture = texture;
        desc.material = material;
        desc.uvSets.resize(1);
    }
    void Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        // (x, y, z) here is (x, -z, y) in the file; the file's v runs up.
        desc.positions.insert(desc.positions.end(), {x, -z, y});
        desc.normals.insert(desc.normals.end(), {nx, -nz, ny});
        desc.uvSets[0].insert(desc.uvSets[0].end(), {u, 1.0f - v});
    }
    uint32_t Count() const { return static_cast<uint32_t>(desc.positions.size() / 3); }
};

// A piece: the cell's grid of quads, each quad given to the part its centre lies in. Its foot lies at
// baseLevel and its crest one level higher.
std::string Piece(const Slope& slope, float seed, bool boulder, int baseLevel = 0) {
    Part face("escface", "face"), crest("escface", "crest"), foot("escface", "foot");
    auto height = [&](float x, float z) {
        const float s = slope(x, z);
        return (static_cast<float>(baseLevel) + SmoothStep(-kFaceHalf, kFaceHalf, s)) * LevelHeight() + Relief(x, z, s, seed);
    };
    auto emit = [&](Part& part, float x, float z) {
        const float e = 0.01f;
        const float dx = (height(x + e, z) - height(x - e, z)) / (2 * e);
        const float dz = (height(x, z + e) - height(x, z - e)) / (2 * e);
        const float length = std::sqrt(dx * dx + 1 + dz * dz);
        // The face's texture runs along the step (u) and from the crest down (v).
        const float s = std::clamp(slope(x, z), -kFaceHalf, kFaceHalf);
        const float v = &part == &face ? (kFaceHalf - s) / (2 * kFaceHalf) : z + 0.5f;
        part.Vertex(x, height(x, z), z, -dx / length, 1 / length, -dz / length, x + 0.5f, v);
    };
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const float x0 = -0.5f + static_cast<float>(i) / kGrid, x1 = x0 + 1.0f / kGrid;
            const float z0 = -0.5f + static_cast<float>(j) / kGrid, z1 = z0 + 1.0f / kGrid;
            const float s = slope((x0 + x1) / 2, (z0 + z1) / 2);
            Part& part = s > kFaceHalf ? crest : s < -kFaceHalf ? foot : face;
            const uint32_t first = part.Count();
            emit(part, x0, z0);
            emit(part, x1, z0);
            emit(part, x1, z1);
            emit(part, x0, z1);
            // Counter-clockwise seen from above (y up): 0, 3, 2 and 0, 2, 1 in the x-z plane.
            part.desc.indices.insert(part.desc.indices.end(), {first, first + 3, first + 2, first, first + 2, first + 1});
        }
    }
    std::vector<Mdl2MeshDesc> parts = {face.desc, crest.desc, foot.desc};
    if (boulder) {
        // An eight-sided lump resting at the foot.
        Part lump("boulder", "boulder");
        const float cx = 0.15f, cz = -0.38f, r = 0.07f, top = 0.09f;
        const float ring[4][2] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
        for (int k = 0; k < 4; ++k) {
            const float* a = ring[k];
            const float* b = ring[(k + 1) % 4];
            const uint32_t first = lump.Count();
            const float nx = (a[0] + b[0]) / (2 * r), nz = (a[1] + b[1]) / (2 * r);
            lump.Vertex(cx, top, cz, 0, 1, 0, 0.5f, 0);
            lump.Vertex(cx + b[0], 0.02f, cz + b[1], nx, 0.4f, nz, 1, 1);
            lump.Vertex(cx + a[0], 0.02f, cz + a[1], nx, 0.4f, nz, 0, 1);
            lump.desc.indices.insert(lump.desc.indices.end(), {first, first + 1, first + 2});
        }
        parts.push_back(lump.desc);
    }
    return WriteMdl2(parts);
}

// Corners 2 and 3 (high z) raised: the step runs along x.
std::string StraightStep0() { return Piece([](float, float z) { return z; }, 0.0f, false); }
std::string StraightStep1() { return Piece([](float, float z) { return z; }, 2.1f, true); }
// Corner 3 (low x, high z) raised: the crest is the corner's quarter.
std::string OuterCorner() { return Piece([](float x, float z) { return std::min(z, -x); }, 1.3f, false); }
// All corners but 0 raised: only the corner's quarter lies at the foot.
std::string InnerCorner() { return Piece([](float x, float z) { return std::max(z, x); }, 0.7f, false); }
std::string TallLow0() { return Piece([](float, float z) { return z; }, 3.3f, false); }
std::string TallLow1() { return Piece([](float, float z) { return z; }, 4.1f, false); }
std::string TallHigh0() { return Piece([](float, float z) { return z * 0.8f; }, 5.7f, false, 1); }
std::string TallHigh1() { return Piece([](float, float z) { return z * 0.8f; }, 6.2f, false, 1); }

struct Tone {
    float r, g, b;
};

// A rock face in horizontal strata; top rows first (the crest).
std::uint32_t FaceTexel(int x, int y, Tone tone, unsigned seed) {
    const float band = 0.5f + 0.5f * std::sin(static_cast<float>(y) * 0.55f + TileNoise(x, y, 64, 16, seed) * 4.0f);
    const float grain = TileNoise(x, y, 64, 2, seed + 1);
    const float light = 0.45f + band * 0.3f + grain * 0.25f;
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return 0xFF000000u | byte(tone.r * light) << 16 | byte(tone.g * light) << 8 | byte(tone.b * light);
}

std::string FaceTexture() { return TerrainImage(64, 64, [](int x, int y) { return FaceTexel(x, y, {0.9f, 0.85f, 0.8f}, 201); }); }
// Over grass: a grassy lip hangs over the crest.
std::string GrassFaceTexture() {
    return TerrainImage(64, 64, [](int x, int y) {
        const float lip = 8.0f + TileNoise(x, 0, 64, 4, 211) * 10.0f;
        return static_cast<float>(y) < lip ? 0xFF3C7A28u : FaceTexel(x, y, {0.85f, 0.82f, 0.72f}, 213);
    });
}
// Over sand: warm, soft strata.
std::string SandFaceTexture() { return TerrainImage(64, 64, [](int x, int y) { return FaceTexel(x, y, {1.0f, 0.82f, 0.55f}, 221); }); }
std::string BoulderTexture() { return TerrainImage(32, 32, [](int x, int y) { return FaceTexel(x, y * 2, {0.7f, 0.68f, 0.66f}, 231); }); }
// Eight faces side by side, each its own tone of rock (sandstone, ochre, greys, rust), for strips of
// escarpment textured slot by slot. No tone is bluer than it is red: a blue face reads as the sky or
// water showing through the ground.
std::string AtlasTexture() {
    static constexpr Tone kTones[8] = {{0.95f, 0.85f, 0.70f}, {0.90f, 0.78f, 0.60f}, {0.85f, 0.82f, 0.78f},
                                       {0.88f, 0.70f, 0.58f}, {0.80f, 0.78f, 0.74f}, {0.93f, 0.80f, 0.64f},
                                       {0.82f, 0.74f, 0.66f}, {0.97f, 0.89f, 0.77f}};
    return TerrainImage(8 * 64, 64, [](int x, int y) {
        const int slot = x / 64;
        return FaceTexel(x % 64, y, kTones[slot], 241 + static_cast<unsigned>(slot));
    });
}

std::string ModelLibraryText() {
    return "# The demo tile models (made by tools/modelgen): escarpment pieces on one cell. Part 0 is\r\n"
           "# the face (its alternate follows the cell's terrain type), part 1 the crest showing the\r\n"
           "# cell's own texture, part 2 scree with a random rock texture; the boulder of variant 1\r\n"
           "# keeps its own texture. Cells carrying them take rock (type 2) at their corners.\r\n"
           "# escatlas.tga beside them is an atlas of eight faces for escarpment strips.\r\n"
           "(type 1\r\n"
           "  (forceTxr 2)\r\n"
           "  (mdl esc_0-0-1-1_0.mdl [1 [2 2]] [] [escface_1 escface_3])\r\n"
           "  (mdl esc_0-0-1-1_1.mdl [1 [2 2]] 3 [escface_1 escface_3])\r\n"
           "  (mdl esc_0-0-0-1_0.mdl [1 [2 2]] [] [escface_1 escface_3])\r\n"
           "  (mdl esc_0-1-1-1_0.mdl [1 [2 2]] [] [escface_1 escface_3])\r\n"
           "  # A double step over 2 x 2 cells, row by row.\r\n"
           "  (mdls 1 2 2\r\n"
           "    (mdl tall_0-0-1-1_0.mdl 1)\r\n"
           "    (mdl tall_0-0-1-1_1.mdl 1)\r\n"
           "    (mdl tall_1-1-2-2_0.mdl 1)\r\n"
           "    (mdl tall_1-1-2-2_1.mdl 1)))\r\n";
}

}  // namespace

const std::vector<DemoModel>& TerrainModelFiles() {
    static const std::vector<DemoModel> files = {
        {"Terrain_Mdl/default.mdls", ModelLibraryText},
        {"Terrain_Mdl/esc_0-0-1-1_0.mdl", StraightStep0},
        {"Terrain_Mdl/esc_0-0-1-1_1.mdl", StraightStep1},
        {"Terrain_Mdl/esc_0-0-0-1_0.mdl", OuterCorner},
        {"Terrain_Mdl/esc_0-1-1-1_0.mdl", InnerCorner},
        {"Terrain_Mdl/tall_0-0-1-1_0.mdl", TallLow0},
        {"Terrain_Mdl/tall_0-0-1-1_1.mdl", TallLow1},
        {"Terrain_Mdl/tall_1-1-2-2_0.mdl", TallHigh0},
        {"Terrain_Mdl/tall_1-1-2-2_1.mdl", TallHigh1},
        {"Terrain_Mdl/escface.tga", FaceTexture},
        {"Terrain_Mdl/escface_1.tga", GrassFaceTexture},
        {"Terrain_Mdl/escface_3.tga", SandFaceTexture},
        {"Terrain_Mdl/boulder.tga", BoulderTexture},
        {"Terrain_Mdl/escatlas.tga", AtlasTexture},
    };
    return files;
}
