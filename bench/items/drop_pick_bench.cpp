// DropCandidatePick: choosing the candidate of a drop pool for a random number, 10^5 picks per
// iteration, over 500 candidates of uneven weight.
//  ours: PickDropCandidate, the walk over the cumulative weights (it must pass over unique records
//    made since the pool was prepared, so it visits them in order).
//  ref: std::lower_bound on the same cumulative weights: the first that reaches the number (no unique
//    check).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "items/item_generator.h"
#include "items/random_drops.h"

namespace {

constexpr int kCandidates = 500;
constexpr int kPicks = 100000;

struct Pool {
    std::vector<std::unique_ptr<ItemBaseRecord>> records;
    DropPool pool;
    std::vector<uint32_t> rolls;

    Pool() {
        for (int i = 0; i < kCandidates; ++i) {
            records.push_back(std::make_unique<ItemBaseRecord>());
            pool.totalWeight += static_cast<uint32_t>(100 + (i * 7919) % 5000);
            pool.candidates.push_back({records.back().get(), pool.totalWeight});
        }
        std::mt19937 engine(7);
        std::uniform_int_distribution<uint32_t> roll(1, pool.totalWeight);
        for (int i = 0; i < kPicks; ++i) rolls.push_back(roll(engine));
    }
};

void DropCandidatePickOurs(benchmark::State& state) {
    Pool data;
    for (auto _ : state) {
        for (uint32_t roll : data.rolls) benchmark::DoNotOptimize(PickDropCandidate(data.pool, roll));
    }
    state.SetItemsProcessed(state.iterations() * kPicks);
}

void DropCandidatePickRef(benchmark::State& state) {
    Pool data;
    std::vector<uint32_t> weights;
    for (const DropPool::Candidate& candidate : data.pool.candidates) weights.push_back(candidate.cumulativeWeight);
    for (auto _ : state) {
        for (uint32_t roll : data.rolls)
            benchmark::DoNotOptimize(std::lower_bound(weights.begin(), weights.end(), roll));
    }
    state.SetItemsProcessed(state.iterations() * kPicks);
}

}  // namespace

BENCHMARK(DropCandidatePickOurs)->Name("DropCandidatePick/ours");
BENCHMARK(DropCandidatePickRef)->Name("DropCandidatePick/ref");
