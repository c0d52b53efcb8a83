#pragma once
// The random item definitions of a shop's stock (the shop's "items" keyword), from which the shop
// generates its goods at its owner's level. The list owns its definitions.

#include <cstdint>
#include <memory>
#include <vector>

#include "items/random_drops.h"

class Actor;
class Item;
class ParconCursor;

class RandomItemDefList {
public:
    RandomItemDefList() = default;
    RandomItemDefList(const RandomItemDefList&) = delete;
    RandomItemDefList& operator=(const RandomItemDefList&) = delete;

    // Deletes every definition.
    void Destroy() { definitions.clear(); }
    // Holds a copy of each of the other's definitions (their present counts are not copied).
    void CopyFrom(const RandomItemDefList& other);
    std::unique_ptr<RandomItemDefList> Clone() const;
    // Each child of the cursor's list that is itself a list becomes a definition read from it; plain
    // values are skipped.
    void Parse(ParconCursor& cursor);
    // Counts the items each definition made among items (by their generator group), then lets each
    // definition add its items at the level; answers the number of items afterwards.
    int32_t Generate(std::vector<Item*>& items, float level);
    // The stock level of a shop owner: its actor-type record's level, 1 without a record.
    static float OwnerLevel(Actor* owner);

    int32_t Count() const { return static_cast<int32_t>(definitions.size()); }

    std::vector<std::unique_ptr<RandomItemDef>> definitions;
};
