// The demo location's pictures: the map the fog of war lies over and the loading screen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "demo_location.h"
#include "world/location/location.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_vertex.h"

namespace {

constexpr int kTexelsPerCell = 8;

uint32_t Mix(uint32_t a, uint32_t b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// The map's colour of each demo ground type; grass for any other.
uint32_t GroundColour(int32_t type) {
    switch (type) {
        case kDemoRock: return 0xFF8C877Cu;
        case kDemoSand: return 0xFFD8C290u;
        case kDemoMeadow: return 0xFF86A458u;
        default: return 0xFF6C8E48u;
    }
}

// The ground type the terrain shows at (x, z) of the rect: its base layer, and over it each further
// layer where the corners of that layer's type cover the point. A corner tile spreads its covered
// corners bilinearly over the cell and shows them where the spread passes one half.
int32_t ShownType(const TerrainRect& rect, float x, float z) {
    if (!rect.layers[0]) return 0;
    int32_t shown = rect.layers[0]->Type();
    const float fx = std::clamp((x - rect.boxMin.x) / (rect.boxMax.x - rect.boxMin.x), 0.0f, 1.0f);
    const float fz = std::clamp((z - rect.boxMin.z) / (rect.boxMax.z - rect.boxMin.z), 0.0f, 1.0f);
    const float middleX = (rect.boxMin.x + rect.boxMax.x) / 2.0f, middleZ = (rect.boxMin.z + rect.boxMax.z) / 2.0f;
    for (int i = 1; i < 4 && rect.layers[i]; ++i) {
        const int32_t type = rect.layers[i]->Type();
        float cover = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const TerrainCornerVertex* corner = rect.Corner(k);
            const int32_t cornerType = corner->imposedType != 0 ? corner->imposedType : corner->paintedType;
            if (cornerType != type) continue;
            const float wx = corner->position.x > middleX ? fx : 1.0f - fx;
            const float wz = corner->position.z > middleZ ? fz : 1.0f - fz;
            cover += wx * wz;
        }
        if (cover >= 0.5f) shown = type;
    }
    return shown;
}

// A map in the terrain's own colours: each point shows the ground type the terrain draws there,
// lit from the north-west, with contour lines every 20 units; water is blue by its depth.
uint32_t MapTexel(const Location& location, float x, float z) {
    const float h = location.TerrainHeightAt(x, z);
    const TerrainRect* rect = location.TerrainRectAt(x, z);
    if (rect && rect->waterSource && h < location.waterLevel) {
        const float depth = std::clamp((location.waterLevel - h) / 45.0f, 0.0f, 1.0f);
        return Mix(0xFF6E9CB8u, 0xFF2E5878u, depth);
    }
    uint32_t colour = GroundColour(rect ? ShownType(*rect, x, z) : 0);
    const float east = location.TerrainHeightAt(x + 6.0f, z) - location.TerrainHeightAt(x - 6.0f, z);
    const float north = location.TerrainHeightAt(x, z + 6.0f) - location.TerrainHeightAt(x, z - 6.0f);
    const float shade = std::clamp(0.5f + (-east + north) * 0.04f, 0.0f, 1.0f);
    colour = shade < 0.5f ? Mix(colour, 0xFF3A3226u, (0.5f - shade) * 1.2f) : Mix(colour, 0xFFF4ECD0u, (shade - 0.5f) * 0.8f);
    const float contour = std::fmod(h + 1000.0f, 20.0f);
    if (contour < 1.5f) colour = Mix(colour, 0xFF5A4A32u, 0.3f);
    return colour;
}

}  // namespace

std::vector<uint32_t> DemoMapPicture(const Location& location, int& width, int& height) {
    width = location.cellsX * kTexelsPerCell;
    height = location.cellsZ * kTexelsPerCell;
    const float step = kTerrainCellSize / kTexelsPerCell;
    const float x0 = -0.5f * kTerrainCellSize * static_cast<float>(location.cellsX);
    const float z0 = -0.5f * kTerrainCellSize * static_cast<float>(location.cellsZ);
    std::vector<uint32_t> texels;
    texels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            texels.push_back(MapTexel(location, x0 + (static_cast<float>(column) + 0.5f) * step,
                                      z0 + (static_cast<float>(row) + 0.5f) * step));
    return texels;
}

std::vector<uint32_t> DemoLoadingPicture(int& width, int& height) {
    width = 512;
    height = 256;
    std::vector<uint32_t> texels;
    texels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(width);
            const float v = static_cast<float>(y) / static_cast<float>(height);  // 0 at the top
            // Two ranges of hills with the valley between them, darker toward the viewer.
            const float far = 0.55f - 0.12f * std::fabs(std::sin(u * 3.1f + 0.4f)) - 0.05f * std::sin(u * 17.0f);
            const float valley = std::fabs(u - 0.5f - 0.04f * std::sin(v * 9.0f));
            const float nearLine = 0.7f - 0.25f * std::min(1.0f, valley * 2.2f) + 0.02f * std::sin(u * 41.0f);
            uint32_t colour = Mix(0xFF1E2A4Cu, 0xFFE8A070u, v / 0.6f);
            if (v > far) colour = Mix(0xFF3A3A58u, 0xFF262638u, (v - far) * 3.0f);
            if (v > nearLine) colour = Mix(0xFF1C2018u, 0xFF0C0E0Au, (v - nearLine) * 3.0f);
            // The road's pale ribbon down the valley floor.
            if (v > nearLine && std::fabs(u - 0.5f - 0.03f * std::sin(v * 14.0f)) < 0.01f + (v - nearLine) * 0.12f)
                colour = Mix(colour, 0xFF8C7A5Au, 0.6f);
            texels.push_back(colour);
        }
    return texels;
}
