// Vec3 zeroes its members when made. The cost can only fall where many are made and then filled at
// once. ours: Vec3; ref: the same struct without member initialisers, left as the allocation found it.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/math/vector.h"

namespace {

struct BareVec3 {
    float x, y, z;
};

// A scratch array made with new[] each frame and filled with transformed vertices.
template <class V>
void FillScratch(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<Vec3> source(count);
    for (size_t i = 0; i < count; ++i) source[i] = {static_cast<float>(i), 1.0f, -static_cast<float>(i)};
    for (auto _ : state) {
        std::unique_ptr<V[]> scratch(new V[count]);
        for (size_t i = 0; i < count; ++i) {
            scratch[i].x = source[i].x * 0.5f + 3.0f;
            scratch[i].y = source[i].y * 2.0f;
            scratch[i].z = source[i].z - source[i].x;
        }
        benchmark::DoNotOptimize(scratch.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

// The way the big arrays (mesh frames, navigation vertices, effect rings) are made: a vector sized
// at once, which zeroes its elements with or without member initialisers.
template <class V>
void FillVector(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<V> positions(count);
        for (size_t i = 0; i < count; ++i) {
            positions[i].x = static_cast<float>(i);
            positions[i].y = 1.0f;
            positions[i].z = -static_cast<float>(i);
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

// A small array on the stack, as the box and frustum code keeps (8 corners), made and filled.
template <class V>
void FillCorners(benchmark::State& state) {
    float seed = 1.0f;
    for (auto _ : state) {
        V corners[8];
        for (int i = 0; i < 8; ++i) {
            corners[i].x = (i & 1) ? seed : -seed;
            corners[i].y = (i & 2) ? seed : -seed;
            corners[i].z = (i & 4) ? seed : -seed;
        }
        benchmark::DoNotOptimize(corners);
        seed += 1.0f;
    }
}

void Vec3ScratchFill_ours(benchmark::State& state) { FillScratch<Vec3>(state); }
void Vec3ScratchFill_ref(benchmark::State& state) { FillScratch<BareVec3>(state); }
void Vec3VectorFill_ours(benchmark::State& state) { FillVector<Vec3>(state); }
void Vec3VectorFill_ref(benchmark::State& state) { FillVector<BareVec3>(state); }
void Vec3Corners_ours(benchmark::State& state) { FillCorners<Vec3>(state); }
void Vec3Corners_ref(benchmark::State& state) { FillCorners<BareVec3>(state); }

}  // namespace

BENCHMARK(Vec3ScratchFill_ours)->Name("Vec3ScratchFill/ours")->Arg(1 << 10)->Arg(1 << 16);
BENCHMARK(Vec3ScratchFill_ref)->Name("Vec3ScratchFill/ref")->Arg(1 << 10)->Arg(1 << 16);
BENCHMARK(Vec3VectorFill_ours)->Name("Vec3VectorFill/ours")->Arg(1 << 10)->Arg(1 << 16);
BENCHMARK(Vec3VectorFill_ref)->Name("Vec3VectorFill/ref")->Arg(1 << 10)->Arg(1 << 16);
BENCHMARK(Vec3Corners_ours)->Name("Vec3Corners/ours");
BENCHMARK(Vec3Corners_ref)->Name("Vec3Corners/ref");
