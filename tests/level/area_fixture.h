#pragma once
// Walkable areas drawn as ASCII maps: each character is a square of `cell` units, the first row at
// z = 0 and the first column at x = 0, split into two upward triangles as the navigation map splits
// its quads. Every square has vertices of its own, so Area::Build must match the shared edges by
// position.
//   '.' walkable   '#' blocked   ' ' no ground   'g' ground type 7   'p' passage flags 2
//   'x' exclusion flags 4

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/math/fast_math.h"
#include "level/area.h"

namespace area_test {

struct Grid {
    std::unique_ptr<Area> area;
    float cell = 10.0f;
    std::vector<std::string> rows;

    // A point inside the first triangle of square (column, row); the square's centre would lie on
    // the diagonal, which belongs to neither triangle.
    Vec3 Spot(int column, int row) const { return Vec3{(column + 0.7f) * cell, 0.0f, (row + 0.3f) * cell}; }
    // The triangle under a point, or null.
    AreaTriangle* Under(const Vec3& p) const {
        AreaTriangle* t = nullptr;
        Vec3 hit;
        area->FindTriangleBelow(p, &hit, &t, false);
        return t;
    }
    PathPoint Point(const Vec3& p) const { return PathPoint{p.x, p.y, p.z, Under(p)}; }
    PathPoint Square(int column, int row) const { return Point(Spot(column, row)); }
};

inline Grid MakeGrid(std::vector<std::string> rows, float cell = 10.0f, bool build = true) {
    InitMathTables();
    Grid g;
    g.cell = cell;
    g.rows = std::move(rows);
    g.area = std::make_unique<Area>(0x11111111, 0x22222222, 0x33333333);
    Area& a = *g.area;
    for (int r = 0; r < static_cast<int>(g.rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(g.rows[r].size()); ++c) {
            const char kind = g.rows[r][c];
            if (kind == ' ') continue;
            const int32_t v = a.vertices.count;
            const float x0 = c * cell, x1 = (c + 1) * cell, z0 = r * cell, z1 = (r + 1) * cell;
            for (const Vec3& p : {Vec3{x0, 0, z0}, Vec3{x1, 0, z0}, Vec3{x1, 0, z1}, Vec3{x0, 0, z1}}) a.vertices.Append(p);
            AreaTriangle t[2];
            const int32_t ground = kind == 'g' ? 7 : 0, exclusion = kind == 'x' ? 4 : 0;
            t[0].Init(v, v + 2, v + 1, ground, exclusion, &a);
            t[1].Init(v, v + 3, v + 2, ground, exclusion, &a);
            for (AreaTriangle& one : t) {
                one.blocked = kind == '#';
                if (kind == 'p') one.passageFlags = 2;
                a.triangles.Append(one);
            }
        }
    }
    a.walkableCount = a.triangles.count;
    if (build) a.Build();
    a.ComputeBounds();
    return g;
}

// A 32 x 32 grid with a blocked wall across column 16 from row 0 to row 27: the way from the left
// half to the right half leads round its end.
inline std::vector<std::string> WallMap() {
    std::vector<std::string> rows(32, std::string(32, '.'));
    for (int r = 0; r < 28; ++r) rows[r][16] = '#';
    return rows;
}

// Owns a path buffer.
struct Path {
    explicit Path(int32_t capacity = 1024) : buffer(PathBuffer::Create(capacity)) {}
    ~Path() { PathBuffer::Free(buffer); }
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;
    PathBuffer* operator->() const { return buffer; }
    PathPoint& operator[](int32_t i) const { return buffer->points[i]; }
    PathBuffer* buffer;
};

}  // namespace area_test
