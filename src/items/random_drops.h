#pragma once
// Random item drops: level-scaled drop definitions (the drop-class table of config.txt's "random"
// lists, and shop stock) and the pools worked out from them for one level, from which destroyed
// objects and shops draw gold, kits and items.

#include <cstdint>
#include <vector>

#include "characters/ai/balance.h"  // kDropClassCount: none, CHEST .. SUPER_BOSS

class ParconCursor;
struct ItemBaseRecord;

// A definition's numbers worked out for one level, plus the base records it may choose.
struct DropPool {
    struct Candidate {
        ItemBaseRecord* record = nullptr;
        uint32_t cumulativeWeight = 0;  // the weights of this and every earlier candidate
    };
    std::vector<Candidate> candidates;
    uint32_t totalWeight = 0;
    int32_t chance = 0, countLow = 0, countHigh = 0, itemProb = 0;
    float fineLow = 0.0f, fineHigh = 0.0f;
    int32_t attrProb = 0;
    float attrFineLow = 0.0f, attrFineHigh = 0.0f;
    int32_t medKitProb = 0, manaKitProb = 0, goldLow = 0, goldHigh = 0;
};

// A random drop definition: each scaled value is given for the lowest (…0) and highest (…1) level.
struct RandomItemDef {
    uint8_t chance = 0;  // percent chance that the drop happens at all
    uint8_t countLow = 0, countHigh = 0;
    int16_t itemProb = 100;  // percent chance that a draw is an item rather than gold
    int16_t itemFineLow0 = 0, itemFineHigh0 = 0, itemFineLow1 = 0, itemFineHigh1 = 0;
    int16_t medKitProb0 = 0, medKitProb1 = 0;
    int16_t manaKitProb0 = 0, manaKitProb1 = 0;
    int16_t attrProb0 = 0, attrProb1 = 0;
    int16_t attrFineLow0 = 0, attrFineHigh0 = 0, attrFineLow1 = 0, attrFineHigh1 = 0;
    int16_t goldLow0 = 0, goldHigh0 = 0, goldLow1 = 0, goldHigh1 = 0;
    uint32_t itemType = 0;       // chosen records have all these bits (0: any)
    uint32_t excludedTypes = 0;  // and none of these
    int32_t present = 0;         // items of this definition a shop still holds

    // Resets the record and reads the definition (the cursor on its name word): chance, count, then
    // the keyed lists in any order.
    void Parse(ParconCursor& cursor);
    // Every field but present.
    void CopyFrom(const RandomItemDef& other);
    // The numbers at level factor t (0 .. 1) into the pool; its candidates are left alone.
    void ValuesAt(float t, DropPool* pool) const;
};

// The first candidate whose cumulative weight reaches roll, passing over unique records made since the
// pool was prepared; none when no candidate qualifies.
const DropPool::Candidate* PickDropCandidate(const DropPool& pool, uint32_t roll);
