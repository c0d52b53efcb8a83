// The regeneration, movement and AI skills, and the keys, description lines and copies of every
// class of the hit, missile and support skills.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/shell/frame_loop.h"
#include "characters/ai/ai_controller.h"
#include "characters/companions/hero.h"
#include "foundation/text/localisation.h"
#include "foundation/text/utf8_text.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/item_prices.h"
#include "items/item_types.h"
#include "items/weapon.h"
#include "magic/skills/skill.h"
#include "magic/skills/support_skills.h"
#include "platform/path_resolver.h"
#include "support/data_folder.h"
#include "support/game_world.h"
#include "support/random_table_aside.h"
#include "support/scoped_value.h"

using game_world::WorldActor;

namespace {

// A level-1 hero with every main attribute at 10 and its growth applied.
std::unique_ptr<Hero> SupportSkillsHero() {
    // statsChanged is set before the stats are recomputed, and the level stats come last. The
    // regeneration test relies on the result: a maximum mana of 20 and a maximum belief of 25.
    auto hero = std::make_unique<Hero>();
    hero->statsChanged = 1;
    hero->RecomputeStats();
    hero->RecomputeLevelStats();
    return hero;
}

class SupportSkillsTest : public game_world::GameWorld {
protected:
    void SetUp() override {
        // The base class sets up the world first; the fixed draw and the effect file are laid on
        // top of it. Tests that need another draw call Draw again themselves.
        GameWorld::SetUp();
        Draw(0.5f);
        data.Write("data/fx/t/heal.glow", "(size 4)\n");
    }
    void TearDown() override { localStrings.Clear(); }

    // Every random draw gives the value.
    static void Draw(float value) {
        // With a single value in the table, the number of draws a call makes does not matter: each
        // one gives the same result.
        randomTable.values = {value};
        randomTable.count = 1;
        randomTable.cursor = 0;
    }
    // The skill of the definition text, unowned.
    std::unique_ptr<Skill> Load(const std::string& text, int8_t level) {
        // All tests share this one file name, so each load replaces the previous text. The skill
        // has read what it needs by the time Load returns.
        data.Write("data/skills/support_test.skill", text);
        auto skill = std::make_unique<Skill>();
        if (!skill->LoadFile("data\\skills\\support_test.skill")) return nullptr;
        // Written straight to the field, which allows level 0; SetLevel would ignore a 0.
        skill->level = level;
        return skill;
    }
    // The skill of the definition text learnt by the hero at the level, in its active slot.
    Skill* Learn(Hero& hero, const std::string& text, int8_t level) {
        // The unique_ptr keeps the skill until the hero has accepted it, so a refused skill is
        // freed on the early return. After that the hero owns it, and release gives the test a
        // pointer just to look at.
        std::unique_ptr<Skill> skill = Load(text, level);
        if (!skill || !hero.AddSkill(skill.get())) return nullptr;
        hero.ActivateSkill(skill.get());
        return skill.release();
    }

