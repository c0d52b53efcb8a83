#pragma once
// The kind mask of a dynamic object: class bits in the low half, the object's side (faction or role)
// in the high half. The side table, its names and the texts written for a side mask.

#include <cstdint>
#include <string>

// Class bits (low 16 bits), one per kind word that sets them.
enum : uint32_t {
    kKindItemBit = 0x0001,
    kKindWeaponBit = 0x0002,
    kKindMissileBit = 0x0004,
    kKindToDestroyBit = 0x0008,
    kKindActorBit = 0x0010,
    kKindHeroBit = 0x0020,
    kKindHelperBit = 0x0040,
    kKindDemonBit = 0x0080,
    kKindMagicItemBit = 0x0100,
    kKindGroundMissileBit = 0x0200,
    kKindHologramBit = 0x0400,
};

// Side bits (high 16 bits) and the two groups.
enum : uint32_t {
    kSideNpc = 0x00010000,
    kSideInvisible = 0x00020000,
    kSideHero = 0x00040000,
    kSideHelper = 0x00080000,
    kSideEnemy0 = 0x00100000,
    kSideEnemy0Commander = 0x00200000,
    kSideEnemy1 = 0x00400000,
    kSideEnemy1Commander = 0x00800000,
    kSideEnemy2 = 0x01000000,
    kSideEnemy2Commander = 0x02000000,
    kSideBoss = 0x04000000,
    kSideSuperBoss = 0x08000000,
    kSideChest = 0x10000000,
    kSideDemon = 0x20000000,
    kSidePrivateHelper = 0x40000000,
    kSideGoodGroup = kSideHero | kSideHelper | kSidePrivateHelper,  // 0x400C0000
    kSideEnemyGroup = 0x0FF00000,  // ENEMY0 .. SUPER_BOSS: bosses count as enemies
    kSideBits = 0xFFFF0000,
};

// Entries of the side table; the groups stand before their members, which the parameter writer
// relies on to write a whole group as one name.
inline constexpr int kObjectSideCount = 17;

// The mask of a side-table entry; 0 outside the table.
uint32_t ObjectSideByIndex(int index);
// The mask of one side name (case-sensitive, whole name); 0 for a name it does not know. ENEMY and
// <ENEMY> name the enemy group, GOOD and <GOOD> the good group.
uint32_t ObjectSideFromName(const char* name);
// The names of the mask's side bits separated by single blanks, in a fixed order (a complete group
// as its group name); empty when the mask is below 0x10000 or names no side.
std::string ObjectSideToText(uint32_t mask);
// A side mask as a behaviour parameter: each side-table entry all of whose bits are set and none yet
// written, quoted ('NAME), separated by blanks.
std::string ObjectSideParameterText(uint32_t mask);
