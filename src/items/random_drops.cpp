/*
 * Turns level-scaled drop definitions into pools for one level and draws gold, kits and items from
 * them. Parse reads a definition, PreparePool works out its numbers through ValuesAt and collects
 * the base records that fit, and GenerateDrop then rolls against that pool. A pool has to be
 * prepared before it is drawn from, and again when the level changes. The generatedCount of the
 * shared base records links the pools: it keeps a unique item from being made again.
 */
#include "items/random_drops.h"

#include <algorithm>
#include <memory>

#include "characters/ai/level_scaling.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_types.h"
#include "level/dynamic_object_manager.h"

namespace {

// A window value: a number, or a list [low high] whose high defaults to its low. A plain number N
// gives (numberLow, N) with numberLow the caller's (N itself, or 0). False when there is no next item.
bool ReadWindow(ParconCursor& cursor, bool numberFromZero, int16_t* low, int16_t* high) {
    // [10 20] gives 10 to 20 and [10] gives 10 to 10. A plain 15 gives 15 to 15, or 0 to 15 when
    // numberFromZero is set.
    if (cursor.IsNextList()) {
        cursor.NextList();
        ParconCursor pair(cursor.CurrentList());
        *low = static_cast<int16_t>(pair.NextInt(true, 0));
        *high = static_cast<int16_t>(pair.NextInt(false, *low));
        return true;
    }
    if (!cursor.IsNextString()) return false;
    const int16_t value = static_cast<int16_t>(cursor.NextInt(true, 0));
    *low = numberFromZero ? 0 : value;
    *high = value;
    return true;
}

// The lowest-level window A is required; a missing highest-level window B repeats A.
void ReadWindows(ParconCursor& cursor, bool numberFromZero, int16_t* low0, int16_t* high0, int16_t* low1,
                 int16_t* high1) {
    // The value read here is thrown away; the call is made for its error report. The first window
    // then keeps the values it had.
    if (!ReadWindow(cursor, numberFromZero, low0, high0)) cursor.NextInt(true, 0);  // the missing-value error
    if (!ReadWindow(cursor, numberFromZero, low1, high1)) {
        *low1 = *low0;
        *high1 = *high0;
    }
}

// Linear between the two levels, with the fraction cut off: 10 and 20 at t 0.25 make 12.5, which
// becomes 12. The second value may be the smaller one, and the result then falls as the level
// rises.
int32_t Between(int16_t low, int16_t high, float t) {
    return static_cast<int32_t>(static_cast<float>(low) + static_cast<float>(high - low) * t);
}

// Keeps the fraction, so 10 and 20 at t 0.25 stay 12.5 for the comparison with a record's fineLow.
float BetweenFloat(int16_t low, int16_t high, float t) {
    return static_cast<float>(low) + static_cast<float>(high - low) * t;
}

// A number in 1 .. total. One draw of the runtime generator gives at most 32768 different numbers,
// while a pool's weights add up to about 100000: drawn once, every candidate past the first 32768
// could never drop. A larger total is therefore drawn in two parts.
uint32_t RollWeight(uint32_t total) {
    // A randomTable with entries keeps to the single draw whatever the total is.
    if (total <= 32768u || randomTable.count != 0) return static_cast<uint32_t>(RandomInt(1, static_cast<int32_t>(total)));
    const uint32_t high = static_cast<uint32_t>(RandomInt(0, 32767));
    const uint32_t low = static_cast<uint32_t>(RandomInt(0, 32767));
    // The two 15-bit draws form a number from 0 to 2^30 - 1, and the remainder brings it into
    // range. With high 1, low 5 and a total of 100000 that is 32773, so the roll is 32774.
    return 1u + ((high << 15) | low) % total;
}

// The keys of a random drop's definition (a strength class's drops in the item generator's "random"
// list of config.txt, a shop's stock).
constexpr auto kRandomDropKeys = MakeKeyTable("random drop", "config/config.txt *.GUIShop", "itemProb", "itemFine",
    "medKitProb", "manaKitProb", "attrProb", "attrFine", "gold", "itemType", "subType");
const KeyTableRegistration kRandomDropKeysRegistered(kRandomDropKeys);

}  // namespace

