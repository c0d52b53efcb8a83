/*
 * Checks the mapping between side names, bit masks and two text forms by running literal values
 * through the lookup functions. Side bits sit above the lower sixteen bits of a mask, which hold
 * class bits, so one 32-bit word carries both. The last test applies the same masks to a
 * DynamicObject, where a new side must leave the class bits alone.
 */
#include "characters/objects/object_side.h"

#include <gtest/gtest.h>

#include "characters/objects/dynamic_object.h"

namespace {

TEST(ObjectSide, NamesGiveTheirMasks) {
    struct Case {
        const char* name;
        uint32_t mask;
    };
    // Each enemy number takes two neighbouring bits, the plain side and then its commander. ENEMY1
    // is 0x00100000 shifted left by 2, or 0x00400000, and its commander is the next bit,
    // 0x00800000.
    const Case cases[] = {
        {"ENEMY", 0x0FF00000},  {"<ENEMY>", 0x0FF00000},          {"ENEMY1", 0x00400000},
        {"ENEMY1_COMMANDER", 0x00800000}, {"ENEMY0", 0x00100000}, {"ENEMY2_COMMANDER", 0x02000000},
        {"GOOD", 0x400C0000},   {"<GOOD>", 0x400C0000},           {"NPC", 0x00010000},
        {"INVISIBLE", 0x00020000}, {"PRIVATE_HELPER", 0x40000000}, {"SUPER_BOSS", 0x08000000},
        {"DEMON", 0x20000000},
        // Wrong rest after the enemy number, no number, lower case, unknown names.
        {"ENEMY1_BOSS", 0},     {"ENEMYBOSS", 0},                 {"ENEMY3", 0},
        {"ENEMY1X", 0},         {"enemy0", 0},                    {"Hero", 0},
        {"", 0},                {"ENEMY0_COMMANDERS", 0},
    };
    for (const Case& k : cases) EXPECT_EQ(ObjectSideFromName(k.name), k.mask) << k.name;
    EXPECT_EQ(ObjectSideFromName(nullptr), 0u);
}

TEST(ObjectSide, TheTableHoldsGroupsBeforeMembers) {
    EXPECT_EQ(ObjectSideByIndex(0), 0x00010000u);
    EXPECT_EQ(ObjectSideByIndex(2), 0x400C0000u);
    EXPECT_EQ(ObjectSideByIndex(6), 0x0FF00000u);
    EXPECT_EQ(ObjectSideByIndex(16), 0x20000000u);
    EXPECT_EQ(ObjectSideByIndex(-1), 0u);
    EXPECT_EQ(ObjectSideByIndex(17), 0u);
    uint32_t all = 0;
    for (int i = 0; i < kObjectSideCount; ++i) all |= ObjectSideByIndex(i);
    EXPECT_EQ(all, 0x7FFF0000u) << "bit 0x80000000 is never used";
}

TEST(ObjectSide, MasksAreWrittenInTheFixedOrder) {
    struct Case {
        uint32_t mask;
        const char* text;
    };
    const Case cases[] = {
        {0x0000FFFF, ""},  // class bits only
        {0x00010000, "NPC"},
        {0x00010000 | 0x400C0000, "NPC <GOOD>"},
        {0x00040000 | 0x0FF00000, "HERO <ENEMY>"},
        {0x00040000 | 0x40000000, "HERO PRIVATE_HELPER"},
        {0x10000000 | 0x20000000 | 0x00020000, "CHEST DEMON INVISIBLE"},
        {0x00100000 | 0x08000000, "ENEMY0 SUPER_BOSS"},
        {0x7FFF0000, "NPC <GOOD> <ENEMY> CHEST DEMON INVISIBLE"},
        {0x80000000, ""},
    };
    // A group is named only when all its bits are set. HERO with PRIVATE_HELPER lacks 0x00080000
    // of 0x400C0000, so the two are listed singly, while 0x7FFF0000 prints <GOOD> and no HERO.
    for (const Case& k : cases) EXPECT_EQ(ObjectSideToText(k.mask), k.text) << std::hex << k.mask;
}

TEST(ObjectSide, TheParameterWriterWritesAWholeGroupAsOneEntry) {
    EXPECT_EQ(ObjectSideParameterText(0x400C0000), "'<GOOD>");
    EXPECT_EQ(ObjectSideParameterText(0x00010000 | 0x00040000 | 0x00400000), "'NPC 'HERO 'ENEMY1");
    EXPECT_EQ(ObjectSideParameterText(0x0FF00000 | 0x00020000), "'INVISIBLE '<ENEMY>");
    EXPECT_EQ(ObjectSideParameterText(0), "");
}

TEST(ObjectSide, SettingASideKeepsTheClassBits) {
    DynamicObject object;
    object.kindMask = 0x38 | kSideHero;
    object.SetSide(ObjectSideFromName("ENEMY0"));
    // The new side replaces the hero bit instead of joining it.
    EXPECT_EQ(object.kindMask, 0x38u | 0x00100000u);
    EXPECT_EQ(object.GetSide(), 0x00100000u);
    // One shared bit is enough for a match, so ENEMY0 answers to the whole enemy group.
    EXPECT_EQ(object.HasSide(kSideEnemyGroup), &object);
    EXPECT_EQ(object.HasSide(kKindActorBit), &object) << "class bits are tested the same way";
    EXPECT_EQ(object.HasSide(kSideGoodGroup), nullptr);
    EXPECT_EQ(object.HasSide(0), nullptr);
}

}  // namespace
