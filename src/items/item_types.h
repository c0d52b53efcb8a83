#pragma once
// Item type masks: group bits in the upper 16 bits, the kind inside the group in the lower 16.

#include <cstdint>

// The mask of a type name such as "GOLD", "WEAPON_HIT_SWORD1" or "ARMOUR_HELMET"; "ALL" gives every
// bit, or only the group bits with groupOnly; 0 for a name of no type.
uint32_t ItemTypeMaskFromName(const char* name, bool groupOnly);

constexpr uint32_t kItemTypeGroupBits = 0xFFFF0000u;
constexpr uint32_t kItemTypeArmour = 0x01000000u;  // the ARMOUR group: body armour, helmets, shields

// The group bits of a mask.
constexpr uint32_t ItemTypeGroup(uint32_t mask) { return mask & kItemTypeGroupBits; }

// Group bits of the type mask.
constexpr uint32_t kItemGold = 0x00020000u, kItemWeapon = 0x00040000u, kItemMelee = 0x00080000u,
                   kItemShooting = 0x00100000u, kItemFireWeapon = 0x00200000u, kItemThrowing = 0x00400000u,
                   kItemMagicWeapon = 0x00800000u, kItemArmour = 0x01000000u, kItemBodyArmour = 0x02000000u,
                   kItemHelmet = 0x04000000u, kItemShield = 0x08000000u, kItemRing = 0x10000000u,
                   kItemMedKit = 0x20000000u, kItemManaKit = 0x40000000u, kItemMagic = 0x80000000u;

// The highest set kind bit (15..0); without one the highest set group bit; 0 for 0.
uint32_t ItemTypeMostSpecificBit(uint32_t mask);

// Item properties: 30 signed 16-bit values by index, "LIFE" .. "ADD_DAMAGE_ETHER".
constexpr int kItemPropertyCount = 30;
constexpr int kPropertyDurability = 26;
// The name of a property 0..29; null otherwise.
const char* PropertyName(int index);
// The index of an exactly equal property name; -1 otherwise.
int PropertyIndexFromName(const char* name);

// Requirement attributes: strength, dexterity, knowledge, vitality (the actor's attribute indices,
// named by AttributeName).
constexpr int kRequirementCount = 4;
// A requirement is shown only above its attribute's minimum, and no adjusted requirement goes below it.
extern int16_t itemRequirementMinimum[kRequirementCount];

class ParconCursor;
// The "reqMin" list after its key: pairs of an attribute word (by its first letter: D dexterity,
// K knowledge, E or V vitality, anything else strength) and an integer. A nested list in place of a
// word is skipped with its value.
void ReadRequirementMinimums(ParconCursor& cursor);