void RandomItemDef::Parse(ParconCursor& cursor) {
    // present counts stock in hand and is no part of the definition, so it has to survive the
    // reset below.
    const int32_t keptPresent = present;
    *this = RandomItemDef{};
    present = keptPresent;
    chance = static_cast<uint8_t>(cursor.NextInt(true, 0));
    // The count is either a list such as [1 3], where both numbers are required, or a single
    // number such as 2, which fixes the count at 2.
    if (cursor.IsNextList()) {
        cursor.NextList();
        ParconCursor count(cursor.CurrentList());
        countLow = static_cast<uint8_t>(count.NextInt(true, 0));
        countHigh = static_cast<uint8_t>(count.NextInt(true, 0));
    } else {
        countLow = countHigh = static_cast<uint8_t>(cursor.NextInt(true, 0));
    }
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        // Loose words between the keyed lists are passed over.
        if (!list) continue;
        const char* key = list->Name();
        ParconCursor entry(list);
        if (IsKey(key, kRandomDropKeys("itemProb"))) {
            itemProb = static_cast<int16_t>(entry.NextInt(true, 0));
        } else if (IsKey(key, kRandomDropKeys("itemFine"))) {
            ReadWindows(entry, false, &itemFineLow0, &itemFineHigh0, &itemFineLow1, &itemFineHigh1);
        } else if (IsKey(key, kRandomDropKeys("medKitProb"))) {
            medKitProb0 = static_cast<int16_t>(entry.NextInt(true, 0));
            // A single value holds for both levels, so the chance does not change with the level.
            // attrProb below requires both of its numbers.
            medKitProb1 = static_cast<int16_t>(entry.NextInt(false, medKitProb0));
        } else if (IsKey(key, kRandomDropKeys("manaKitProb"))) {
            manaKitProb0 = static_cast<int16_t>(entry.NextInt(true, 0));
            manaKitProb1 = static_cast<int16_t>(entry.NextInt(false, manaKitProb0));
        } else if (IsKey(key, kRandomDropKeys("attrProb"))) {
            attrProb0 = static_cast<int16_t>(entry.NextInt(true, 0));
            attrProb1 = static_cast<int16_t>(entry.NextInt(true, 0));
        } else if (IsKey(key, kRandomDropKeys("attrFine"))) {
            // A plain number is an upper limit here: 40 means 0 to 40, whereas the same number
            // under itemFine means exactly 40.
            ReadWindows(entry, true, &attrFineLow0, &attrFineHigh0, &attrFineLow1, &attrFineHigh1);
        } else if (IsKey(key, kRandomDropKeys("gold"))) {
            ReadWindows(entry, false, &goldLow0, &goldHigh0, &goldLow1, &goldHigh1);
        } else if (IsKey(key, kRandomDropKeys("itemType"))) {
            // A repeated itemType replaces the mask, while repeated subType entries add to
            // excludedTypes.
            itemType = ItemTypeMaskFromName(entry.NextString(true, ""), false);
        } else if (IsKey(key, kRandomDropKeys("subType"))) {
            // The single bit the name stands for: its highest kind bit, else its highest group bit.
            excludedTypes |= ItemTypeMostSpecificBit(ItemTypeMaskFromName(entry.NextString(true, ""), false));
        }
    }
}

void RandomItemDef::CopyFrom(const RandomItemDef& other) {
    // Assigning the whole record would also take the other definition's stock count, so this one's
    // is put back afterwards.
    const int32_t keptPresent = present;
    *this = other;
    present = keptPresent;
}

void RandomItemDef::ValuesAt(float t, DropPool* pool) const {
    pool->chance = chance;
    // Only the stock still missing is drawn: a count of 3 to 5 with 2 present becomes 1 to 3. With
    // 6 present both limits stop at 0, and GenerateDrop then makes nothing.
    pool->countLow = std::max(0, countLow - present);
    pool->countHigh = std::max(0, countHigh - present);
    pool->itemProb = itemProb;
    pool->fineLow = BetweenFloat(itemFineLow0, itemFineLow1, t);
    pool->fineHigh = BetweenFloat(itemFineHigh0, itemFineHigh1, t);
    pool->attrFineLow = BetweenFloat(attrFineLow0, attrFineLow1, t);
    pool->attrFineHigh = BetweenFloat(attrFineHigh0, attrFineHigh1, t);
    pool->attrProb = Between(attrProb0, attrProb1, t);
    pool->medKitProb = Between(medKitProb0, medKitProb1, t);
    pool->manaKitProb = Between(manaKitProb0, manaKitProb1, t);
    pool->goldLow = Between(goldLow0, goldLow1, t);
    pool->goldHigh = Between(goldHigh0, goldHigh1, t);
}

