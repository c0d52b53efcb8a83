// The terrain segment pick through the quadtree against testing every cell's eight triangles, on a
// 256 x 256 grid of rolling hills. Each iteration picks one cursor-like segment (from high above,
// slanting down across the terrain) with a best distance of 1e10, as the cursor pick does. Before
// timing, both answer all segments once; the "agree" counter is the number of segments on which
// their nearest hits match.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/math/fast_math.h"
#include "level/intersect_segment_triangle.h"
#include "world/location/location.h"

namespace {

constexpr int kCells = 256;
constexpr int kSegments = 64;

struct Scene {
    std::unique_ptr<Location> location = std::make_unique<Location>();
    std::vector<Vec3> from, to;
    int agree = 0;

    Scene() {
        InitMathTables();
        location->CreateTerrainGrid(kCells, kCells, "bench.trn");
        for (TerrainVertex* v : location->vertexBlocks)
            v->position.y = 40.0f * std::sin(v->position.x * 0.011f) * std::cos(v->position.z * 0.007f);
        location->terrainRoot.UpdateBounds();
        // Segments from eye points above the terrain towards points on the far side of it.
        for (int i = 0; i < kSegments; ++i) {
            const float a = static_cast<float>(i) * 0.37f, r = 2500.0f + 40.0f * static_cast<float>(i);
            from.push_back({r * std::cos(a), 900.0f, r * std::sin(a)});
            to.push_back({-0.3f * r * std::cos(a + 0.4f), -300.0f, -0.3f * r * std::sin(a + 0.4f)});
        }
    }

    bool Ours(size_t i, Vec3* hit) const {
        float best = 1e10f;
        return location->terrainRoot.SegmentPick(from[i], to[i], hit, &best, nullptr, nullptr, nullptr, nullptr, false,
                                                 false, false);
    }

    bool Ref(size_t i, Vec3* hit) const {
        float best = 1e10f;
        bool found = false;
        for (const TerrainRect* rect : location->rects) {
            for (int t = 0; t < 8; ++t) {
                Vec3 at;
                if (!IntersectSegmentTriangle(&at, rect->positions[cellTriangles[3 * t]],
                                              rect->positions[cellTriangles[3 * t + 1]],
                                              rect->positions[cellTriangles[3 * t + 2]], from[i], to[i], 0.0f))
                    continue;
                const float dx = at.x - from[i].x, dy = at.y - from[i].y, dz = at.z - from[i].z;
                const float d = dx * dx + dy * dy + dz * dz;
                if (d < best) {
                    best = d;
                    *hit = at;
                    found = true;
                }
            }
        }
        return found;
    }

    void Compare() {
        for (size_t i = 0; i < from.size(); ++i) {
            Vec3 a = {0, 0, 0}, b = {0, 0, 0};
            const bool fa = Ours(i, &a), fb = Ref(i, &b);
            agree += fa == fb && std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-3f;
        }
    }
};

Scene& TheScene() {
    static Scene scene = [] {
        Scene s;
        s.Compare();
        return s;
    }();
    return scene;
}

void BM_SegmentPick_ours(benchmark::State& state) {
    Scene& s = TheScene();
    size_t i = 0;
    for (auto _ : state) {
        Vec3 hit;
        benchmark::DoNotOptimize(s.Ours(i, &hit));
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % s.from.size();
    }
    state.counters["agree"] = s.agree;
}
BENCHMARK(BM_SegmentPick_ours)->Name("SegmentPick/ours");

void BM_SegmentPick_ref(benchmark::State& state) {
    Scene& s = TheScene();
    size_t i = 0;
    for (auto _ : state) {
        Vec3 hit;
        benchmark::DoNotOptimize(s.Ref(i, &hit));
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % s.from.size();
    }
    state.counters["agree"] = s.agree;
}
BENCHMARK(BM_SegmentPick_ref)->Name("SegmentPick/ref");

}  // namespace
