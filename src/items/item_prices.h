#pragma once
// Item prices and the rules of combining and repair. Stand-in until they land: the rules file is not read.

void LoadItemPriceRules(const char* path);
void FreeItemPriceRules();

#include <cstdint>

// The price rule of an item type.
struct ItemTypeMod;
// The rule of the type mask. Stand-in until the rules land: none.
inline const ItemTypeMod* FindItemTypeMod(uint32_t /*typeMask*/) { return nullptr; }