// Rebuilds the candidate list from nothing, so a pool can be prepared again for another level. The
// candidates point at the shared base records and do not copy them, which is how later changes of
// generatedCount reach the pool.
void ItemGenerator::PreparePool(DropPool* pool, const RandomItemDef& definition, float level, bool useWhen,
                                bool allowUnique) {
    definition.ValuesAt(LevelScaling::LevelFraction(level), pool);
    pool->candidates.clear();
    pool->totalWeight = 0;
    for (ItemBaseRecord* record : Instance().baseRecords) {
        if (record->probability == 0.0f) continue;
        if (record->unique && (record->generatedCount != 0 || !allowUnique)) continue;
        // A record needs the whole itemType mask to stay in, while one shared bit with
        // excludedTypes is enough to put it out.
        if (definition.itemType != 0 && (record->typeMask & definition.itemType) != definition.itemType) continue;
        if (definition.excludedTypes != 0 && (record->typeMask & definition.excludedTypes) != 0) continue;
        // Both ends of the level range belong to it, so a record for 5 to 10 is chosen at exactly
        // 5 and at exactly 10.
        if (useWhen && (level < record->whenLow || level > record->whenHigh)) continue;
        // A negative fineLow exempts the record from the window.
        if (record->fineLow >= 0.0f && (record->fineLow < pool->fineLow || record->fineLow > pool->fineHigh)) continue;
        // The running total is stored with each candidate. Probabilities of 0.25 and 0.5 give
        // 25000 and 75000, so rolls 1 to 25000 pick the first and 25001 to 75000 the second.
        pool->totalWeight += static_cast<uint32_t>(record->probability * 100000.0f);
        pool->candidates.push_back({record, pool->totalWeight});
    }
}

void ItemGenerator::PrepareLocationPools(DropPool* pools, const RandomItemDef* definitions, int count, float level) {
    // Index 0 stands for no drop class, so its pool is left as it is.
    for (int i = 1; i < count; ++i) PreparePool(&pools[i], definitions[i], level, true, true);
}

const DropPool::Candidate* PickDropCandidate(const DropPool& pool, uint32_t roll) {
    for (const DropPool::Candidate& candidate : pool.candidates) {
        if (candidate.cumulativeWeight < roll) continue;
        // The roll moves on to the next candidate when a unique item has been made since the pool
        // was prepared. If none follows, the draw gives nothing.
        if (candidate.record->unique && candidate.record->generatedCount != 0) continue;
        return &candidate;
    }
    return nullptr;
}

// Each draw ends as gold, a kit, an item or nothing. The caller takes over the objects put into
// out. The return value counts kits and items but not gold, so it can be smaller than the number
// of objects added.
int ItemGenerator::GenerateDrop(std::vector<Item*>* out, DropPool* pool, int extraFlag, int slot) {
    if (!pool || pool->countHigh == 0) return 0;
    // A chance of 30 passes on rolls 1 to 30. At 100 no random number is used up.
    if (pool->chance < 100 && RandomInt(1, 100) > pool->chance) return 0;
    const int32_t draws = RandomInt(pool->countLow, pool->countHigh);
    const int32_t flags = extraFlag ? 7 : 3;
    const int32_t kits = pool->medKitProb + pool->manaKitProb;
    int made = 0;
    const auto keep = [&](Item* item) {
        item->generatorGroup = static_cast<int8_t>(slot);
        out->push_back(item);
        ++made;
    };
    for (int32_t draw = 0; draw < draws; ++draw) {
        // With itemProb 70, rolls 71 to 100 turn this draw into gold, which gets no
        // generatorGroup.
        if (pool->itemProb < 100 && RandomInt(1, 100) > pool->itemProb) {
            if (Item* gold = CreateGold(RandomInt(pool->goldLow, pool->goldHigh))) out->push_back(gold);
            continue;
        }
        if (kits != 0) {
            const int32_t roll = RandomInt(1, 100);
            // One roll decides between both kits: with chances of 10 and 5, rolls 1 to 10 give a
            // med kit, 11 to 15 a mana kit, and higher ones go on to an item.
            if (roll <= kits) {
                Item* kit = roll <= pool->medKitProb ? CreateMedKit() : CreateManaKit();
                if (kit) {
                    kit->GenerateProperties(flags, 0, 0, 0, 0.0f, 100.0f);
                    keep(kit);
                }
                // The draw is spent even if no kit could be created.
                continue;
            }
        }
        // A total of 0 gives roll 0, and a pool without candidates then yields none.
        const uint32_t roll = pool->totalWeight ? RollWeight(pool->totalWeight) : 0u;
        const DropPool::Candidate* candidate = PickDropCandidate(*pool, roll);
        if (!candidate) continue;
        // The smart pointer destroys an object that turns out not to be an Item. Ownership is
        // released only once the cast has succeeded.
        std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName(candidate->record->path.c_str(), 1, nullptr, "the items table"));
        Item* item = dynamic_cast<Item*>(object.get());
        if (!item) continue;
        object.release();
        item->GenerateProperties(flags, static_cast<int8_t>(pool->attrProb), 0, 0, pool->attrFineLow, pool->attrFineHigh);
        keep(item);
        // Counted after the item exists, so a failed load does not use up a unique record. The
        // next draw already sees the new count.
        ++candidate->record->generatedCount;
    }
    return made;
}
