#pragma once
// Navigation maps drawn as text, one character per quad (25 units, the first row at low z):
// '.' ground, 'x' a blocked ground quad, '#' nothing, '^' a bridge at height 100 only, '2' ground
// with a bridge over it (two stacked quads in one cell). Quads link with their side neighbours on the
// same level. Letters a..z mark ground quads to look up by name.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "level/navigation_map.h"
#include "level/path_buffer.h"
#include "world/location/location.h"

namespace route_test {

constexpr float kQuad = 25.0f;

class RouteMap {
public:
    RouteMap(Location& location, const std::vector<std::string>& rows) : map(*location.navigationMap) {
        if (!routeScratchPath) routeScratchPath = PathBuffer::Create(1024);
        const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
        map.location = &location;
        map.cellsX = w, map.cellsZ = h;
        map.root.Build(w, h, 0.0f, 0.0f, w * kQuad, h * kQuad, map.cells, 0, 0, 0);
        const int grid = (w + 1) * (h + 1);
        map.area.vertices.Resize(2 * grid);
        for (int level = 0; level < 2; ++level)
            for (int z = 0; z <= h; ++z)
                for (int x = 0; x <= w; ++x)
                    map.area.vertices[level * grid + z * (w + 1) + x] = {x * kQuad, level * 100.0f, z * kQuad};
        int quadCount = 0;
        for (const std::string& row : rows)
            for (char c : row) quadCount += c == '#' ? 0 : c == '2' ? 2 : 1;
        map.area.triangles.Resize(2 * quadCount);
        std::vector<NavQuad*> levels[2];
        levels[0].assign(static_cast<size_t>(w * h), nullptr);
        levels[1].assign(static_cast<size_t>(w * h), nullptr);
        int k = 0;
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x) {
                const char c = rows[static_cast<size_t>(z)][static_cast<size_t>(x)];
                for (int level = 0; level < 2; ++level) {
                    const bool present = level == 0 ? (c != '#' && c != '^') : (c == '^' || c == '2');
                    if (!present) continue;
                    auto* q = new NavQuad;
                    const int base = level * grid;
                    const int c0 = base + z * (w + 1) + x;
                    q->Build(map.area, 2 * k, 2 * k + 1, c0, c0 + 1, c0 + w + 2, c0 + w + 1);
                    ++k;
                    NavCell* cell = map.cells[z * w + x];
                    q->cell = cell;
                    cell->quads.Append(q);
                    levels[level][static_cast<size_t>(z * w + x)] = q;
                    if (x > 0 && levels[level][static_cast<size_t>(z * w + x - 1)])
                        q->LinkLowX(map.area, levels[level][static_cast<size_t>(z * w + x - 1)]);
                    if (z > 0 && levels[level][static_cast<size_t>((z - 1) * w + x)])
                        q->LinkLowZ(map.area, levels[level][static_cast<size_t>((z - 1) * w + x)]);
                    if (c == 'x') q->SetBlocked(1);
                    if (c >= 'a' && c <= 'z' && c != 'x') named[c] = q;
                }
            }
        map.root.UpdateBounds();
    }

    NavQuad* operator[](char name) const { return named.at(name); }
    AreaTriangle* A(char name) const { return &map.area.triangles[named.at(name)->triangleA]; }
    Vec3 Centre(char name) const { return named.at(name)->centre; }

    NavigationMap& map;
    std::map<char, NavQuad*> named;
};

}  // namespace route_test
