/*
 * Checks how item type names become bit masks, which single bit stands for a mask, how property
 * names and indices map to each other, how requirement minimums are read, and how float ranges
 * become integers. Table-driven tests run one assertion loop over inputs and expected results. The
 * requirement test goes through a written file and a Parcon cursor into a global array, so it has
 * to put the zeros back itself.
 */
#include <gtest/gtest.h>

#include "foundation/formats/parcon.h"
#include "foundation/math/vector.h"
#include "items/item_types.h"
#include "support/data_folder.h"

namespace {

TEST(ItemTypes, NamesGiveTheirMasks) {
    struct Case {
        const char* name;
        bool groupOnly;
        // The high half holds group bits and the low half the kind: WEAPON_HIT_MACE is 0x00040000
        // | 0x00080000 | 1. An unknown kind (CLUB) leaves the group's mask, while an unknown group
        // (SHIELD) gives 0. With groupOnly, ALL loses its low half.
        uint32_t mask;
    } cases[] = {
        {"GOLD", false, 0x00020000},
        {"WEAPON", false, 0x00040000},
        {"WEAPON_HIT", false, 0x000C0000},
        {"WEAPON_HIT_MACE", false, 0x000C0001},
        {"WEAPON_HIT_SWORD12", false, 0x000C0004},  // a kind that begins with SWORD1 is SWORD1
        {"WEAPON_HIT_CLUB", false, 0x000C0000},
        {"WEAPON_SHOT", false, 0x00140000},
        {"WEAPON_SHOT_FIRE_SHOTGUN", false, 0x00340008},
        {"WEAPON_SHOT_FIRE_SAWNOFFSHOTGUN", false, 0x00340010},
        {"WEAPON_SHOT_FIRE_HEAVYMACHINEGUN", false, 0x00340040},
        {"WEAPON_SHOT_THROW_CROSSBOW", false, 0x00540002},
        {"WEAPON_SHOT_THROW", false, 0x00540000},
        {"WEAPON_MAGIC_STAFF", false, 0x00840001},
        {"ARMOUR", false, 0x01000000},
        {"ARMOUR_HELMET", false, 0x05000000},
        {"ARMOUR_BOOTS", false, 0x01000000},
        {"RING", false, 0x10000000},
        {"MAGIC_SCROLL", false, 0x80000002},
        {"MAGIC", false, 0x80000000},
        {"MEDKIT", false, 0x20000000},
        {"MANAKIT", false, 0x40000000},
        {"ALL", false, 0xFFFFFFFF},
        {"ALL", true, 0xFFFF0000},
        {"SHIELD", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ItemTypeMaskFromName(c.name, c.groupOnly), c.mask) << c.name;
    EXPECT_EQ(ItemTypeMaskFromName(nullptr, false), 0u);
}

TEST(ItemTypes, MostSpecificBitPrefersTheKind) {
    EXPECT_EQ(ItemTypeMostSpecificBit(0x000C0004), 0x4u);
    // No kind bit is set here, so the highest group bit wins, the hit bit over the weapon bit.
    EXPECT_EQ(ItemTypeMostSpecificBit(0x000C0000), 0x80000u);
    EXPECT_EQ(ItemTypeMostSpecificBit(0x80000003), 0x2u);
    EXPECT_EQ(ItemTypeMostSpecificBit(0), 0u);
}

TEST(ItemTypes, PropertyNamesAndIndices) {
    EXPECT_STREQ(PropertyName(0), "LIFE");
    EXPECT_STREQ(PropertyName(26), "DURABILITY");
    EXPECT_STREQ(PropertyName(29), "ADD_DAMAGE_ETHER");
    EXPECT_EQ(PropertyName(30), nullptr);
    EXPECT_EQ(PropertyName(-1), nullptr);
    EXPECT_EQ(PropertyIndexFromName("ALL_ATRIBUTES"), 18);
    EXPECT_EQ(PropertyIndexFromName("life"), -1);  // exact names only
    EXPECT_EQ(PropertyIndexFromName(nullptr), -1);
}

TEST(ItemTypes, RequirementMinimumsByFirstLetter) {
    DataFolder folder;
    folder.Write("data/r.txt", "(reqMin STRENGTH 5 dexterity 6 KNOW 7 ENDURANCE 8 (nested) 9)\n");
    Parcon parcon;
    ASSERT_TRUE(parcon.Load("data\\r.txt", true));
    // "dexterity 6" comes after "STRENGTH 5" and lands in the same slot, so the later value stays.
    // The 9 follows a nested list instead of a name and changes nothing.
    ParconCursor cursor(parcon.root->operator[](1).AsList());
    ReadRequirementMinimums(cursor);
    // Only the first letter counts, upper case: "dexterity" is strength.
    EXPECT_EQ(itemRequirementMinimum[0], 6);
    EXPECT_EQ(itemRequirementMinimum[1], 0);
    EXPECT_EQ(itemRequirementMinimum[2], 7);
    EXPECT_EQ(itemRequirementMinimum[3], 8);
    for (int16_t& value : itemRequirementMinimum) value = 0;
}

TEST(FloatRange, RoundsHalvesAwayFromZeroAndFloors) {
    struct Case {
        float value;
        int32_t rounded, floored;
    } cases[] = {{2.5f, 3, 2}, {-2.5f, -3, -3}, {2.49f, 2, 2}, {-0.4f, 0, -1}, {0.0f, 0, 0}};
    for (const Case& c : cases) {
        const FloatRange range{c.value, c.value};
        EXPECT_EQ(RoundToInt(c.value), c.rounded) << c.value;
        EXPECT_EQ(range.RoundedLow(), c.rounded) << c.value;
        EXPECT_EQ(range.RoundedHigh(), c.rounded) << c.value;
        EXPECT_EQ(range.FloorLow(), c.floored) << c.value;
        EXPECT_EQ(range.FloorHigh(), c.floored) << c.value;
    }
    // The addend goes in before rounding: 1.0 + 1.5 = 2.5, which rounds to 3.
    EXPECT_EQ((FloatRange{1.0f, 4.0f}).RoundedLowPlus(1.5f), 3);
}

}  // namespace
