// The demo terrain texture library (data/Terrain_Txr): grass with every corner shape, rock with its
// edges and a grid of paving slabs, sand with every corner shape (the road and the lake's shore run
// across cells as one band) and two plain variants, a meadow sheet that spans 4 x 4
// cells, and the navigation marks the terrain overlay draws. Tiles are 64 texels square; transition
// tiles carry the covered corners in their alpha so that they blend over the layer beneath.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "terrain_demo.h"

namespace {

constexpr int kTile = 64;

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

uint32_t Argb(Colour c, float alpha = 1.0f) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(alpha) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// ---- Ground colours, tileable at `period` texels

Colour Grass(int x, int y, unsigned seed, int period = kTile) {
    const float n = TileNoise(x, y, period, 8, seed) * 0.65f + TileNoise(x, y, period, 2, seed + 1) * 0.35f;
    Colour c = Mix({0.15f, 0.33f, 0.10f}, {0.38f, 0.58f, 0.20f}, n);
    if (TileNoise(x, y, period, 1, seed + 2) > 0.82f) c = Mix(c, {0.62f, 0.74f, 0.32f}, 0.6f);  // lit blades
    return c;
}

Colour Rock(int x, int y, unsigned seed, int period = kTile) {
    const float n = TileNoise(x, y, period, 16, seed) * 0.6f + TileNoise(x, y, period, 4, seed + 1) * 0.4f;
    Colour c = Mix({0.33f, 0.32f, 0.31f}, {0.62f, 0.60f, 0.56f}, n);
    if (std::fabs(TileNoise(x, y, period, 16, seed + 3) - 0.5f) < 0.025f) c = Mix(c, {0.1f, 0.1f, 0.1f}, 0.7f);
    return c;
}

Colour Sand(int x, int y, unsigned seed) {
    // Ripples across the tile: a whole number of waves per tile, bent by noise.
    const float bend = TileNoise(x, y, kTile, 16, seed) * 6.0f;
    const float ripple = 0.5f + 0.5f * std::sin((static_cast<float>(y) + bend) * 6.2831853f / 8.0f);
    const float grain = TileNoise(x, y, kTile, 1, seed + 1);
    return Mix(Mix({0.70f, 0.60f, 0.40f}, {0.86f, 0.78f, 0.56f}, ripple * 0.6f + grain * 0.4f), {0.55f, 0.45f, 0.3f},
               grain > 0.9f ? 0.5f : 0.0f);
}

// How much of a tile a terrain type covers at a texel: the covered corners spread bilinearly, the
// border roughened by noise. Corner i is at (u, v) = (0,0), (1,0), (1,1), (0,1).
float Coverage(int x, int y, const int flags[4], unsigned seed) {
    const float u = (static_cast<float>(x) + 0.5f) / kTile, v = (static_cast<float>(y) + 0.5f) / kTile;
    const float spread = static_cast<float>(flags[0]) * (1 - u) * (1 - v) + static_cast<float>(flags[1]) * u * (1 - v) +
                         static_cast<float>(flags[2]) * u * v + static_cast<float>(flags[3]) * (1 - u) * v;
    const float rough = (TileNoise(x, y, kTile, 8, seed) - 0.5f) * 0.4f;
    return SmoothStep(0.42f, 0.58f, spread + rough);
}

template <typename Ground>
std::string CornerTile(int f0, int f1, int f2, int f3, unsigned seed, Ground ground) {
    const int flags[4] = {f0, f1, f2, f3};
    const bool full = f0 && f1 && f2 && f3;
    return TerrainImage(kTile, kTile, [&](int x, int y) {
        return Argb(ground(x, y, seed), full ? 1.0f : Coverage(x, y, flags, seed + 17));
    });
}

std::string GrassFull0() { return CornerTile(1, 1, 1, 1, 11, [](int x, int y, unsigned s) { return Grass(x, y, s); }); }
std::string GrassFull1() {
    // The second variant: clover patches.
    return TerrainImage(kTile, kTile, [](int x, int y) {
        Colour c = Grass(x, y, 21);
        if (TileNoise(x, y, kTile, 8, 23) > 0.68f) c = Mix(c, {0.22f, 0.48f, 0.18f}, 0.7f);
        return Argb(c);
    });
}
auto GrassGround = [](int x, int y, unsigned s) { return Grass(x, y, s); };
auto RockGround = [](int x, int y, unsigned s) { return Rock(x, y, s); };
std::string GrassEdge() { return CornerTile(1, 1, 0, 0, 31, GrassGround); }
std::string GrassCorner() { return CornerTile(1, 0, 0, 0, 41, GrassGround); }
std::string GrassThree() { return CornerTile(1, 1, 1, 0, 51, GrassGround); }
std::string GrassDiagonal() { return CornerTile(1, 0, 1, 0, 61, GrassGround); }
std::string RockFull() { return CornerTile(1, 1, 1, 1, 71, RockGround); }
std::string RockEdge() { return CornerTile(1, 1, 0, 0, 81, RockGround); }
std::string RockCorner() { return CornerTile(1, 0, 0, 0, 91, RockGround); }
std::string RockThree() { return CornerTile(1, 1, 1, 0, 101, RockGround); }
auto SandGround = [](int x, int y, unsigned s) { return Sand(x, y, s); };
std::string SandEdge() { return CornerTile(1, 1, 0, 0, 151, SandGround); }
std::string SandCorner() { return CornerTile(1, 0, 0, 0, 161, SandGround); }
std::string SandThree() { return CornerTile(1, 1, 1, 0, 171, SandGround); }
std::string SandDiagonal() { return CornerTile(1, 0, 1, 0, 181, SandGround); }
std::string Sand0() { return TerrainImage(kTile, kTile, [](int x, int y) { return Argb(Sand(x, y, 111)); }); }
std::string Sand1() {
    // Scattered pebbles.
    return TerrainImage(kTile, kTile, [](int x, int y) {
        Colour c = Sand(x, y, 121);
        if (TileNoise(x, y, kTile, 2, 123) > 0.86f) c = Mix(c, {0.45f, 0.42f, 0.38f}, 0.8f);
        return Argb(c);
    });
}

// A meadow picture of 4 x 4 cells (256 texels): grass with clusters of flowers, each cluster one
// colour, so that the repeat across the terrain shows as a picture rather than a tile.
std::string Meadow() {
    constexpr int kSize = 4 * kTile;
    const Colour petals[] = {{0.95f, 0.86f, 0.25f}, {0.96f, 0.96f, 0.92f}, {0.62f, 0.42f, 0.85f}};
    return TerrainImage(kSize, kSize, [&](int x, int y) {
        Colour c = Grass(x, y, 131, kSize);
        const float cluster = TileNoise(x, y, kSize, 32, 133);
        if (cluster > 0.62f && TileNoise(x, y, kSize, 2, 137) > 0.7f) {
            const int which = static_cast<int>(TileNoise(x, y, kSize, 64, 139) * 2.999f);
            c = petals[which];
        }
        return Argb(c);
    });
}

// Four paving slabs (2 x 2 pieces of 64 texels), each its own shade, with dark bevelled joints.
std::string Slabs() {
    constexpr int kSize = 2 * kTile;
    const float shades[] = {0.0f, 0.12f, -0.08f, 0.06f};
    return TerrainImage(kSize, kSize, [&](int x, int y) {
        const int px = x % kTile, py = y % kTile;
        const float shade = shades[(y / kTile) * 2 + x / kTile];
        Colour c = Rock(x, y, 141, kSize);
        c = {c.r + shade, c.g + shade, c.b + shade * 0.8f};
        const int edge = std::min({px, py, kTile - 1 - px, kTile - 1 - py});
        if (edge < 2) c = Mix(c, {0.12f, 0.11f, 0.1f}, 0.8f);
        else if (edge < 4) c = Mix(c, px < 4 || py < 4 ? Colour{0.85f, 0.84f, 0.8f} : Colour{0.2f, 0.2f, 0.2f}, 0.35f);
        return Argb(c);
    });
}

// Navigation marks drawn over a quarter cell: 1 a red cross-hatch (blocked), 2 a green ring.
std::string MarkBlocked() {
    return TerrainImage(32, 32, [](int x, int y) {
        const bool line = (x + y) % 8 < 2 || (x - y + 32) % 8 < 2;
        return line ? Argb({0.9f, 0.15f, 0.1f}, 0.75f) : Argb({0.6f, 0.1f, 0.05f}, 0.25f);
    });
}

std::string MarkWalkable() {
    return TerrainImage(32, 32, [](int x, int y) {
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        return r > 9 && r < 13 ? Argb({0.2f, 0.85f, 0.3f}, 0.8f) : Argb({0.1f, 0.5f, 0.2f}, 0.15f);
    });
}

std::string TextureLibraryText() {
    return "# The demo terrain textures (made by tools/modelgen). Tiles are 64 texels with a\r\n"
           "# one-texel margin; names end in the covered corners and the variant.\r\n"
           "(uvMargin 1 64)\r\n"
           "(forcePath data\\Terrain_Txr\\navmark_1 data\\Terrain_Txr\\navmark_2)\r\n"
           "# Grass: every corner shape under some rotation; the full tile in two variants, the\r\n"
           "# first drawn more often.\r\n"
           "(type 1 GRASS\r\n"
           "  (txr grass_1-1-1-1_0 150)\r\n"
           "  (txr grass_1-1-1-1_1)\r\n"
           "  (txr grass_1-1-0-0_0)\r\n"
           "  (txr grass_1-0-0-0_0)\r\n"
           "  (txr grass_1-1-1-0_0)\r\n"
           "  (txr grass_1-0-1-0_0))\r\n"
           "# Rock: edges without the diagonal, and 2 x 2 paving slabs placed by the editor.\r\n"
           "(type 2 ROCK\r\n"
           "  (txr rock_1-1-1-1_0)\r\n"
           "  (txr rock_1-1-0-0_0)\r\n"
           "  (txr rock_1-0-0-0_0)\r\n"
           "  (txr rock_1-1-1-0_0)\r\n"
           "  (txrs slabs_2 [2 2]))\r\n"
           "# Sand, tiles without a margin: every corner shape, so that a road or a shore drawn on the\r\n"
           "# corners runs on as one band; the whole tile in two variants.\r\n"
           "(type 3 SAND (uvMargin 0)\r\n"
           "  (txr sand_1-1-1-1_0)\r\n"
           "  (txr sand_1-1-1-1_1 50)\r\n"
           "  (txr sand_1-1-0-0_0)\r\n"
           "  (txr sand_1-0-0-0_0)\r\n"
           "  (txr sand_1-1-1-0_0)\r\n"
           "  (txr sand_1-0-1-0_0))\r\n"
           "# A meadow picture over 4 x 4 cells; each band of four rows starts one column on.\r\n"
           "(type 4 GRASS\r\n"
           "  (txr meadow_4 [4 4 1 0]))\r\n";
}

}  // namespace

