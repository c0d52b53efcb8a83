// The helper: its definition keys, level stats from its factors and its master's level, its own
// level-up message, experience for the damage it deals, and its save chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "characters/destructible_fixture.h"
#include "characters/companions/helper.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/text/localisation.h"
#include "world/location/location.h"

namespace {

// The fixture turns definition text into keys read by a helper, and the tests then call the
// helper's methods directly. Fields that a method depends on are set by hand first, so each
// expected number can be worked out from the lines above it.
class HelperClassTest : public destructible_test::Fixture {
protected:
    // A text that does not parse ends only this method, because ASSERT_NE returns from the
    // function it stands in. The calling test carries on with a helper that has read nothing, so
    // its later failures follow from this one.
    void ReadHelperKey(Helper& helper, const std::string& text) {
        ParconList* list = Parse(text);
        ASSERT_NE(list, nullptr) << text;
        ParconCursor cursor(list);
        EXPECT_TRUE(helper.ReadDefinition(cursor)) << text;
    }
};

TEST_F(HelperClassTest, DefinitionKeysAndTheCopy) {
    // Any id above 0 in these cases reads back as 1 and any other as 0: 5 gives 1 and -3 gives 0.
    struct Case {
        const char* text;
        int32_t slot;
    } const cases[] = {{"(helperId 5)", 1}, {"(helperId -3)", 0}, {"(helperId 1)", 1}, {"(helperId 0)", 0}};
    for (const Case& c : cases) {
        Helper helper;
        ReadHelperKey(helper, c.text);
        EXPECT_EQ(helper.HelperId(), c.slot) << c.text;
    }

    Helper helper;
    // 0x50 is 0x10 and 0x40 together. Comparing the masked value with 0x50 demands both bits,
    // where a test for non-zero would pass with only one of them.
    EXPECT_EQ(helper.kindMask & 0x50u, 0x50u) << "the actor's and the helper's class bits";
    EXPECT_EQ(AsHelper(&helper), &helper);
    Actor plain;
    EXPECT_EQ(AsHelper(&plain), nullptr);
    // The keys go one by one into the same helper, so reading a key must leave the values of the
    // earlier ones standing.
    for (const char* key : {"(hp 20)", "(damage 3)", "(hpEnFactor 12)", "(hpLevFactor 4)", "(fight 30)",
                            "(fightPowFactor 1.5)", "(fightEnFactor 2.5)", "(damPowFactor 0.5)", "(helperId 1)"})
        ReadHelperKey(helper, key);
    // The single key "hp" fills four fields, so a helper has its full life before any level stats
    // are computed. The key "damage" reaches the damage bonus in the same way.
    EXPECT_FLOAT_EQ(helper.hp, 20.0f);
    EXPECT_FLOAT_EQ(helper.baseMaxHitPoints, 20.0f);
    EXPECT_FLOAT_EQ(helper.maxHitPoints, 20.0f);
    EXPECT_FLOAT_EQ(helper.hitPoints, 20.0f);
    EXPECT_FLOAT_EQ(helper.damageBonus, 3.0f);

    // Set before the copy is made, so that a 0 in the clone shows the flag being left out and not
    // merely a value that was never set.
    helper.helperUsed = 1;
    std::unique_ptr<GameObject> copy(helper.Clone());
    auto* clone = AsHelper(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->helperId, 1);
    // Both lists must keep the same order of fields. The values all differ, so two factors swapped
    // in the copy would show.
    EXPECT_EQ((std::vector<float>{clone->fight, clone->hp, clone->damage, clone->fightPowFactor, clone->fightEnFactor,
                                  clone->damPowFactor, clone->hpEnFactor, clone->hpLevFactor}),
              (std::vector<float>{30.0f, 20.0f, 3.0f, 1.5f, 2.5f, 0.5f, 12.0f, 4.0f}));
    EXPECT_EQ(clone->helperUsed, 0) << "the call through the HUD is the original's";
}

TEST_F(HelperClassTest, LevelStatsFollowTheFactorsAndTheMastersLevel) {
    Helper helper;
    helper.attributes[kStrength] = 8;
    helper.attributes[kVitality] = 10;
    helper.hpEnFactor = 15.0f;
    helper.hpLevFactor = 5.0f;
    helper.hp = 20.0f;
    helper.damage = 2.0f;
    // 10 vitality x 15 + the base of 20 = 170. The factor of 5 per level is set but adds nothing
    // while the master is null.
    helper.RecomputeLevelStats();
    EXPECT_FLOAT_EQ(helper.baseMaxHitPoints, 170.0f) << "no master: no level term";

    Actor master;
    // Level 4 is three levels above the first, so the level term is 3 x 5 = 15 and the maximum
    // rises from 170 to 185. The helper's own level plays no part in the sum.
    master.level = 4;
    helper.master = &master;
    helper.RecomputeLevelStats();
    EXPECT_FLOAT_EQ(helper.baseMaxHitPoints, 10 * 15.0f + 20.0f + 3 * 5.0f);
    EXPECT_FLOAT_EQ(helper.maxHitPoints, 185.0f);
    // The test sets neither the fight base nor the factors for fighting and damage, so these sums
    // rest on a new helper's own values: 8 x 1 + 2 = 10, 8 x 2 + 50 = 66 and 10 x 2 + 50 = 70.
    EXPECT_FLOAT_EQ(helper.damageBonus, 8 * 1.0f + 2.0f);
    EXPECT_FLOAT_EQ(helper.fightOff, 8 * 2.0f + 50.0f);
    EXPECT_FLOAT_EQ(helper.fightDef, 10 * 2.0f + 50.0f);
    // The master is declared after the helper and so is destroyed before it; clearing the link
    // keeps the helper from pointing at a dead object.
    helper.master = nullptr;
}

TEST_F(HelperClassTest, LevelUpFillsUpAndSpeaksOnlyForTheHerosHelper) {
    localStrings.Set("msg.guardian.newLevel", "The guardian grows stronger");
    auto* hero = new Actor;
    auto* helper = new Helper;
    // The definition name is the middle part of the message key, so "guardian" leads to
    // "msg.guardian.newLevel".
    helper->definitionName = "guardian";
    location.dynamicObjects->Add(hero, true);
    location.dynamicObjects->Add(helper, true);
    helper->maxHitPoints = 90.0f;
    helper->hitPoints = 10.0f;
    helper->maxMana = 40.0f;
    helper->mana = 5.0f;
    helper->belief = 3.0f;
    helper->master = hero;

    helper->OnLevelUp(2);
    EXPECT_EQ(helper->freePoints, 2) << "one point per level";
    EXPECT_FLOAT_EQ(helper->hitPoints, 90.0f);
    EXPECT_FLOAT_EQ(helper->mana, 40.0f);
    EXPECT_FLOAT_EQ(helper->belief, 3.0f) << "belief is not touched";
    EXPECT_FALSE(location.IsTextShowing("msg.guardian.newLevel")) << "its master is not the location's hero";

    // Nothing but the location's hero changes between the two level-ups, so the message can only
    // depend on the master being that hero.
    location.SetHero(hero);
    helper->OnLevelUp(1);
    EXPECT_TRUE(location.IsTextShowing("msg.guardian.newLevel"));
    helper->master = nullptr;
}

TEST_F(HelperClassTest, DamageExperienceComesOnlyFromATargetsFirstLife) {
    struct Case {
        const char* what;
        uint8_t deathCount;
        bool dead;
        int32_t gained;
    } const cases[] = {
        {"alive, never died", 0, false, 5},
        {"killed by this hit", 1, true, 5},
        {"risen after a death", 1, false, 0},
        {"killed a second time", 2, true, 0},
    };
    // The damage of 30 is a tenth of 300 hit points, which earns a tenth of the target's 50
    // points: 5. A count of 1 pays only while the target is dead, for then the hit belongs to the
    // life that has just ended.
    for (const Case& c : cases) {
        Helper helper;
        Actor target;
        target.maxHitPoints = 300.0f;
        target.points = 50;
        target.deathCount = c.deathCount;
        if (c.dead) target.actionState = Actor::kActionDead;
        const int32_t before = helper.experience;
        helper.OnDamageDealt(30.0f, &target, 0);
        EXPECT_EQ(helper.experience - before, c.gained) << c.what;
    }

    Helper helper;
    Actor empty;
    // The share is damage divided by the maximum, so 0 would be the divisor. The 50 points stay in
    // place to show that the missing hit points alone stop the gain.
    empty.maxHitPoints = 0.0f;
    empty.points = 50;
    const int32_t before = helper.experience;
    helper.OnDamageDealt(30.0f, &empty, 0);
    EXPECT_EQ(helper.experience, before) << "a target without hit points has no share to pay";
}

TEST_F(HelperClassTest, TheUsedFlagIsSavedOnlyWhenSet) {
    Helper helper;
    helper.SetDefinitionPath("data\\actors\\guardian.helper");
    const std::vector<std::string> plainTags = destructible_test::Tags(destructible_test::Save(helper).get());
    EXPECT_EQ(std::count(plainTags.begin(), plainTags.end(), "used"), 0);

    helper.helperUsed = 1;
    helper.experience = 0;
    ChunkTree saved = destructible_test::Save(helper);
    // The flag's chunk follows those of the state the helper shares with other objects, so it must
    // be the last tag.
    EXPECT_EQ(destructible_test::Tags(saved.get()).back(), "used");
    Helper loaded;
    // A level that cannot be right for 0 experience, so that the check after AfterLoad proves it
    // was worked out again and not left alone.
    loaded.level = 6;
    ChunkReader reader(saved.get());
    reader.Next();
    loaded.LoadState(reader);
    EXPECT_EQ(loaded.helperUsed, 1);
    loaded.AfterLoad();
    EXPECT_EQ(loaded.level, 1) << "the level follows the experience";
}

}  // namespace
