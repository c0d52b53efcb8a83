// Reading a flag by name over 2,000 story flags: the sorted flag set's binary search (ours) against
// a hash map of the same names (ref). Names look like the game's: a prefix and a number.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "events/dialogue/flag_set.h"

namespace {

constexpr int kFlags = 2000;

std::vector<std::string> MakeNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kFlags; ++i) names.push_back((i % 3 ? "__DIAL_QUEST_" : "metGuard") + std::to_string(i * 7919 % 10007));
    return names;
}

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = MakeNames();
    return names;
}

void FlagLookupOurs(benchmark::State& state) {
    FlagSet flags;
    for (size_t i = 0; i < Names().size(); ++i) flags.GetOrAdd(Names()[i].c_str(), static_cast<int>(i & 1), nullptr);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(flags.Lookup(Names()[i].c_str(), nullptr));
        if (++i == Names().size()) i = 0;
    }
}

void FlagLookupRef(benchmark::State& state) {
    std::unordered_map<std::string, uint8_t> flags;
    for (size_t i = 0; i < Names().size(); ++i) flags[Names()[i]] = static_cast<uint8_t>(i & 1);
    size_t i = 0;
    for (auto _ : state) {
        auto found = flags.find(Names()[i]);
        benchmark::DoNotOptimize(found);
        if (++i == Names().size()) i = 0;
    }
}

}  // namespace

BENCHMARK(FlagLookupOurs)->Name("FlagLookup/ours");
BENCHMARK(FlagLookupRef)->Name("FlagLookup/ref");
