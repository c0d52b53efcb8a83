#pragma once
// Item prices and the rules of combining and repair. Stand-in until they land: the rules file is not read.

void LoadItemPriceRules(const char* path);
void FreeItemPriceRules();

#include <cstdint>

// The price rule of an item type.
struct ItemTypeMod;
// The rule of the type mask. Stand-in until the rules land: none.
inline const ItemTypeMod* FindItemTypeMod(uint32_t /*typeMask*/) { return nullptr; }

class ParconCursor;
// The durability below which an item shows its wear warning ("durWarning"). Stand-in until the
// prices land, with its default.
inline float itemDurabilityWarning = 5.0f;
// The "spoilParams" lists (the cursor on the key). Stand-in until the prices land: nothing is read.
inline void ReadWearParameters(ParconCursor& /*cursor*/) {}
