#pragma once
// Item type masks: group bits in the upper 16 bits, the kind inside the group in the lower 16.

#include <cstdint>

// The mask of a type name such as "GOLD", "WEAPON_HIT_SWORD1" or "ARMOUR_HELMET"; "ALL" gives every
// bit, or only the group bits with groupOnly; 0 for a name of no type.
uint32_t ItemTypeMaskFromName(const char* name, bool groupOnly);

constexpr uint32_t kItemTypeGroupBits = 0xFFFF0000u;

// The group bits of a mask.
constexpr uint32_t ItemTypeGroup(uint32_t mask) { return mask & kItemTypeGroupBits; }
