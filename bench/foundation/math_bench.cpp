// The table square root, sine and cosine against the standard library over the same million floats.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/math/fast_math.h"

namespace {

constexpr int kCount = 1 << 20;

std::vector<float> Inputs(float low, float high) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(low, high);
    std::vector<float> values(kCount);
    for (float& v : values) v = dist(rng);
    return values;
}

template <float (*F)(float)>
void Run(benchmark::State& state, float low, float high) {
    InitMathTables();
    const std::vector<float> values = Inputs(low, high);
    for (auto _ : state) {
        float sum = 0;
        for (float v : values) sum += F(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

float LibSqrt(float x) { return std::sqrt(x); }
float LibSin(float x) { return std::sin(x); }
float LibCos(float x) { return std::cos(x); }

constexpr float kTurn = 6.2831855f;

// Squared lengths as the game takes roots of them.
void FastSqrtOurs(benchmark::State& s) { Run<FastSqrt>(s, 0.0f, 10000.0f); }
void FastSqrtRef(benchmark::State& s) { Run<LibSqrt>(s, 0.0f, 10000.0f); }
// Headings and turns, within one turn as most of them are.
void FastSinOurs(benchmark::State& s) { Run<FastSin>(s, 0.0f, kTurn); }
void FastSinRef(benchmark::State& s) { Run<LibSin>(s, 0.0f, kTurn); }
void FastCosOurs(benchmark::State& s) { Run<FastCos>(s, 0.0f, kTurn); }
void FastCosRef(benchmark::State& s) { Run<LibCos>(s, 0.0f, kTurn); }
// Over three turns either side, in random order: mostly reduced, and the range test mispredicts.
void FastSinWideOurs(benchmark::State& s) { Run<FastSin>(s, -3 * kTurn, 3 * kTurn); }
void FastSinWideRef(benchmark::State& s) { Run<LibSin>(s, -3 * kTurn, 3 * kTurn); }

}  // namespace

BENCHMARK(FastSqrtOurs)->Name("FastSqrt/ours");
BENCHMARK(FastSqrtRef)->Name("FastSqrt/ref");
BENCHMARK(FastSinOurs)->Name("FastSin/ours");
BENCHMARK(FastSinRef)->Name("FastSin/ref");
BENCHMARK(FastCosOurs)->Name("FastCos/ours");
BENCHMARK(FastCosRef)->Name("FastCos/ref");
BENCHMARK(FastSinWideOurs)->Name("FastSinWide/ours");
BENCHMARK(FastSinWideRef)->Name("FastSinWide/ref");
