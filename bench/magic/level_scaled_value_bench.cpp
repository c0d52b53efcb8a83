// A level-scaled value asked for the same level again and again, as tooltips, casting and skill hooks
// do each frame: the cached ValueAt against evaluating the record every time.
#include <benchmark/benchmark.h>

#include "magic/spells/level_scaled_value.h"

namespace {

constexpr int kQueries = 1000;

// A record with every part in use, so the uncached evaluation takes its longest way.
LevelScaledValue Record() {
    LevelScaledValue value = LevelScaledValue::Constant(12.0f);
    value.step = 1.5f;
    value.startLevel = 2;
    value.levelOffset = 1;
    value.minValue = 4.0f;
    value.maxValue = 60.0f;
    return value;
}

template <typename Query>
void RunQueries(benchmark::State& state, Query query) {
    const LevelScaledValue value = Record();
    int level = 7;
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            benchmark::DoNotOptimize(level);
            benchmark::DoNotOptimize(query(value, level));
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void LevelScaledValue_ours(benchmark::State& state) {
    RunQueries(state, [](const LevelScaledValue& v, int level) { return v.ValueAt(level); });
}

void LevelScaledValue_ref(benchmark::State& state) {
    RunQueries(state, [](const LevelScaledValue& v, int level) { return v.Evaluate(level); });
}

}  // namespace

BENCHMARK(LevelScaledValue_ours)->Name("LevelScaledValue/ours");
BENCHMARK(LevelScaledValue_ref)->Name("LevelScaledValue/ref");
