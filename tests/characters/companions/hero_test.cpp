// The hero: level growth, ten seconds of regeneration, level-up and kills, weapon bonuses and
// requirements, its skills and its save chunks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/destructible_fixture.h"
#include "characters/companions/hero.h"
#include "characters/ai/level_scaling.h"
#include "characters/objects/object_side.h"
#include "foundation/formats/chunk_reader.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/item_types.h"
#include "items/weapon.h"
#include "magic/skills/skill.h"
#include "sound/manual_sound.h"
#include "sound/wav_test_util.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace {

using destructible_test::Tags;
using Strings = std::vector<std::string>;

// The skill belongs to the caller until AddSkill accepts it. When AddSkill returns false the
// caller still has to delete it.
Skill* MakeSkill(int32_t id, int8_t level = 0) {
    auto* skill = new Skill;
    skill->id = id;
    skill->level = level;
    return skill;
}

class HeroTest : public destructible_test::Fixture {
protected:
    // Reads one definition list into the hero.
    void ReadKey(Hero& hero, const std::string& text) {
        ParconList* list = Parse(text);
        ASSERT_NE(list, nullptr) << text;
        ParconCursor cursor(list);
        // The key must be accepted even when its content is of no use: the weapon bonus test
        // passes an unknown weapon kind through here and still expects true.
        EXPECT_TRUE(hero.ReadDefinition(cursor)) << text;
    }
};

// A level-1 hero with every main attribute at 10 and its growth applied.
std::unique_ptr<Hero> FreshHero() {
    // The flag is raised first because it marks the stats as out of date. The level stats come
    // second, since they are built from the attributes that RecomputeStats sums up.
    auto hero = std::make_unique<Hero>();
    hero->statsChanged = 1;
    hero->RecomputeStats();
    hero->RecomputeLevelStats();
    return hero;
}

TEST_F(HeroTest, LevelGrowthFollowsTheDefinitionTriples) {
    auto hero = FreshHero();
    EXPECT_EQ(hero->kindMask & 0x30u, 0x30u) << "the actor's and the hero's class bits";
    EXPECT_FLOAT_EQ(hero->baseMaxHitPoints, 20.0f);
    EXPECT_FLOAT_EQ(hero->maxHitPoints, 20.0f);
    EXPECT_FLOAT_EQ(hero->maxStamina, 110.0f);
    EXPECT_FLOAT_EQ(hero->stamina, 110.0f) << "a full reserve follows its maximum";
    EXPECT_FLOAT_EQ(hero->maxMana, 20.0f);
    // With 10 in every main attribute the defence is -10 x 0.25 + 50 = 47.5, the spell value 10 x
    // 0.6 + 50 = 56 and the damage bonus 10 x 0.05 = 0.5.
    EXPECT_FLOAT_EQ(hero->fightDef, (10.0f - 20.0f) * 0.25f + 50.0f);
    EXPECT_FLOAT_EQ(hero->fightSpell, 10.0f * 0.6f + 50.0f);
    EXPECT_FLOAT_EQ(hero->damageBonus, 0.5f) << "STRENGTH x 0.05 without a shot weapon";

    // A triple holds the gain per level above the first, the gain per attribute point and the
    // base, in that order. With "3 4 7" at level 3 and an attribute of 10 this makes 2 x 3 + 10 x
    // 4 + 7 = 53.
    for (const char* key : {"(hpPlus 3 4 7)", "(staminaPlus 2 1 (x))", "(fight 60)"}) ReadKey(*hero, key);
    hero->level = 3;
    // 50 of 110 is a partial reserve. The new maximum is only 14, so the reserve is cut to 14; a
    // full one would have moved along with the maximum.
    hero->stamina = 50.0f;
    hero->RecomputeLevelStats();
    EXPECT_FLOAT_EQ(hero->baseMaxHitPoints, 2 * 3.0f + 7.0f + 10 * 4.0f);
    EXPECT_FLOAT_EQ(hero->maxStamina, 2 * 2.0f + 0.0f + 10 * 1.0f) << "a sub-list in the base's place sets 0";
    EXPECT_FLOAT_EQ(hero->stamina, 14.0f) << "a partial reserve is only cut down";
    EXPECT_FLOAT_EQ(hero->fightDef, -2.5f + 60.0f);
}

