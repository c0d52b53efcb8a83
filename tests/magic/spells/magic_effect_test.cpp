/*
 * Checks the factory that turns a kind word into a magic effect. For each word an effect is made,
 * linked to a fresh spell and told to read its keys, which writes the kind's defaults for target
 * and repeat into that spell. A clone then goes through the same steps with a second spell.
 */
#include <gtest/gtest.h>

#include <memory>

#include "magic/spells/magic_effect.h"
#include "magic/spells/spell.h"

namespace {

TEST(MagicEffectTest, TheFactoryKnowsTheKindWordsAndTheirTargets) {
    struct Case {
        const char* word;
        uint8_t targetKind;  // 0: the spell's own stays
        uint8_t repeat;
    } cases[] = {
        {"MISSILE", kTargetEnemyOrPoint, 1}, {"WALL", kTargetPathPoint, 0},     {"HEALING", 0, 0},
        {"STONE", kTargetEnemy, 0},          {"FLASH", 0, 0},                  {"ICEFLASH", 0, 0},
        {"POSSESSION", kTargetEnemy, 0},     {"MANA_SHIELD", 0, 0},            {"RESURRECT_OTHER", 0, 0},
        {"DEMON", kTargetEnemyOrPoint, 0},   {"THUNDER", kTargetEnemyOrPoint, 1}, {"DUMMY", kTargetEnemyOrPoint, 0},
        {"CALL", kTargetPathPoint, 0},       {"GROUND_MISSILE", kTargetPath, 1}, {"TELEPORT", kTargetPath, 1},
        {"HOLOGRAM", kTargetPathPoint, 0},   {"DAM_FLASH", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::unique_ptr<MagicEffect> effect = CreateMagicEffect(c.word);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->spell, nullptr);
        EXPECT_EQ(effect->actionFlags, 0);

        Spell spell;
        effect->spell = &spell;
        effect->actionFlags = kActionPoison;
        // An empty cursor offers no keys, so whatever changes in the spell comes from the kind
        // alone.
        ParconCursor nothing;
        effect->ReadKeys(nothing);
        EXPECT_EQ(spell.targetKind, c.targetKind);
        EXPECT_EQ(spell.repeatFlag, c.repeat);

        // A clone is of the same kind and keeps the flags, but not the spell.
        std::unique_ptr<MagicEffect> copy = effect->Clone();
        EXPECT_EQ(copy->actionFlags, kActionPoison);
        EXPECT_EQ(copy->spell, nullptr);
        // Reading into a second spell shows that the clone writes through its own link and still
        // sets the target of its kind.
        Spell other;
        copy->spell = &other;
        copy->ReadKeys(nothing);
        EXPECT_EQ(other.targetKind, c.targetKind);
    }
    // Words are matched with their case: "MISSILE" makes an effect, "missile" does not.
    for (const char* unknown : {"missile", "FIREBALL", "", "SPELL"}) EXPECT_EQ(CreateMagicEffect(unknown), nullptr);
}

}  // namespace
