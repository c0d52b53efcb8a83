// AffixRoll: picking one random property and tier for an item, 10^5 rolls per iteration, over 30
// properties of three tiers each inside a fine window that keeps two of them.
//  ours: ItemBaseRecord::RollAffixProperties with a count of 1 (it weighs the tiers in the window,
//    picks a property, then its tier, then the value).
//  ref: the same weights in a std::discrete_distribution over (property, tier), built per roll as
//    every item has its own window, then the value drawn with std::uniform_int_distribution.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/math/random.h"
#include "items/item_generator.h"
#include "items/item_types.h"
#include "support/data_folder.h"

namespace {

constexpr int kRolls = 100000;
constexpr float kFineLow = 0.0f, kFineHigh = 60.0f;

// Three tiers per property at fine 10, 50 and 90.
void LoadAffixes() {
    std::string text;
    for (int i = 0; i < kItemPropertyCount; ++i)
        text += std::string("(affix pre ") + PropertyName(i) + " \"" + static_cast<char>('A' + i % 26) +
                static_cast<char>('a' + i / 26) + "\" (fine 10 90) (prob " + std::to_string(100 + i) +
                " 20) [(val 1 5)] [(val 6 10)] [(val 11 20)])\n";
    DataFolder folder;
    folder.Write("data/a.txt", text);
    ItemGenerator::LoadAffixes("data\\a.txt");
}

void Weigh(ItemBaseRecord& record) {
    for (int i = 0; i < kItemPropertyCount; ++i) record.attrWeights[i] = static_cast<int16_t>(10 + 3 * i);
}

void AffixRollOurs(benchmark::State& state) {
    LoadAffixes();
    ItemBaseRecord record;
    Weigh(record);
    CrtSeed(1);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int n = 0; n < kRolls; ++n) {
            int16_t values[kItemPropertyCount] = {};
            record.RollAffixProperties(values, 1, kFineLow, kFineHigh);
            for (int16_t value : values) sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRolls);
    ItemGenerator::Clear();
}
BENCHMARK(AffixRollOurs)->Name("AffixRoll/ours");

void AffixRollRef(benchmark::State& state) {
    LoadAffixes();
    ItemBaseRecord record;
    Weigh(record);
    const ItemGenerator& generator = ItemGenerator::Instance();
    struct Choice {
        int property;
        const PropertyTier* tier;
    };
    std::mt19937 engine(1);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int n = 0; n < kRolls; ++n) {
            std::vector<Choice> choices;
            std::vector<double> weights;
            for (int i = 0; i < kItemPropertyCount; ++i)
                for (const PropertyTier& tier : generator.propertyDefs[i].tiers)
                    if (tier.fine >= kFineLow && tier.fine <= kFineHigh) {
                        choices.push_back({i, &tier});
                        weights.push_back(static_cast<double>(record.attrWeights[i]) * tier.prob);
                    }
            std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
            int16_t values[kItemPropertyCount] = {};
            const Choice& choice = choices[pick(engine)];
            values[choice.property] = static_cast<int16_t>(
                std::uniform_int_distribution<int32_t>(choice.tier->valueLow, choice.tier->valueHigh)(engine));
            for (int16_t value : values) sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRolls);
    ItemGenerator::Clear();
}
BENCHMARK(AffixRollRef)->Name("AffixRoll/ref");

}  // namespace