TEST_F(HeroTest, TenSecondsOfRegeneration) {
    struct Case {
        const char* what;
        int16_t manaRecovery;
        uint32_t action;
        uint8_t exhausted;
        float stamina;
        float mana, staminaAfter;  // expected after ten seconds
    };
    // Stamina comes back at a tenth of its maximum per second, 11 of 110. Idle, 55 would pass 110
    // and stops there; walking gives 0.3 x 11 x 10 = 33, so 55 becomes 88. Running takes 6 x 10 =
    // 60 from 80, and the exhausted walker's 11 ends at 0 instead of going negative.
    const Case cases[] = {
        {"idle, no mana recovery: mana stays", 0, Actor::kActionIdle, 0, 55.0f, 10.0f, 110.0f},
        {"MANA_RECOVERY 5 gives 0.01 of the maximum per second", 5, Actor::kActionIdle, 0, 55.0f, 12.0f, 110.0f},
        {"walking regains stamina at 0.3 of the rate", 0, Actor::kActionWalking, 0, 55.0f, 10.0f, 88.0f},
        {"running costs 6 per second", 0, Actor::kActionWalking | Actor::kActionRunning, 0, 80.0f, 10.0f, 20.0f},
        {"walking while exhausted costs the same, down to 0", 0, Actor::kActionWalking, 1, 11.0f, 10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hero = FreshHero();
        // Written straight into the sums once they have been computed, so no item or bonus is
        // needed. A value of 5 restores 0.01 x 20 = 0.2 mana a second, which takes 10 to 12.
        hero->attributeSums[kAttrManaRecovery] = c.manaRecovery;
        hero->hitPoints = 10.0f;
        hero->mana = 10.0f;
        hero->belief = 10.0f;
        hero->stamina = c.stamina;
        hero->exhausted = c.exhausted;
        hero->actionState = c.action;
        // 160 frames of 0.0625 make exactly ten seconds. The step is a power of two, so the frame
        // time itself adds no rounding error.
        for (int frame = 0; frame < 160; ++frame) hero->Regenerate(0.0625f);
        // The gain is 0.004 of the 20 hit points per second, 0.8 in all. Belief gains 0.005 of its
        // maximum of 25 per second, 1.25 in all. Both hold in every row, whatever the hero is
        // doing.
        EXPECT_NEAR(hero->hitPoints, 10.0f + 0.004f * 20.0f * 10.0f, 1e-3f) << "hit points always regenerate";
        EXPECT_NEAR(hero->mana, c.mana, 1e-3f);
        EXPECT_NEAR(hero->belief, 10.0f + 0.005f * 25.0f * 10.0f, 1e-3f) << "belief always regenerates";
        EXPECT_NEAR(hero->stamina, c.staminaAfter, 1e-3f);
    }
}

// Regaining life is no hit: a low-life floor above the hero's life waits for a hit, and a playing
// hit-point alert plays on when the life rises past a quarter.
TEST_F(HeroTest, RegenerationIsNoHit) {
    folder.Write("data/sounds/hp.wav", MakeWav(WavFields().Data(Ramp16(20000, 0, 1))));
    ManualSound sound;
    ASSERT_TRUE(sound.Create(8));
    gameSession.hpAlert = "hp.wav";
    auto hero = FreshHero();  // 20 hit points at most, 0.08 regained a second
    hero->location = &location;
    location.hero = hero.get();
    // Half of 20 puts the floor at 10, well above the hero's life during the whole test. A hit at
    // this life would use the floor up and raise event 7.
    hero->lowLifeFraction = 0.5f;
    hero->lowLifeEvent = 7;
    // Just under a quarter of 20, which is 5. Two seconds at 0.08 add 0.16, so the life ends at
    // 5.06, past the quarter where the alert could be stopped.
    hero->hitPoints = 4.9f;
    gameSession.PlayHpAlert();
    // The id is kept so that the later comparison also catches an alert that was stopped and
    // started again under a new id.
    const int32_t alert = gameSession.alertSoundIds[0];
    ASSERT_TRUE(alert != 0 && soundManager->IsPlaying(alert));

    hero->Regenerate(2.0f);
    EXPECT_NEAR(hero->hitPoints, 5.06f, 1e-4f) << "raised to the floor";
    EXPECT_FLOAT_EQ(hero->lowLifeFraction, 0.5f) << "the floor was spent";
    EXPECT_EQ(hero->lowLifeEvent, 7);
    EXPECT_EQ(gameSession.alertSoundIds[0], alert);
    EXPECT_TRUE(soundManager->IsPlaying(alert)) << "the alert was cut off";

    // The location outlives this hero and the game session is shared between tests, so the links,
    // the alert and its file name are all undone here. The alert is stopped while the sound object
    // still exists.
    location.hero = nullptr;
    hero->location = nullptr;
    gameSession.StopHpAlert();
    gameSession.hpAlert.clear();
}

TEST_F(HeroTest, StaminaRestsInAVillageAndTheDeadDoNotRegenerate) {
    auto hero = FreshHero();
    Location village;
    village.village = villageTag;
    hero->location = &village;
    hero->actionState = Actor::kActionWalking | Actor::kActionRunning;
    // 11 is 10 % of 110. The first call lifts it to 0.12 x 110 = 13.2 and the second goes on from
    // there, although the hero is set to running, which elsewhere costs 6 a second.
    hero->stamina = 11.0f;
    hero->Regenerate(0.0625f);
    EXPECT_NEAR(hero->stamina, 0.12f * 110.0f, 1e-4f) << "10 % jumps to 12 %; running costs nothing at rest";
    hero->Regenerate(0.0625f);
    EXPECT_GT(hero->stamina, 0.12f * 110.0f);
    // The village is declared after the hero and is destroyed first, so the hero must not keep
    // pointing at it.
    hero->location = nullptr;

    hero->hitPoints = 5.0f;
    hero->actionState = Actor::kActionDead;
    // A living hero would gain 0.08 in this second, so an unchanged 5 shows that nothing was
    // added.
    hero->Regenerate(1.0f);
    EXPECT_FLOAT_EQ(hero->hitPoints, 5.0f);
}

TEST_F(HeroTest, ExhaustionSwitchesTheRunModeOff) {
    auto hero = FreshHero();
    hero->actionState = Actor::kActionWalking | Actor::kActionRunning;
    // The wish to run stays set, so the running state has to be dropped because of exhaustion and
    // not because nobody asked for it.
    hero->runWish = 1;
    hero->stamina = 13.5f;
    // Running costs 6 x 0.25 = 1.5, which leaves 12 of 110, about 10.9 %. That is low enough to
    // exhaust the hero within this one call.
    hero->Regenerate(0.25f);
    EXPECT_EQ(hero->exhausted, 1);
    EXPECT_EQ(hero->actionState & Actor::kActionRunning, 0u) << "an exhausted hero walks";
}

TEST_F(HeroTest, LevelUpGivesSkillPointsAndKillsGiveExperienceOnce) {
    auto hero = FreshHero();
    // Each level brings one skill point and five free points, so two levels give 2 and 10. A
    // helper gets one free point for each level.
    hero->OnLevelUp(2);
    EXPECT_EQ(hero->freeSkillPoints, 2);
    EXPECT_EQ(hero->freePoints, 10);

    // The level scaling is one object shared by the tests, so it is reset before its total is
    // compared and again at the end.
    levelScaling.Reset();
    Actor counted, computed;
    counted.points = 40;  // the location's death handling counts this one
    const int32_t before = hero->experience;
    // The hero gains the 40 points but leaves the running total at 0, because a victim with points
    // of its own is added to it elsewhere. Adding it here too would count it twice.
    hero->OnKill(&counted);
    EXPECT_EQ(hero->experience, before + 40);
    EXPECT_EQ(levelScaling.previousExperience, 0);
    // This victim has no points set, so its value is computed, and the hero adds that value both
    // to its experience and to the total.
    hero->OnKill(&computed);
    const int32_t gained = computed.ExperienceValue();
    EXPECT_EQ(hero->experience, before + 40 + gained);
    EXPECT_EQ(levelScaling.previousExperience, gained);

    hero->actionState = Actor::kActionDead;
    hero->OnKill(&counted);
    EXPECT_EQ(hero->experience, before + 40 + gained) << "a dead hero gains nothing";
    levelScaling.Reset();
}

// A victim the hero kills counts once in the running total that the level scaling tops the hero up
// against: the location's death handling counts a victim with its own experience value above 1, the
// hero every other.
TEST_F(HeroTest, AKillByTheHeroCountsOnceInTheScalingTotal) {
    // The two rounds take the two ways into the total: with 40 the location counts the victim,
    // with 0 the hero does. Both must end at one victim's value.
    for (const int32_t worth : {40, 0}) {
        SCOPED_TRACE(worth);
        levelScaling.Reset();
        auto* hero = new Hero;
        location.dynamicObjects->Add(hero, true);
        location.SetHero(hero);
        auto* victim = new Actor;
        victim->points = worth;
        victim->hitPoints = victim->maxHitPoints = 5.0f;
        location.dynamicObjects->Add(victim, true);
        const int32_t value = worth != 0 ? worth : victim->ExperienceValue();
        ASSERT_GT(value, 1);

        // 100 damage against 5 hit points kills at once, so the whole chain from the hit through
        // the death to the reward runs in this call.
        victim->TakeDamage(100.0f, hero->position, hero, 0, 0, 0);
        ASSERT_TRUE(victim->IsDead());
        EXPECT_EQ(hero->experience, value);
        // If both sides counted the victim, the total would be twice the value; if neither did, it
        // would be 0.
        EXPECT_EQ(levelScaling.previousExperience, value);

        // The location lets go of its hero before the objects are cleared, so it does not keep a
        // pointer to one that is gone when the next round starts.
        location.SetHero(nullptr);
        location.dynamicObjects->Clear();
    }
    levelScaling.Reset();
}

// The experience curve of a definition's "expLevel1" holds after a load, for the hero and for a
// helper (the second of whose definition is a copy of the first): the level read back and its bounds
// lie on that curve.
TEST_F(HeroTest, AfterALoadTheLevelAndItsBoundsLieOnTheDefinitionsCurve) {
    // The definition files must exist before the objects are made by name, and still when the
    // saved ones are loaded, because the curve comes from the definition.
    folder.Write("data/heroes/quick.hero", "(expLevel1 1000)\n");
    folder.Write("data/actors/quick.helper", "(expLevel1 1000)\n");
    for (const char* path : {"data\\heroes\\quick.hero", "data\\actors\\quick.helper"}) {
        SCOPED_TRACE(path);
        std::unique_ptr<DynamicObject> made(DynamicObjectManager::CreateByName(path, 0, nullptr));
        Actor* actor = AsActor(made.get());
        ASSERT_NE(actor, nullptr);
        // 1500 lies between 1000, where level 2 begins on this curve, and 2200, where level 3
        // begins.
        actor->SetExperience(1500);
        ChunkTree saved = destructible_test::Save(*actor);
        std::unique_ptr<DynamicObject> read(destructible_test::Load(saved.get()));
        Actor* loaded = AsActor(read.get());
        ASSERT_NE(loaded, nullptr);
        loaded->AfterLoad();
        EXPECT_EQ(loaded->level, 2) << "1500 on a curve whose level 2 begins at 1000";
        EXPECT_EQ(loaded->levelStartExperience, 1000);
        EXPECT_EQ(loaded->nextLevelExperience, 2200);
        // 1500 + 701 = 2201, one more than the upper bound of level 2.
        loaded->AddExperience(701);
        EXPECT_EQ(loaded->level, 3) << "level 3 begins at 2200 (just past it on the curve's rounding)";
    }
}

TEST_F(HeroTest, WeaponBonusesRequirementsAndBrokenItems) {
    auto hero = FreshHero();
    // The first number after "damage" is the factor and the second is the amount added. The bare 7
    // at the end is no sub-list and must be passed over without spoiling the values read before
    // it.
    ReadKey(*hero, "(weaponBonus HIT (speed 1.5) (damage 2 3) 7)");
    ReadKey(*hero, "(weaponBonus SHOT2 (speed 9))");
    EXPECT_FLOAT_EQ(hero->weaponBonuses[Hero::kBonusHit].speedFactor, 1.5f);
    EXPECT_FLOAT_EQ(hero->weaponBonuses[Hero::kBonusHit].damageFactor, 2.0f);
    EXPECT_FLOAT_EQ(hero->weaponBonuses[Hero::kBonusHit].damageAdd, 3.0f);
    EXPECT_FLOAT_EQ(hero->weaponBonuses[Hero::kBonusShot].speedFactor, 1.0f) << "an unknown kind is ignored";

    Item sword;
    sword.typeMask = kItemWeapon | kItemMelee;
    sword.valueRange = {4.0f, 4.0f};
    hero->wieldedWeapon = &sword;
    // The weapon is put into the hand by plain assignment, so the change has to be announced by
    // hand; this call picks the matching bonus and works out the values that depend on the weapon.
    hero->OnWeaponChanged();
    // The call qualified with Actor goes past the hero's own version, so the difference between
    // the two is just the added 3 from the bonus.
    EXPECT_FLOAT_EQ(hero->MinAttackDamage(), hero->Actor::MinAttackDamage() + 3.0f);
    Weapon bow;
    bow.typeMask = kItemWeapon | kItemShooting;
    bow.attackFlags = 2;
    hero->wieldedWeapon = &bow;
    hero->OnWeaponChanged();
    EXPECT_EQ(hero->currentBonus, &hero->weaponBonuses[Hero::kBonusShot]);
    // The same attributes gave 0.5 without a weapon, so the damage bonus also has its own rule for
    // shooting. The offence is -6.5 + 50 = 43.5.
    EXPECT_FLOAT_EQ(hero->damageBonus, 1.0f);
    EXPECT_FLOAT_EQ(hero->fightOff, -10.0f * 0.65f + 50.0f) << "a ranged weapon has its own OFF";
    // The bow is a local object that ends before the hero does, so it must not stay in the hero's
    // hand.
    hero->wieldedWeapon = nullptr;

    Item heavy;
    heavy.requirements[kStrength] = 12;
    EXPECT_FALSE(hero->MeetsRequirements(&heavy));
    // Strength 10 misses the 12 asked for, and a requirement bonus of 2 just reaches it. Equal is
    // enough, as the check with AttributeAtLeast shows.
    hero->requirementBonuses[kStrength] = 2;
    EXPECT_TRUE(hero->MeetsRequirements(&heavy));
    EXPECT_TRUE(hero->AttributeAtLeast(kStrength, 12));
    // The first number is what is left and the second the full amount. Nothing left means refusal
    // even though the strength now suffices.
    heavy.durability = {0.0f, 10.0f};
    EXPECT_FALSE(hero->MeetsRequirements(&heavy)) << "a worn-out item is refused";
    heavy.durability = {5.0f, 10.0f};
    hero->actionState = Actor::kActionDead;
    EXPECT_TRUE(hero->MeetsRequirements(&heavy)) << "a dead hero is not refused";
}

// A weapon the hero may no longer wield (worn out here) leaves its hand for the bag, or the ground
// when the bag cannot take it, also when no natural weapon takes its place; a natural weapon, the
// hero's own, stays in the hand whatever it lacks.
TEST_F(HeroTest, AWeaponTheHeroMayNotWieldLeavesItsHand) {
    for (const bool withFist : {true, false}) {
        SCOPED_TRACE(withFist ? "with a natural weapon" : "without one");
        auto* hero = new Hero;
        location.dynamicObjects->Add(hero, true);
        Item* fist = nullptr;
        if (withFist) {
            fist = new Item;
            fist->typeMask = kItemWeapon | kItemMelee;
            fist->kindMask |= kKindWeaponBit;
            hero->AddNaturalWeapon(fist);
        }
        auto* sword = new Item;
        sword->typeMask = kItemWeapon | kItemMelee;
        sword->kindMask |= kKindWeaponBit;
        sword->hand = 2;
        // A non-zero result means the sword was taken. The free hand, or one holding only the
        // natural weapon, wields it at once, which the next check makes sure of.
        ASSERT_NE(hero->AddItem(sword, true, 0, nullptr, -1), 0);
        ASSERT_EQ(hero->wieldedWeapon, sword);
        // Wearing the sword out changes nothing by itself; the hero notices when HasWeapon is next
        // asked.
        sword->durability = {0.0f, 10.0f};
        // HasWeapon does more than answer: it first takes a weapon the hero may not wield out of
        // the hand and puts the natural weapon there if there is one. The result tells whether the
        // hero holds a weapon after that, so it equals withFist.
        EXPECT_EQ(hero->HasWeapon(), withFist);
        EXPECT_EQ(hero->wieldedWeapon, fist);
        EXPECT_EQ(sword->owner, nullptr);
        EXPECT_EQ(location.dynamicObjects->FindById(sword->id), sword) << "dropped: no bag to take it";
        if (!fist) continue;
        fist->durability = {0.0f, 10.0f};
        EXPECT_TRUE(hero->HasWeapon());
        EXPECT_EQ(hero->wieldedWeapon, fist) << "a natural weapon is never handed back";
        // An id of 0 shows that the fist was never added to the location, unlike the sword, which
        // can be found there by its id.
        EXPECT_EQ(fist->id, 0) << "nor dropped";
    }
}

TEST_F(HeroTest, SkillsStaySortedBySignedIdAndRaiseWithinTheLimits) {
    auto hero = FreshHero();
    ASSERT_TRUE(hero->AddSkill(MakeSkill(5)));
    // 200 - 256 = -56, so the order is 200, 5, 31. Sorting by the plain id would put 200 last.
    ASSERT_TRUE(hero->AddSkill(MakeSkill(200)));  // -56 as a signed byte: first
    ASSERT_TRUE(hero->AddSkill(MakeSkill(31)));
    // Held by a unique_ptr because the hero refuses it, which leaves the test to delete it.
    std::unique_ptr<Skill> twin(MakeSkill(5));
    EXPECT_FALSE(hero->AddSkill(twin.get())) << "the first skill of an id stays";
    std::vector<Skill*> owned;
    hero->CopySkills(owned);
    ASSERT_EQ(owned.size(), 3u);
    EXPECT_EQ(owned[0]->id, 200);
    EXPECT_EQ(owned[2]->id, 31);
    for (int32_t id : {200, 5, 31}) EXPECT_EQ(hero->FindSkill(id)->id, id);
    EXPECT_EQ(hero->FindSkill(6), nullptr);
    EXPECT_EQ(hero->FindSkill(5)->owner, hero.get());

    Skill* skill = hero->FindSkill(5);
    skill->maxLevel = 3;
    // The hero level needed is base + step x (n - 1) for skill level n: 2 for the first, 4 for the
    // second and 6 for the third.
    skill->requireLevel.base = 2;
    skill->requireLevel.step = 2;  // skill level n needs hero level 2n
    EXPECT_EQ(hero->SkillRaiseLimit(skill), 0) << "no free points";
    hero->freeSkillPoints = 5;
    EXPECT_EQ(hero->SkillRaiseLimit(skill), 0) << "skill level 1 needs hero level 2";
    hero->level = 2;
    // The hero's level now suffices, so the skill it depends on is the only thing left in the way:
    // skill 31 is still at level 0 and must reach 1.
    skill->requiredSkill = 31;
    skill->requiredSkillLevel = 1;
    EXPECT_EQ(hero->SkillRaiseLimit(skill), 0) << "the required skill is below its level";
    hero->FindSkill(31)->level = 1;
    // The maximum of 3 less the present 0 gives 3, with 5 points to spend. The hero's level is
    // weighed only for the next step: the hero is at level 2, while skill level 3 would ask for 6.
    EXPECT_EQ(hero->SkillRaiseLimit(skill), 3);
    // Each level costs one point, so two of the five are spent.
    hero->RaiseSkill(skill, 2);
    EXPECT_EQ(skill->level, 2);
    EXPECT_EQ(hero->freeSkillPoints, 3);

    auto copy = std::unique_ptr<Hero>(static_cast<Hero*>(hero->Clone()));
    ASSERT_EQ(copy->skills.count, 3);
    // The copy has skill objects of its own, owned by the copy. Shared pointers would let a change
    // in one hero reach the other and leave both claiming the same skill.
    EXPECT_NE(copy->skills[1], hero->skills[1]);
    EXPECT_EQ(copy->skills[1]->owner, copy.get());
    EXPECT_EQ(copy->freeSkillPoints, 0) << "free points are not copied";
}

TEST_F(HeroTest, ActiveSkillsAreCollectedByHookMask) {
    auto hero = FreshHero();
    Skill* wear = MakeSkill(1);
    wear->flags = Skill::kHookWear;
    Skill* speed = MakeSkill(2);
    // A bit other than the wear hook's, so that the first collection must leave this skill out.
    speed->flags = 0x20000;
    hero->AddSkill(wear);
    hero->AddSkill(speed);
    // Slot 1 stays empty to show that a gap does not end the collection.
    hero->activeSkills[0] = speed;
    hero->activeSkills[2] = wear;
    Skill* out[8] = {};
    EXPECT_EQ(hero->CollectSkills(out, Skill::kHookWear, nullptr), 1);
    EXPECT_EQ(out[0], wear);
    // A mask of 0 filters nothing and returns each active skill. The results are written from the
    // start of the array again, so the first entry is now the one from slot 0.
    EXPECT_EQ(hero->CollectSkills(out, 0, nullptr), 2);
    EXPECT_EQ(out[0], speed) << "slot order";
}

TEST_F(HeroTest, SaveChunksRoundTripAndUnknownSkillIdsKeepThePairsAligned) {
    auto hero = FreshHero();
    hero->SetDefinitionPath("data\\heroes\\a.hero");
    hero->AddSkill(MakeSkill(3, 2));
    hero->AddSkill(MakeSkill(7, 0));
    hero->AddSkill(MakeSkill(9, 4));
    hero->freeSkillPoints = 6;
    hero->rememberedManaShield = 12;
    hero->experience = 0;
    ChunkTree saved = destructible_test::Save(*hero);
    const Strings tags = Tags(saved.get());
    ASSERT_GE(tags.size(), 3u);
    // Counting back three from the end is valid only because of the size check before it. The
    // hero's own chunks come after the others, in this fixed order.
    EXPECT_EQ((Strings{tags.end() - 3, tags.end()}), (Strings{"skil", "frSP", "aMS"}));

    // A hero that no longer owns skill 3: the pair is skipped whole.
    Hero loaded;
    // The save holds the pairs 3/2, 7/0 and 9/4. If only the unknown id 3 were passed over, its
    // level 2 would be taken for the next id and skill 9 would not get its 4.
    loaded.AddSkill(MakeSkill(7, 0));
    loaded.AddSkill(MakeSkill(9, 0));
    loaded.level = 5;
    ChunkReader reader(saved.get());
    reader.Next();
    loaded.LoadState(reader);
    EXPECT_EQ(loaded.FindSkill(9)->level, 4);
    EXPECT_EQ(loaded.FindSkill(7)->level, 0);
    EXPECT_EQ(loaded.freeSkillPoints, 6);
    EXPECT_EQ(loaded.rememberedManaShield, 12);
    loaded.AfterLoad();
    EXPECT_EQ(loaded.level, 1) << "the level follows the experience";
    EXPECT_EQ(loaded.statsChanged, 0) << "the stats are recomputed for the new level";

    Hero plain;
    plain.SetDefinitionPath("data\\heroes\\a.hero");
    ChunkTree plainSaved = destructible_test::Save(plain);
    // With no skills, no free points and no remembered value the three chunks are left out
    // altogether, so a reader cannot count on finding them.
    for (const std::string& tag : Tags(plainSaved.get()))
        EXPECT_TRUE(tag != "skil" && tag != "frSP" && tag != "aMS") << tag;

    // What the save leaves out is 0: a skill whose definition starts it learnt, unlearnt when the
    // game was saved, stays unlearnt.
    Hero again;
    // All three values start above 0, so the zeros after the load prove that LoadState clears what
    // the save does not mention.
    again.AddSkill(MakeSkill(7, 1));
    again.freeSkillPoints = 2;
    again.rememberedManaShield = 5;
    ChunkReader plainReader(plainSaved.get());
    plainReader.Next();
    again.LoadState(plainReader);
    EXPECT_EQ(again.FindSkill(7)->level, 0);
    EXPECT_EQ(again.freeSkillPoints, 0);
    EXPECT_EQ(again.rememberedManaShield, 0);
}

}  // namespace

