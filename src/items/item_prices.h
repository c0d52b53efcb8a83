#pragma once
// Item prices and the rules of combining and repair: the combining parameters file ("combParams" of
// config.txt), the price rules of item types, and the wear numbers of the generator configuration.

#include <cstdint>

class ParconCursor;

// The tuning numbers of the combining parameters file, with their defaults until it sets them.
struct ItemPriceRules {
    float modWeaponProperty = 0.1f;      // "MOD_WEAPON_PROPERTY": damage share a weapon ingredient adds
    float modWeaponDurability = 0.1f;    // "MOD_WEAPON_DURABILITY": durability share it wears away
    float modArmorDurability = 0.1f;     // "MOD_ARMOR_DURABILITY": durability share an armour piece restores
    float modMagicPriceRequire = 0.00002f;  // "MOD_MAGIC_PRICE_REQUIRE"
    float modBookRequire = 1.0f;         // "MOD_BOOK_REQUIRE"
    float modScrollRequire = 1.0f;       // "MOD_SCROLL_REQUIRE"
    float durabilityMin = 5.0f;          // "DURABILITY_MIN": lowest maximum weapon wear leaves
    float modPriceRepair = 0.5f;         // "MOD_PRICE_REPAIR"
    float modPriceDurability = 2.0f;     // "MOD_PRICE_DURABILITY"
    float modPriceDurabilityMore = 10.0f;  // "MOD_PRICE_DURABILITY_MORE"
    float modPriceProperty = 1.0f;       // "MOD_PRICE_PROPERTY"
    float modPricePropertyPow = 2.0f;    // "MOD_PRICE_PROPERTY_POW"
    float modPriceRequire = 0.3f;        // "MOD_PRICE_REQUIRE"
    float minRequire = 20.0f;            // "MIN_REQUIRE"
    float kitPriceBonus = 0.25f;         // "KIT_PRICE_BONUS"
    float ringPriceBonus = 0.25f;        // "RING_PRICE_BONUS"
};
inline ItemPriceRules itemPriceRules;

// The price rule of an item type (one "itemTypeMod" list).
struct ItemTypeMod {
    uint32_t typeMask = 0;
    float modPriceProp = 0.0f, addPriceProp = 0.0f, modItemPrice = 0.0f, addItemPrice = 0.0f;
};

// Reads the combining parameters file; a missing file keeps the defaults without a message.
void LoadItemPriceRules(const char* path);
// Frees the type rules and puts the numbers back to their defaults (shutdown).
void FreeItemPriceRules();
// The last type rule whose mask bits all lie in the item's mask; none when no rule fits.
const ItemTypeMod* FindItemTypeMod(uint32_t typeMask);

// The durability at or below which a worn item shows its wear warning ("durWarning").
inline float itemDurabilityWarning = 5.0f;

// The wear of weapons and armour ("spoilParams" of the item generator configuration).
struct ItemWearSettings {
    float weapon = 0.05f, weaponPlusLevel = 0.003f, weaponHit = 1.0f, weaponShot = 0.6f;
    float armour = 0.006f, armourArmour = 1.0f, armourHelmet = 0.5f, armourShield = 0.7f;
};
inline ItemWearSettings itemWearParameters;
// The "spoilParams" key (the cursor on it): each following list is (name value); other names change
// nothing.
void ReadWearParameters(ParconCursor& cursor);
