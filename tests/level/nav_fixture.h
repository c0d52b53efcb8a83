#pragma once
// Small terrains for the navigation rebuild: ground heights drawn as text, one character per
// terrain vertex (25 units apart, the first row at low z), and slabs: level objects whose floor mesh
// is the top of their box and whose obstacle mesh is the whole box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/level_object_manager.h"
#include "models/test_level_object.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace nav_test {

// '.' is 0, a digit d is 10 d, '#' is 200 (a cliff no piece spans).
inline float HeightOf(char c) {
    if (c == '#') return 200.0f;
    if (c >= '0' && c <= '9') return 10.0f * static_cast<float>(c - '0');
    return 0.0f;
}

// A grid of (columns - 1) / 2 x (rows - 1) / 2 cells with the drawn heights.
inline void MakeTerrain(Location& location, const std::vector<std::string>& rows) {
    const int verticesX = static_cast<int>(rows[0].size()), verticesZ = static_cast<int>(rows.size());
    ASSERT_TRUE(location.CreateTerrainGrid((verticesX - 1) / 2, (verticesZ - 1) / 2, "nav.trn"));
    for (int z = 0; z < verticesZ; ++z)
        for (int x = 0; x < verticesX; ++x) {
            TerrainVertex* v = location.VertexAt(x, z);
            v->baseHeight = HeightOf(rows[static_cast<size_t>(z)][static_cast<size_t>(x)]);
            v->position.y = v->baseHeight;
        }
    for (TerrainRect* rect : location.rects)
        for (int k = 0; k < 9; ++k) rect->positions[k] = rect->vertices[k]->position;
}

class Slab : public TestLevelObject {
public:
    Slab(const Vec3& min, const Vec3& max, int flags) : pathFlags(flags) {
        kindMask |= 2;
        hasBox = true;
        localMin = min;
        localMax = max;
    }
    int GetPathMeshFlags() override { return pathFlags; }
    // The floor is the box's top.
    bool HitPaths(Vec3& hit, const Vec3& from, const Vec3& to, float*) override {
        const float top = boxMax.y;
        if (!Inside(from) || (from.y - top) * (to.y - top) > 0.0f) return false;
        hit = Vec3{from.x, top, from.z};
        return true;
    }
    bool HitCutPaths(Vec3& hit, const Vec3& from, const Vec3& to, float*) override {
        const float lo = std::min(from.y, to.y), hi = std::max(from.y, to.y);
        if (!Inside(from) || hi < boxMin.y || lo > boxMax.y) return false;
        hit = Vec3{from.x, std::min(hi, boxMax.y), from.z};
        return true;
    }

    int pathFlags;

private:
    bool Inside(const Vec3& p) const {
        return p.x >= boxMin.x && p.x <= boxMax.x && p.z >= boxMin.z && p.z <= boxMax.z;
    }
};

// A registered slab over min..max (the location's manager owns it).
inline Slab* AddSlab(Location& location, const Vec3& min, const Vec3& max, int flags) {
    auto* slab = new Slab(min, max, flags);
    location.levelObjects->Register(slab);
    slab->OnTransformChanged();
    return slab;
}

}  // namespace nav_test
