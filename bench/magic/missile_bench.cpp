// A missile's excluded objects asked about every candidate a segment query meets, as each flight
// step does: the sorted reference vector with a binary search against a hash set of the references,
// for 1 to 64 excluded objects among 128 candidates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "magic/missiles/missile.h"

namespace {

constexpr int kCandidates = 128;

struct Pool {
    Pool() {
        for (int i = 0; i < kCandidates; ++i) objects.push_back(std::make_unique<DynamicObject>());
        for (const auto& object : objects) order.push_back(object.get());
        std::mt19937 random(7);
        std::shuffle(order.begin(), order.end(), random);
    }
    std::vector<std::unique_ptr<DynamicObject>> objects;
    std::vector<DynamicObject*> order;  // the first n are the excluded ones
};

Pool& Objects() {
    static Pool pool;
    return pool;
}

template <typename Contains>
void RunQueries(benchmark::State& state, Contains contains) {
    const Pool& pool = Objects();
    for (auto _ : state) {
        int found = 0;
        for (DynamicObject* object : pool.order) found += contains(object) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kCandidates);
}

void MissileExcluded_ours(benchmark::State& state) {
    Missile missile;
    for (int i = 0; i < state.range(0); ++i) missile.Exclude(Objects().order[static_cast<size_t>(i)], -1);
    RunQueries(state, [&missile](const DynamicObject* object) { return missile.IsExcluded(object); });
}

void MissileExcluded_ref(benchmark::State& state) {
    std::unordered_set<const DynamicObject*> excluded;
    for (int i = 0; i < state.range(0); ++i) excluded.insert(Objects().order[static_cast<size_t>(i)]);
    RunQueries(state, [&excluded](const DynamicObject* object) { return excluded.count(object) != 0; });
}

}  // namespace

BENCHMARK(MissileExcluded_ours)->Name("MissileExcluded/ours")->RangeMultiplier(4)->Range(1, 64);
BENCHMARK(MissileExcluded_ref)->Name("MissileExcluded/ref")->RangeMultiplier(4)->Range(1, 64);
