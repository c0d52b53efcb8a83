// Ordering the triangles of a ring effect back to front for an eye: a shock wave of 256 divisions
// (2 x 256 triangles) sorted by Effect::SetViewPoint, against the same keys sorted with C qsort and
// the index list rewritten the same way. The eye swaps between two sides of the ring every run, so
// neither starts from the order it left.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/math/fast_math.h"
#include "fx/kinds/shock_wave_effect.h"

namespace {

const Vec3 kEyes[2] = {{400, 120, 30}, {-380, 90, -60}};

void MakeWave(ShockWaveEffect& wave) {
    InitMathTables();
    wave.divisions = 256;
    wave.insideRadius = 40;
    wave.outsideRadius = 100;
    wave.BuildRing();
    wave.SetOrientation(Mat3{{0, 0, 1, 0, 1, 0, -1, 0, 0}});
    wave.SetPosition(Vec3{10, 0, -20});
}

void EffectSortTrianglesOurs(benchmark::State& state) {
    ShockWaveEffect wave;
    MakeWave(wave);
    int side = 0;
    for (auto _ : state) {
        wave.SetViewPoint(kEyes[side]);
        side ^= 1;
        benchmark::DoNotOptimize(wave.ring.indices.data());
    }
}

int LargestKeyFirst(const void* a, const void* b) {
    const int32_t ka = static_cast<const SortedTriangle*>(a)->key, kb = static_cast<const SortedTriangle*>(b)->key;
    return ka < kb ? 1 : ka > kb ? -1 : 0;
}

void EffectSortTrianglesRef(benchmark::State& state) {
    ShockWaveEffect wave;
    MakeWave(wave);
    std::vector<SortedTriangle>& triangles = wave.ring.sortTriangles;
    std::vector<uint16_t>& indices = wave.ring.indices;
    int side = 0;
    for (auto _ : state) {
        Mat34 inverse;
        Mat34Inverse(Mat34{wave.orientation, wave.position}, &inverse);
        Vec3 local = kEyes[side];
        side ^= 1;
        inverse.Transform(&local);
        for (SortedTriangle& triangle : triangles) triangle.ComputeKey(local);
        std::qsort(triangles.data(), triangles.size(), sizeof(SortedTriangle), LargestKeyFirst);
        for (size_t t = 0; t < triangles.size(); ++t) std::memcpy(&indices[3 * t], triangles[t].indices, 6);
        benchmark::DoNotOptimize(indices.data());
    }
}

BENCHMARK(EffectSortTrianglesOurs)->Name("EffectSortTriangles/ours");
BENCHMARK(EffectSortTrianglesRef)->Name("EffectSortTriangles/ref");

}  // namespace