    RandomTableAside randomAside;
    DataFolder data;
};

TEST_F(SupportSkillsTest, EveryClassReadsItsKeysDescribesThemAndKeepsThemInACopy) {
    // Each key gets its own short name as its text, so the expected lines show directly which key
    // a value was printed under.
    for (const char* key : {"prob", "damage", "time", "thrust", "range", "slowMissile", "moreMagPower", "beliefIncr",
                            "manaIncr", "lessDecrStamina", "speed", "lessSpoil", "hpIncr", "enemyStop",
                            "lessLookRange", "lessReqStr", "lessReqDex", "lessReqKn"})
        localStrings.Set((std::string("skillProp.") + key).c_str(), key);
    // UTF-8 text gives a single percent sign, and a scale of 0 prints distances without a further
    // factor, so the expected lines do not depend on the session.
    ScopedValue utf8(utf8Text, 1);
    ScopedValue scale(gameSession.scaleLength, 0.0f);
    // Factors are shown as the change they make: shortFactor 0.6 prints 40%, force 1.25 prints
    // 25%. Distances are divided by 25, so 50 prints 2.0 m. In the GIFT row the zero requirement
    // gives no line and 1.9995 is rounded to 2.
    struct Case {
        const char* definition;
        const char* lines;
    } cases[] = {
        {"BRAVE_LOOK (probablityStop 0.3) (shortFactor 0.6)", "enemyStop 40%\nprob 30%"},
        {"POISON_KNOWLEDGE (probablity 0.25) (time 3) (damage 4)", "prob 25%\ndamage 4.0 / s\ntime 3.0 s"},
        {"REBUKE_HIT (probablity 0.1) (time 5)", "prob 10%\ntime 5.0 s"},
        {"PUNCTURE (probablity 0.5)", "prob 50%"},
        {"ENERGY_CONCENTRATION (force 1.25) (probability 0.2)", "moreMagPower 25%\nprob 20%"},
        {"STAMINA (decrease 0.75)", "lessDecrStamina 25%"},
        {"CAMOUFLAGE (range 0.8)", "lessLookRange 20%"},
        {"THICK_AIR (speed 0.7)", "slowMissile 30%"},
        {"IMPRISON (dist 50)", "range 2.0 m"},
        {"HEAL_FRIEND (heal 2.5) (dist 100) (fxsFirePos (file data\\fx\\t\\heal.glow))", "hpIncr 2.5 / s\nrange 4.0 m"},
        {"SHAKE (probablity 0.3) (range 75) (dist 100)", "thrust 4.0 m\nrange 3.0 m\nprob 30%"},
        {"HAPPINESS (probablity 0.2) (factor 2)", "prob 20%"},
        {"MANA_REGENERATION (recovery 1.5)", "manaIncr 1.5 / s"},
        {"SPEED (speed 1.1)", "speed 10%"},
        {"CARE_VIRTUE (spoil 0.6)", "lessSpoil 40%"},
        {"STEADFAST_FAITH (recovery 0.5)", "beliefIncr 0.5 / s"},
        {"GIFT (reqStr 3) (reqDex 0) (reqKn 1.9995)", "lessReqStr 3\nlessReqKn 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        std::unique_ptr<Skill> skill = Load(std::string("(type ") + c.definition + ")\n(other 1)\n", 1);
        ASSERT_NE(skill, nullptr);
        uint32_t mask = 0;
        uint8_t target = 0;
        // The table's traits and what the class writes into the skill while loading are two
        // separate sources, and they have to agree.
        ASSERT_TRUE(SkillLogicTraits(skill->id, &mask, &target));
        EXPECT_EQ(skill->flags, mask) << "the class writes its hook mask";
        EXPECT_EQ(skill->target, target);
        EXPECT_EQ(skill->Describe(1), c.lines);
        // A value missing from a class's copying would show up here as a different line, since the
        // copy reads no definition of its own.
        std::unique_ptr<Skill> copy(skill->Clone());
        EXPECT_EQ(copy->Describe(1), c.lines) << "the copy keeps every value";
        // A key with one number has no growth, so level 7 reads like level 1. This load also
        // leaves out the unknown key, which shows that it had no effect on the lines.
        EXPECT_EQ(Load(std::string("(type ") + c.definition + ")\n", 1)->Describe(7), c.lines) << "constant values";
    }
}

TEST_F(SupportSkillsTest, AHeroRegeneratingForOneSecondWithFixedFactors) {
    // Each skill goes into a group of its own, as a group has one active slot and all three must
    // work at the same time.
    const std::string skills[] = {"(type STEADFAST_FAITH (recovery 3))\n(group OFFENSIVE)\n",
                                  "(type MANA_REGENERATION (recovery 10))\n(group NEUTRAL)\n",
                                  "(type STAMINA (decrease 0.5))\n(group DEFENSIVE)\n"};
    // With the skills learnt, mana gains 10 x 0.002 x 20 = 0.4 and ends at 5.4. Belief gains
    // (0.005 + 0.015) x 25 = 0.5 and ends at 5.5, against 5.125 without. Stamina ends at 77
    // instead of 74.
    struct Case {
        const char* what;
        int8_t level;  // of the three skills; -1: none learnt
        float mana, belief, stamina;
    } cases[] = {
        // mana: rate x maximum 20; belief: rate x maximum 25; running costs 6 a second.
        {"no skills: no mana, belief at its own factor", -1, 5.0f, 5.0f + 0.005f * 25.0f, 80.0f - 6.0f},
        {"skills at level 0 answer neutrally", 0, 5.0f, 5.0f + 0.005f * 25.0f, 80.0f - 6.0f},
        {"learnt: each recovery adds value x factor, running costs half", 1, 5.0f + 10.0f * 0.002f * 20.0f,
         5.0f + (0.005f + 3.0f * 0.005f) * 25.0f, 80.0f - 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hero = SupportSkillsHero();
        if (c.level >= 0) {
            for (const std::string& text : skills) ASSERT_NE(Learn(*hero, text, c.level), nullptr);
        }
        // Set after learning, and for mana and belief far enough below the maximum that no gain is
        // cut off.
        hero->mana = 5.0f;
        hero->belief = 5.0f;
        hero->stamina = 80.0f;
        hero->actionState = Actor::kActionWalking | Actor::kActionRunning;
        // 20 frames of 0.05 make one second. The sums are built up in small float steps, hence the
        // tolerance in the checks below.
        for (int frame = 0; frame < 20; ++frame) hero->Regenerate(0.05f);
        EXPECT_NEAR(hero->mana, c.mana, 1e-4f);
        EXPECT_NEAR(hero->belief, c.belief, 1e-4f);
        EXPECT_NEAR(hero->stamina, c.stamina, 1e-4f);
    }
}

TEST_F(SupportSkillsTest, TheScalingHooksOfTheHerosState) {
    // The hooks are called directly on skills without an owner. Speed, wear, stamina and look
    // range multiply the value, so a drain of -6 becomes -3; the recoveries start from 0 and end
    // at their own rate.
    struct Case {
        const char* definition;
        std::function<bool(Skill*, float*)> call;
        float before, after;
    } cases[] = {
        {"SPEED (speed 1.2)", Skill::CallFactorHook, 1.0f, 1.2f},
        {"CARE_VIRTUE (spoil 0.5)", Skill::CallWearHook, 2.0f, 1.0f},
        {"STAMINA (decrease 0.5)", Skill::CallRegenerationHookB, -6.0f, -3.0f},
        {"STEADFAST_FAITH (recovery 3)", Skill::CallRegenerationHookA, 0.0f, 3.0f},
        {"MANA_REGENERATION (recovery 2)", Skill::CallRegenerationHookC, 0.0f, 2.0f},
        {"CAMOUFLAGE (range 0.5)", Skill::CallAiThinkHook, 180.0f, 90.0f},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Skill> skill = Load(std::string("(type ") + c.definition + ")", 1);
        ASSERT_NE(skill, nullptr) << c.definition;
        float value = c.before;
        EXPECT_TRUE(c.call(skill.get(), &value)) << c.definition;
        EXPECT_FLOAT_EQ(value, c.after) << c.definition;
    }
}

// The hero's own wear skill lessens what its weapon loses on a hit, once it is learnt.
TEST_F(SupportSkillsTest, CareVirtueLessensTheWearOfTheHerosWeapon) {
    // All wear settings start from their defaults, so the two set below decide the loss; the scope
    // restores the old settings at the end.
    ScopedValue wearing(itemWearParameters, ItemWearSettings{});
    itemWearParameters.weapon = 2.0f;
    itemWearParameters.weaponHit = 1.0f;
    // Both levels have the skill in its slot, so the difference in wear comes from the level
    // alone: 2 x 1 = 2 is lost at level 0, and half of that at level 1.
    for (const int8_t level : {0, 1}) {
        SCOPED_TRACE(level);
        auto hero = SupportSkillsHero();
        ASSERT_NE(Learn(*hero, "(type CARE_VIRTUE (spoil 0.5))\n(group DEFENSIVE)\n", level), nullptr);
        Item sword;
        sword.durability = {100.0f, 100.0f};
        hero->wieldedWeapon = &sword;
        hero->location = &location;  // only the location's hero wears its weapon
        location.hero = hero.get();
        hero->WearWeapon(nullptr);
        // The hero and the sword die at the end of this round while the location lives on, so the
        // links between them are cut first.
        location.hero = nullptr;
        hero->wieldedWeapon = nullptr;
        EXPECT_FLOAT_EQ(sword.durability.low, level > 0 ? 99.0f : 98.0f);
    }
}

TEST_F(SupportSkillsTest, HappinessGrowsSomeGoldPilesUpTo500) {
    // A pile grows only if the probability is greater than the draw of 0.5, so an equal 0.5
    // changes nothing. 400 x 2 = 800 is cut to 500, and a pile already at 500 does not grow past
    // it.
    struct Case {
        const char* what;
        uint32_t typeMask;
        float amount;
        const char* probability;
        float after;
    } cases[] = {
        {"400 x 2 is capped", kItemGold, 400.0f, "1", 500.0f},
        {"100 x 2", kItemGold, 100.0f, "1", 200.0f},
        {"a pile of 500 stays", kItemGold, 500.0f, "1", 500.0f},
        {"not gold", kItemWeapon, 100.0f, "1", 100.0f},
        {"the chance must be above the draw", kItemGold, 100.0f, "0.5", 100.0f},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Skill> skill =
            Load(std::string("(type HAPPINESS (probablity ") + c.probability + ") (factor 2))", 1);
        ASSERT_NE(skill, nullptr);
        EXPECT_EQ(skill->target, 0) << "anyone: the drop point matches no actor";
        Item item;
        item.typeMask = c.typeMask;
        // For gold, the low end of the value range holds the amount of the pile.
        item.valueRange.low = c.amount;
        Skill::CallDropHook(skill.get(), &item);
        EXPECT_FLOAT_EQ(item.valueRange.low, c.after) << c.what;
    }
}

TEST_F(SupportSkillsTest, HealFriendHealsNearFollowersAndShowsItOnlyWhileTheyAreHurt) {
    // Healing is per second, so one call with this frame time restores 10 x 0.5 = 5 hit points.
    ScopedValue frame(frameTime, 0.5);
    Hero hero;
    // The effect is shown on the hero's wielded weapon, so the hero needs one; it is handed over
    // with AddNaturalWeapon and not deleted here.
    auto* weapon = new Weapon;
    weapon->typeMask = kItemMagicWeapon;
    hero.AddNaturalWeapon(weapon);
    hero.wieldedWeapon = weapon;
    Skill* skill = Learn(hero, "(type HEAL_FRIEND (heal 10) (dist 100) (fxsFirePos (file data\\fx\\t\\heal.glow)))", 1);
    ASSERT_NE(skill, nullptr);
    // The limit of 100 is inclusive: a follower at exactly 100 is reached, one at 101 is not. From
    // 98 the 5 points would give 103, which is cut to 100; being at full health after the healing
    // is what keeps the effect away.
    struct Case {
        const char* what;
        float distance, hitPoints;
        bool answer;
        float after;
        size_t weaponEffects;
    } cases[] = {
        {"hurt and near: healed, the weapon glows", 60.0f, 50.0f, true, 55.0f, 1},
        {"healed up to the maximum: no effect", 60.0f, 98.0f, true, 100.0f, 0},
        {"at full health: no effect", 100.0f, 100.0f, true, 100.0f, 0},
        {"too far", 101.0f, 50.0f, false, 50.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The weapon is shared by all rows, so an effect started for the hurt follower has to go
        // before the next count.
        weapon->StopAllFx();
        Actor follower;
        follower.position = {c.distance, 0.0f, 0.0f};
        follower.maxHitPoints = 100.0f;
        follower.hitPoints = c.hitPoints;
        // The hook is called directly, without the target test, so the follower needs no
        // commander; distance and hit points decide.
        EXPECT_EQ(Skill::CallActorUpdateHook(skill, &follower), c.answer);
        EXPECT_FLOAT_EQ(follower.hitPoints, c.after);
        EXPECT_EQ(weapon->ownedFx.size() + weapon->levelFx.size(), c.weaponEffects);
    }
}

TEST_F(SupportSkillsTest, BraveLookStopsThePursuitOnlyWhenTheChanceIsAboveTheDraw) {
    // A chance of 1 is not certain: it loses to a draw of exactly 1. When the pursuit is not
    // stopped the limit is still shortened, 4 x 0.5 = 2; when it is stopped it drops to 0.25. The
    // hook answers true either way.
    struct Case {
        const char* probability;
        float draw, after;
    } cases[] = {{"1", 0.5f, 0.25f}, {"1", 1.0f, 2.0f}, {"0.2", 0.5f, 2.0f}};
    for (const Case& c : cases) {
        std::unique_ptr<Skill> skill =
            Load(std::string("(type BRAVE_LOOK (probablityStop ") + c.probability + ") (shortFactor 0.5))", 1);
        ASSERT_NE(skill, nullptr);
        Draw(c.draw);
        float limit = 4.0f;
        EXPECT_TRUE(Skill::CallAiEventHook(skill.get(), &limit));
        EXPECT_FLOAT_EQ(limit, c.after) << c.probability << " against " << c.draw;
    }
}

// An actor that starts approaching the hero asks the hero's first active pursuit skill; the skill
// is looked up without a target test, so any approacher's time limit is shortened.
TEST_F(SupportSkillsTest, AnApproachOnTheHeroAsksItsPursuitSkill) {
    auto hero = SupportSkillsHero();
    hero->SetSide(kSideHero);
    // A stop chance of 0 can never be above the draw, so what remains is the shortening.
    ASSERT_NE(Learn(*hero, "(type BRAVE_LOOK (probablityStop 0) (shortFactor 0.5))\n(group OFFENSIVE)\n", 1), nullptr);
    for (const uint32_t side : {kSideBoss, kSideHero}) {
        SCOPED_TRACE(side);
        WorldActor* chaser = Add("chaser", {60.0f, 0.0f, 0.0f}, side);
        AiController ai;
        ai.actor = chaser;
        // With the draw at 0.5 this leave time gives a limit of 4 before the skill is asked, and
        // the skill halves it to 2.
        ai.leaveTime = 4.0f;
        Draw(0.5f);
        ai.OnApproachStarted(hero.get());
        EXPECT_FLOAT_EQ(ai.chaseLimit, 2.0f) << "the drawn limit of 4 halved";
    }
}

TEST_F(SupportSkillsTest, ImprisonHoldsEnemiesWithinItsDistance) {
    Hero hero;
    Skill* skill = Learn(hero, "(type IMPRISON (dist 60))", 1);
    ASSERT_NE(skill, nullptr);
    Actor enemy;
    // Values on both sides of the limit: exactly 60 still holds the enemy. Its position is all
    // that is set, so distance alone decides.
    for (float x : {59.0f, 60.0f, 61.0f}) {
        enemy.position = {x, 0.0f, 0.0f};
        EXPECT_EQ(Skill::CallHoldHook(skill, &enemy, 2), x <= 60.0f) << x;
    }
}

TEST_F(SupportSkillsTest, CamouflageShortensTheEnemiesSearchUnlessTargetedFarAhead) {
    auto* hero = new Hero;
    hero->position = {150.0f, 0.0f, 0.0f};
    hero->SetSide(kSideHero);
    location.dynamicObjects->Add(hero, true);
    location.hero = hero;
    // Learnt at level 0 first, to show that without the skill's effect the hero at 150 is found
    // within the radius of 180.
    Skill* skill = Learn(*hero, "(type CAMOUFLAGE (range 0.5))", 0);
    ASSERT_NE(skill, nullptr);
    WorldActor* seeker = Add("seeker", {0.0f, 0.0f, 0.0f}, kSideEnemy0);
    AiController ai;
    ai.actor = seeker;
    // The seeker must count the hero's side as hostile, or it would find nobody whatever the
    // range.
    ai.enemySides = kSideHero;
    ai.hearRadius = 180.0f;
    seeker->aiController = &ai;
    EXPECT_EQ(ai.FindEnemy(false), hero) << "a skill at level 0 changes nothing";

    // From here on the radius is 180 x 0.5 = 90, which no longer reaches the hero at 150.
    skill->level = 1;
    EXPECT_EQ(ai.FindEnemy(false), nullptr) << "seen from 90 only";
    // The exception compares lastAttackedTime with the current time: 107 is 7 seconds ahead of 100
    // and restores the full range, while 105 is 5 ahead and does not.
    ScopedValue now(gameTime, 100.0);
    hero->lastAttackedTime = 107.0f;
    EXPECT_EQ(ai.FindEnemy(false), hero) << "a last-targeted time more than 6 s ahead";
    hero->lastAttackedTime = 105.0f;
    EXPECT_EQ(ai.FindEnemy(false), nullptr);
    // The controller lives on this test's stack while the seeker belongs to the world, so the
    // pointer must not stay behind.
    seeker->aiController = nullptr;
    location.hero = nullptr;
}

TEST_F(SupportSkillsTest, GiftReducesRequirementsFromItsLevelOn) {
    Hero hero;
    Skill* gift = Learn(hero, "(type GIFT (reqStr 2 2) (reqDex 1.5) (reqKn 1))", 0);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(hero.activeSkills[kSkillGroupOffensive], nullptr) << "passive: in no slot";
    // The values differ from zero, so a hook that merely cleared or overwrote the record at level
    // 0 would be noticed.
    int16_t record[4] = {9, 9, 9, 9};
    Skill::CallHeroFieldHook(gift, record);
    EXPECT_EQ(record[0], 9) << "level 0 leaves the record alone";
    // Goes through SetLevel rather than the field, because that is what tells the logic of the
    // change; the hero's bonuses are read below without any further call.
    gift->SetLevel(2);
    // The pair 2 2 starts at 2 and grows by 2 a level, so level 2 gives 4.
    EXPECT_EQ(hero.requirementBonuses[0], 4) << "the new level applies at once";
    // The bonus is a whole number and the fraction is cut off, so 1.5 counts as 1.
    EXPECT_EQ(hero.requirementBonuses[1], 1);
    EXPECT_EQ(hero.requirementBonuses[2], 1);
    EXPECT_EQ(hero.requirementBonuses[3], 0) << "the spare field";
}

TEST_F(SupportSkillsTest, TheDemoDefinitionsOfEachClassLoadWithTheirTextsAndLines) {
    // The test switches the global data root to the real data folder, so the old root is kept to
    // be put back at the end.
    const std::string previous = DataRoot();
    SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
    // Paths already looked up belong to the old root; the cache is emptied after each switch so
    // that files are searched for again.
    ClearPathCache();
    localStrings.Clear();
    // The texts come from the same real data, and they must be loaded before the skills, which
    // fetch their names and descriptions while loading.
    localStrings.LoadAll();
    const struct {
        const char* file;
        const char* type;
        size_t lines;
    } cases[] = {
        {"poison_knowledge", "POISON_KNOWLEDGE", 3}, {"rebuke_hit", "REBUKE_HIT", 2},
        {"shake", "SHAKE", 3},                       {"puncture", "PUNCTURE", 1},
        {"thick_air", "THICK_AIR", 1},               {"energy_concentration", "ENERGY_CONCENTRATION", 2},
        {"steadfast_faith", "STEADFAST_FAITH", 1},   {"mana_regeneration", "MANA_REGENERATION", 1},
        {"stamina", "STAMINA", 1},                   {"speed", "SPEED", 1},
        {"care_virtue", "CARE_VIRTUE", 1},           {"happiness", "HAPPINESS", 1},
        {"heal_friend", "HEAL_FRIEND", 2},           {"brave_look", "BRAVE_LOOK", 2},
        {"camouflage", "CAMOUFLAGE", 1},             {"imprison", "IMPRISON", 1},
        {"gift", "GIFT", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Skill skill;
        ASSERT_TRUE(skill.LoadFile((std::string("data\\skills\\") + c.file + ".skill").c_str()));
        EXPECT_EQ(skill.id, SkillIdFromName(c.type));
        EXPECT_FALSE(skill.name.empty());
        EXPECT_NE(skill.description, nullptr);
        for (int32_t level = 1; level <= 3; ++level) {
            const std::string text = skill.Describe(level);
            // Lines are separated by a line break with none after the last, so the count is one
            // more than the number of breaks.
            EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1, c.lines) << text;
            // At least one printed value has to change between neighbouring levels, up to the step
            // from 3 to 4. A definition with constant values, or growth too small for the printed
            // decimals, fails here.
            EXPECT_NE(text, skill.Describe(level + 1)) << "the values grow with the level";
        }
    }
    SetDataRoot(previous);
    ClearPathCache();
}

}  // namespace
