// One frame of a time-of-day colour blend on a 256 x 256 terrain with 10 % of its rects visible:
// each visible rect blending only the bytes it takes (ours) against blending the whole snapshot
// with std::transform and then handing the visible rects their colours (ref).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"
#include "world/sky/time_environment_table.h"

namespace {

// Sets up a terrain halfway through a blend between two colour snapshots and times giving the
// visible rects their colours. Ours passes ApplyColours a callback along with the colour buffer;
// the reference first blends every byte into that buffer and passes none. Both share one static
// scene whose blend progress stays fixed, so each iteration repeats the same work.
constexpr int kCells = 256;

// The two environments differ only in their base colour. Colours count up from vertex to vertex,
// so a snapshot is not one repeated value.
struct Scene {
    std::unique_ptr<Location> location = std::make_unique<Location>();
    std::vector<TerrainRect*> visible;

    Scene() {
        location->CreateTerrainGrid(kCells, kCells, "bench.trn");
        TimeEnvironmentTable& table = *location->timeEnvironments;
        for (uint32_t base : {0xFF204060u, 0xFF80C0E0u}) {
            uint32_t colour = base;
            for (TerrainVertex* vertex : location->vertexBlocks) vertex->colour = colour++;
            auto environment = std::make_unique<TimeEnvironment>();
            // The snapshot must have its full size before WriteSnapshot fills it through the raw
            // pointer.
            environment->SetSnapshotSize(location->SnapshotSize());
            int32_t position = 0;
            location->WriteSnapshot(environment->colourSnapshot.data(), &position);
            table.Add(std::move(environment));
        }
        // The indices 0 and 1 are the two environments in the order they were added above.
        table.StartBlend(0, 1, 3.0f);
        table.blendProgress = 0.37f;
        // A view-sized block of about a tenth of the rects.
        const int side = 81;
        for (TerrainRect* rect : location->rects) {
            // Columns 40 to 120 and rows 60 to 140, 81 x 81 = 6,561 rects.
            const bool in = rect->column >= 40 && rect->column < 40 + side && rect->row >= 60 && rect->row < 60 + side;
            rect->SetVisibility(in ? 2 : 0);
            if (in) visible.push_back(rect);
        }
    }
};

// Built on the first call, before the caller's timed loop, and then reused by both benchmarks.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BlendSnapshotOurs(benchmark::State& state) {
    Scene& scene = TheScene();
    TimeEnvironmentTable& table = *scene.location->timeEnvironments;
    const auto* colours = reinterpret_cast<const uint32_t*>(table.blendResult->colourSnapshot.data());
    for (auto _ : state) {
        for (TerrainRect* rect : scene.visible)
            rect->ApplyColours(colours, &TimeEnvironmentTable::BlendSnapshotCallback, &table);
        benchmark::DoNotOptimize(scene.location->vertexBlocks[0]->colour);
    }
}
BENCHMARK(BlendSnapshotOurs)->Name("BlendSnapshot/ours");

void BlendSnapshotRef(benchmark::State& state) {
    Scene& scene = TheScene();
    TimeEnvironmentTable& table = *scene.location->timeEnvironments;
    const std::vector<uint8_t>& a = table.blendFrom->colourSnapshot;
    const std::vector<uint8_t>& b = table.blendTo->colourSnapshot;
    std::vector<uint8_t>& out = table.blendResult->colourSnapshot;
    const float t = table.blendProgress;
    // Taken once before the loop; it stays valid because the transform overwrites the bytes in
    // place and never resizes the vector.
    const auto* colours = reinterpret_cast<const uint32_t*>(out.data());
    for (auto _ : state) {
        std::transform(a.begin(), a.end(), b.begin(), out.begin(), [t](uint8_t x, uint8_t y) {
            // Blends in float so that a falling byte works too, then drops the fraction: from 32
            // to 128 at 0.37 gives 67.52, stored as 67.
            return static_cast<uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - x) * t);
        });
        for (TerrainRect* rect : scene.visible) rect->ApplyColours(colours, nullptr, nullptr);
        benchmark::DoNotOptimize(scene.location->vertexBlocks[0]->colour);
    }
}
BENCHMARK(BlendSnapshotRef)->Name("BlendSnapshot/ref");

}  // namespace