namespace {

TEST_F(HeroTest, AStartExperienceGivesSkillPointsAndUnlearnsTheSkills) {
    auto* hero = new Hero;
    location.dynamicObjects->Add(hero, true);
    location.SetHero(hero);
    hero->AddSkill(MakeSkill(4, 3));
    // This experience puts the hero at level 4. The three levels above the first give one skill
    // point each, and the skill that was at level 3 falls back to 0.
    location.SetStartExperience(10000);
    EXPECT_EQ(hero->level, 4);
    EXPECT_EQ(hero->freeSkillPoints, 3);
    EXPECT_EQ(hero->FindSkill(4)->level, 0);
}

// A hero with an experience curve of its own begins a game on it: the level its start experience
// reaches there, and that level's bounds.
TEST_F(HeroTest, AStartExperienceLevelsTheHeroOnItsOwnCurve) {
    folder.Write("data/heroes/quick.hero", "(expLevel1 1000)\n");
    Hero* hero = AsHeroClass(DynamicObjectManager::CreateByName("data\\heroes\\quick.hero", 0, nullptr));
    ASSERT_NE(hero, nullptr);
    location.dynamicObjects->Add(hero, true);
    location.SetHero(hero);
    hero->SetExperience(1500);  // begun beyond its first level
    // StartHero works out the level from the experience the hero already has, 1500, so it must
    // come after SetExperience. One level above the first gives the one skill point checked below.
    gameSession.StartHero(&location);
    EXPECT_EQ(hero->level, 2) << "level 2 begins at 1000 on its curve";
    EXPECT_EQ(hero->levelStartExperience, 1000);
    EXPECT_EQ(hero->nextLevelExperience, 2200);
    EXPECT_EQ(hero->freeSkillPoints, 1);
    // 1600 is still below 2200. Had the bounds come from a different curve, a small gain like this
    // could set off a false level-up.
    hero->AddExperience(100);
    EXPECT_EQ(hero->level, 2) << "no level it did not earn";
}

}  // namespace
