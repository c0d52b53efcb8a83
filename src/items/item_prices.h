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
// The wear of weapons and armour ("spoilParams" of the item generator configuration). Stand-in until
// the configuration lands: the defaults.
struct ItemWearSettings {
    float weapon = 0.05f, weaponPlusLevel = 0.003f, weaponHit = 1.0f, weaponShot = 0.6f;
    float armour = 0.006f, armourArmour = 1.0f, armourHelmet = 0.5f, armourShield = 0.7f;
};
inline ItemWearSettings itemWearParameters;