float TileNoise(int x, int y, int period, int cell, unsigned seed) {
    // Value noise on a lattice of `cell` texels, wrapped at the period, smoothly interpolated.
    const int lattice = std::max(1, period / std::max(1, cell));
    auto value = [&](int i, int j) {
        uint32_t h = static_cast<uint32_t>(((i % lattice) + lattice) % lattice) * 73856093u ^
                     static_cast<uint32_t>(((j % lattice) + lattice) % lattice) * 19349663u ^ seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xFFFF) / 65535.0f;
    };
    const float fx = static_cast<float>(x) / static_cast<float>(cell), fy = static_cast<float>(y) / static_cast<float>(cell);
    const int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
    const float tx = SmoothStep(0, 1, fx - static_cast<float>(i)), ty = SmoothStep(0, 1, fy - static_cast<float>(j));
    const float top = value(i, j) + (value(i + 1, j) - value(i, j)) * tx;
    const float bottom = value(i, j + 1) + (value(i + 1, j + 1) - value(i, j + 1)) * tx;
    return top + (bottom - top) * ty;
}

const std::vector<DemoModel>& TerrainTextureFiles() {
    static const std::vector<DemoModel> files = {
        {"Terrain_Txr/default.txrs", TextureLibraryText},
        {"Terrain_Txr/grass_1-1-1-1_0.tga", GrassFull0},
        {"Terrain_Txr/grass_1-1-1-1_1.tga", GrassFull1},
        {"Terrain_Txr/grass_1-1-0-0_0.tga", GrassEdge},
        {"Terrain_Txr/grass_1-0-0-0_0.tga", GrassCorner},
        {"Terrain_Txr/grass_1-1-1-0_0.tga", GrassThree},
        {"Terrain_Txr/grass_1-0-1-0_0.tga", GrassDiagonal},
        {"Terrain_Txr/rock_1-1-1-1_0.tga", RockFull},
        {"Terrain_Txr/rock_1-1-0-0_0.tga", RockEdge},
        {"Terrain_Txr/rock_1-0-0-0_0.tga", RockCorner},
        {"Terrain_Txr/rock_1-1-1-0_0.tga", RockThree},
        {"Terrain_Txr/slabs_2.tga", Slabs},
        {"Terrain_Txr/sand_1-1-1-1_0.tga", Sand0},
        {"Terrain_Txr/sand_1-1-1-1_1.tga", Sand1},
        {"Terrain_Txr/sand_1-1-0-0_0.tga", SandEdge},
        {"Terrain_Txr/sand_1-0-0-0_0.tga", SandCorner},
        {"Terrain_Txr/sand_1-1-1-0_0.tga", SandThree},
        {"Terrain_Txr/sand_1-0-1-0_0.tga", SandDiagonal},
        {"Terrain_Txr/meadow_4.tga", Meadow},
        {"Terrain_Txr/navmark_1.tga", MarkBlocked},
        {"Terrain_Txr/navmark_2.tga", MarkWalkable},
    };
    return files;
}
