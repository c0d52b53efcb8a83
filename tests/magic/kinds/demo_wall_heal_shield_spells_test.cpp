// The demo fire wall, healing and mana shield load as their kinds with the values the demo relies on.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "magic/kinds/healing_magic.h"
#include "magic/kinds/mana_shield_magic.h"
#include "magic/spells/spell.h"
#include "magic/kinds/wall_magic.h"
#include "platform/path_resolver.h"

namespace {

// Gives each test a switched data root with an empty path cache, and restores both conditions
// afterwards. The tests load one spell each, cast its effect to the expected kind and check fields
// on both the spell and the effect. Values a designer may tune are mostly held to a sign or an
// order, while kinds, flags and effect counts must match exactly.
class DemoWallHealShieldSpells : public testing::Test {
protected:
    void SetUp() override {
        // Must be read before SetDataRoot below, or TearDown would restore the test root instead
        // of the earlier one.
        previous = DataRoot();
        SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
        ClearPathCache();
    }
    void TearDown() override {
        SetDataRoot(previous);
        ClearPathCache();
    }
    std::string previous;
};

TEST_F(DemoWallHealShieldSpells, TheFireWallIsAPointSpellWithSparks) {
    std::unique_ptr<Spell> spell(Spell::CreateFromFile("data\\magic\\spell_firewall.spell"));
    ASSERT_NE(spell, nullptr);
    auto* wall = dynamic_cast<WallMagic*>(spell->effect.get());
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetPathPoint);
    EXPECT_EQ(spell->school, kSchoolFire);
    // This is the wall's own effect member, distinct from the spell's effect pointer that was cast
    // to reach the wall.
    EXPECT_NE(wall->effect, nullptr) << "the flame piece";
    EXPECT_EQ(wall->shotGenerator, 1);
    EXPECT_EQ(wall->shotFxs.size(), 1u);
    // Spacing, damage per second and time need only be positive, so new values in the data do not
    // break the test while a zero does.
    EXPECT_GT(wall->spacing, 0.0f);
    EXPECT_GT(wall->GetParameter(kParamDamagePerSecond, 1), 0.0f);
    EXPECT_GT(wall->GetParameter(kParamTime, 1), 0.0f);
}

TEST_F(DemoWallHealShieldSpells, TheHealingHealsTheCasterWithoutATarget) {
    std::unique_ptr<Spell> spell(Spell::CreateFromFile("data\\magic\\spell_heal.spell"));
    ASSERT_NE(spell, nullptr);
    auto* healing = dynamic_cast<HealingMagic*>(spell->effect.get());
    ASSERT_NE(healing, nullptr);
    EXPECT_EQ(healing->helper, 0);
    EXPECT_EQ(spell->targetKind, 0) << "the target is not used";
    EXPECT_EQ(spell->effectLists[kFxObject].size(), 3u) << "the glint, the column and the motes on the healed";
}

TEST_F(DemoWallHealShieldSpells, TheManaShieldGlowsAndStrikesBackAndSlows) {
    std::unique_ptr<Spell> spell(Spell::CreateFromFile("data\\magic\\spell_manashield.spell"));
    ASSERT_NE(spell, nullptr);
    auto* shield = dynamic_cast<ManaShieldMagic*>(spell->effect.get());
    ASSERT_NE(shield, nullptr);
    // Equality with the three joined flags also rules out any further part being set.
    EXPECT_EQ(shield->parts, ManaShieldMagic::kPartDamage | ManaShieldMagic::kPartMotion | ManaShieldMagic::kPartEffects);
    EXPECT_EQ(shield->fxManaShield.size(), 2u) << "the glow and the ward";
    // Together with the next check this orders the costs as level 1 above level 10 above zero, so
    // the shield gets cheaper by level 10 but is not yet free.
    EXPECT_GT(shield->consumption.ValueAt(1), shield->consumption.ValueAt(10)) << "cheaper at higher levels";
    EXPECT_GT(shield->consumption.ValueAt(10), 0.0f);
}

}  // namespace
