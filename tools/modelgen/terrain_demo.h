#pragma once
// The demo terrain libraries: data/Terrain_Txr (tile textures with their transitions, a sheet, a grid
// and the two navigation marks, listed in default.txrs) and data/Terrain_Mdl (escarpment tile models
// as MDL2 files with their textures, a 2 x 2 group and an atlas strip, listed in default.mdls).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"

// Paths are under the data folder, as DemoModel's; every one is also an output in CMakeLists.txt.
const std::vector<DemoModel>& TerrainTextureFiles();  // terrain_textures.cpp
const std::vector<DemoModel>& TerrainModelFiles();    // terrain_models.cpp

// 0 below lo, 1 above hi, a smooth S between: how the demo's textures and tiles blend and rise.
inline float SmoothStep(float lo, float hi, float x) {
    const float t = std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Smooth noise in 0..1 over a lattice of `cell` texels that repeats every `period` texels in both
// directions, so that tiles join seamlessly; seed picks an independent pattern.
float TileNoise(int x, int y, int period, int cell, unsigned seed);

// A 32-bit TGA of width x height texels, each the ARGB value texel(x, y) gives.
template <typename Texel>
std::string TerrainImage(int width, int height, Texel texel) {
    std::vector<uint32_t> texels;
    texels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) texels.push_back(texel(x, y));
    return WriteTga32(width, height, texels);
}
