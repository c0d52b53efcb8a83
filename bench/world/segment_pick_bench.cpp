// The terrain segment pick through the quadtree against testing every cell's eight triangles, on a
// 256 x 256 grid of rolling hills. Each iteration picks one cursor-like segment (from high above,
// slanting down across the terrain) with a best distance of 1e10, as the cursor pick does; both
// find the same nearest hit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/fast_math.h"
#include "level/intersect_segment_triangle.h"
#include "world/location.h"

namespace {

constexpr int kCells = 256;
constexpr int kSegments = 64;

struct Scene {
    std::unique_ptr<Location> location = std::make_unique<Location>();
    std::vector<Vec3> from, to;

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
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_SegmentPick_ours(benchmark::State& state) {
    Scene& s = TheScene();
    size_t i = 0;
    int64_t hits = 0;
    float ySum = 0.0f;
    for (auto _ : state) {
        Vec3 hit;
        float best = 1e10f;
        TerrainRect* rect = nullptr;
        const bool found = s.location->terrainRoot.SegmentPick(s.from[i], s.to[i], &hit, &best, &rect, nullptr, nullptr,
                                                               nullptr, false, false, false);
        hits += found;
        ySum += found ? hit.y : 0.0f;
        i = (i + 1) % s.from.size();
    }
    // Both sides report these, so a run shows that they found the same hits.
    state.counters["hits"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
    state.counters["meanY"] = hits ? ySum / static_cast<float>(hits) : 0.0f;
}
BENCHMARK(BM_SegmentPick_ours)->Name("SegmentPick/ours");

void BM_SegmentPick_ref(benchmark::State& state) {
    Scene& s = TheScene();
    size_t i = 0;
    int64_t hits = 0;
    float ySum = 0.0f;
    for (auto _ : state) {
        Vec3 hit = {0, 0, 0};
        float best = 1e10f;
        bool found = false;
        const Vec3& from = s.from[i];
        for (const TerrainRect* rect : s.location->rects) {
            for (int t = 0; t < 8; ++t) {
                Vec3 at;
                if (!IntersectSegmentTriangle(&at, rect->positions[cellTriangles[3 * t]],
                                              rect->positions[cellTriangles[3 * t + 1]],
                                              rect->positions[cellTriangles[3 * t + 2]], from, s.to[i], 0.0f))
                    continue;
                const float dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
                const float d = dx * dx + dy * dy + dz * dz;
                if (d < best) {
                    best = d;
                    hit = at;
                    found = true;
                }
            }
        }
        hits += found;
        ySum += found ? hit.y : 0.0f;
        i = (i + 1) % s.from.size();
    }
    state.counters["hits"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
    state.counters["meanY"] = hits ? ySum / static_cast<float>(hits) : 0.0f;
}
BENCHMARK(BM_SegmentPick_ref)->Name("SegmentPick/ref");

}  // namespace
