// The damage pipeline of an actor (difficulty, level, defence, elements, mana shield, low-life floor),
// death, and the timed states: poison, stun, the status countdown, the shield callback and speech.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/shell/shell_state.h"
#include "characters/ai/ai_controller.h"
#include "characters/companions/hero.h"
#include "characters/objects/object_side.h"
#include "events/dialogue/dialogue.h"
#include "foundation/draw/basic_draw.h"
#include "characters/objects/layer_call_table.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "models/library_layer.h"
#include "models/effects/model_effect_instance.h"
#include "models/nodes/model_node.h"
#include "support/draw_test_util.h"
#include "support/scoped_value.h"
#include "characters/duel_fixture.h"

float FalloffCombined(float value, float distance, float falloff);

namespace {

using duel_test::DuelTest;
using duel_test::Fighter;

// The full pipeline with every value of the hit.
float Hit(Actor* victim, float amount, const Vec3* from, DynamicObject* attacker, uint32_t flags, int32_t recoil,
          int32_t recoilKind, int32_t* cancelled, int32_t level, float attackValue, float falloff) {
    return victim->TakeDamage(DamageHit{.amount = amount,
                                        .from = from,
                                        .attacker = attacker,
                                        .damageFlags = flags,
                                        .recoilStrength = recoil,
                                        .recoilKind = recoilKind,
                                        .outCancelled = cancelled,
                                        .attackerLevel = level,
                                        .attackValue = attackValue,
                                        .falloff = falloff});
}

class DamageTest : public DuelTest {
public:
    void SetUp() override {
        DuelTest::SetUp();
        difficulty.emplace(gameDifficulty, uint8_t{2});
    }
    void TearDown() override {
        difficulty.reset();
        DuelTest::TearDown();
    }
    // A victim with plenty of hit points and no defence.
    Fighter* Victim(const Vec3& at = {0.0f, 0.0f, 100.0f}) {
        Fighter* victim = Add("victim", at, nullptr, kSideEnemy1);
        victim->hitPoints = victim->maxHitPoints = 1000.0f;
        victim->fightDef = 0.0f;
        victim->canRecoil = 0;
        return victim;
    }
    std::optional<ScopedValue<uint8_t>> difficulty;
};

struct DamageCase {
    const char* what;
    uint32_t attackerSide;  // 0: no attacker
    uint8_t difficulty;
    int32_t attackerLevel;
    float attackValue, defence, falloff;
    uint8_t hpFactor, fireResist;
    uint32_t flags;
    float expected;
};

TEST_F(DamageTest, TheDamagePipelineAppliesEachFactor) {
    const DamageCase cases[] = {
        {"no attacker", 0, 0, 0, 0, 0, 0, 0, 0, 0, 10.0f},
        {"enemy at difficulty 0", kSideEnemy0, 0, 0, 0, 0, 0, 0, 0, 0, 5.0f},
        {"party at difficulty 0", kSideHero, 0, 0, 0, 0, 0, 0, 0, 0, 15.0f},
        {"enemy at difficulty 3", kSideEnemy0, 3, 0, 0, 0, 0, 0, 0, 0, 13.0f},
        {"attack value below defence", kSideEnemy0, 2, 0, 40, 80, 0, 0, 0, 0, 5.0f},
        {"attack value above defence", kSideEnemy0, 2, 0, 120, 80, 0, 0, 0, 0, 12.5f},
        {"defence without attack value", kSideEnemy0, 2, 0, 0, 80, 0, 0, 0, 0, 10.0f},
        {"two levels above", kSideEnemy0, 2, 3, 0, 0, 0, 0, 0, 0, 10.0f * 1.075f * 1.075f},
        {"hp factor 50", 0, 2, 0, 0, 0, 0, 50, 0, 0, 20.0f},
        {"fire resist 50 on fire", 0, 2, 0, 0, 0, 0, 0, 50, 0x80, 5.0f},
        {"fire resist 100 on fire", 0, 2, 0, 0, 0, 0, 0, 100, 0x80, 0.0f},
        {"fire resist on water", 0, 2, 0, 0, 0, 0, 0, 100, 0x100, 10.0f},
        {"two element flags name none", 0, 2, 0, 0, 0, 0, 0, 100, 0x180, 10.0f},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fighter* victim = Victim();
        Fighter* attacker = c.attackerSide ? Add("attacker", {0.0f, 0.0f, 0.0f}, nullptr, c.attackerSide) : nullptr;
        gameDifficulty = c.difficulty;
        victim->fightDef = c.defence;
        victim->hpFactor = c.hpFactor;
        victim->resistances[0] = c.fireResist;
        const Vec3 from = {0.0f, 0.0f, 0.0f};
        const float applied = Hit(victim, 10.0f, &from, attacker, c.flags, 0, 0, nullptr, c.attackerLevel,
                                                 c.attackValue, c.falloff);
        EXPECT_NEAR(applied, c.expected, 1e-4f);
        EXPECT_NEAR(victim->hitPoints, 1000.0f - c.expected, 1e-3f);
        if (attacker) {
            EXPECT_EQ(victim->lastAttackerId, attacker->id);
        }
    }
}

// Who is hit or hits, seen from the location's hero.
enum class Who { kHero, kHerosHelper, kStranger };

TEST_F(DamageTest, TheNoDamageCheatSparesTheHerosSideAndTheDamagePauseEveryone) {
    struct Case {
        const char* what;
        Who victim;
        uint8_t noDamage;
        float pause;
        float expected;
    };
    const Case cases[] = {
        {"hero", Who::kHero, 0, 0.0f, 10.0f},
        {"hero under the cheat", Who::kHero, 1, 0.0f, 0.0f},
        {"hero's helper under the cheat", Who::kHerosHelper, 1, 0.0f, 0.0f},
        {"stranger under the cheat", Who::kStranger, 1, 0.0f, 10.0f},
        {"stranger in a damage pause", Who::kStranger, 0, 0.5f, 0.0f},
        {"hero in a damage pause", Who::kHero, 0, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighter* hero = Add("hero", {0.0f, 0.0f, 50.0f}, nullptr, kSideHero);
        Fighter* victim = Victim();
        location.hero = c.victim == Who::kHero ? victim : hero;
        if (c.victim == Who::kHerosHelper) victim->master = hero;
        gameSession.cheatNoDamage = c.noDamage;
        location.damagePause = c.pause;
        EXPECT_NEAR(Hit(victim, 10.0f, nullptr, nullptr, 0, 0, 0, nullptr, 0, 0.0f, 0.0f), c.expected, 1e-4f);
        EXPECT_NEAR(victim->hitPoints, 1000.0f - c.expected, 1e-3f);
        victim->master = nullptr;
        location.hero = nullptr;
        gameSession.cheatNoDamage = 0;
        location.damagePause = 0.0f;
    }
}

// The cheat box's damage factor is the hero's: one blow of the real hero class arrives multiplied
// by it once; a creature's blow is not multiplied at all.
TEST_F(DamageTest, TheDamageCheatMultipliesTheHerosBlowOnce) {
    struct Case {
        const char* what;
        bool hero;
        float factor;
        float multiplied;  // the weapon's damage (with the hero's bonus) times this
    };
    const Case cases[] = {
        {"hero without the cheat", true, 0.0f, 1.0f},
        {"hero under the cheat", true, 3.0f, 3.0f},
        {"creature under the cheat", false, 3.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        location.dynamicObjects->Clear();
        Weapon* sword = duel_test::MakeWeapon(Weapon::kMelee, 30, 40, 50, 10, 10);
        Actor* attacker;
        if (c.hero) {
            auto* hero = new Hero;
            hero->ownName = "hero";
            hero->SetSide(kSideHero);
            location.dynamicObjects->Add(hero, true);
            hero->AddNaturalWeapon(sword);
            location.hero = hero;
            attacker = hero;
        } else {
            attacker = Add("creature", {0.0f, 0.0f, 0.0f}, sword, kSideEnemy0);
        }
        Fighter* victim = Victim({0.0f, 0.0f, 40.0f});
        gameSession.cheatDamageFactor = c.factor;
        ASSERT_TRUE(attacker->Attack(victim, false, false));
        ASSERT_TRUE(attacker->StrikeHit(0, 0.0f, 0));
        EXPECT_NEAR(1000.0f - victim->hitPoints, (10.0f + attacker->damageBonus) * c.multiplied, 1e-3f);
        location.hero = nullptr;
        gameSession.cheatDamageFactor = 0.0f;
    }
}

// A blow carries its striker's level (a helper's is its master's) and fight OFF against the victim's
// level and DEF, for a plain hit and for a whirl alike: the weapon's 10 arrive scaled by both.
TEST_F(DamageTest, ABlowCarriesTheStrikersLevelAndFightValue) {
    struct Case {
        const char* what;
        int32_t strikerLevel, masterLevel, victimLevel;  // masterLevel 0: no master
        float off, def;
        float expected;
    };
    const Case cases[] = {
        {"equal levels and values", 1, 0, 1, 75, 75, 10.0f},
        {"two levels above", 3, 0, 1, 75, 75, 10.0f * 1.075f * 1.075f},
        {"two levels below", 1, 0, 3, 75, 75, 10.0f / (1.075f * 1.075f)},
        {"a helper strikes at its master's level", 1, 3, 1, 75, 75, 10.0f * 1.075f * 1.075f},
        {"OFF 40 against a high DEF of 80", 1, 0, 1, 40, 80, 5.0f},
        {"OFF 120 against DEF 80", 1, 0, 1, 120, 80, 12.5f},
    };
    for (const bool whirl : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (whirl ? ", whirl" : ", plain hit"));
            location.dynamicObjects->Clear();
            Weapon* sword = duel_test::MakeWeapon(Weapon::kMelee, 30, 40, 45, 10, 10);
            Fighter* striker = Add("striker", {0.0f, 0.0f, 0.0f}, sword, kSideHero);
            Fighter* master = c.masterLevel ? Add("master", {0.0f, 0.0f, -200.0f}, nullptr, kSideHero) : nullptr;
            if (master) {
                master->level = c.masterLevel;
                striker->master = master;
            }
            striker->level = c.strikerLevel;
            striker->fightOff = c.off;
            Fighter* victim = Victim({0.0f, 0.0f, 40.0f});
            victim->level = c.victimLevel;
            victim->fightDef = c.def;
            ASSERT_TRUE(striker->Attack(victim, false, false));
            if (whirl) striker->attackFlags = Actor::kAttackWhirl;
            ASSERT_TRUE(striker->StrikeHit(0, 0.0f, 0));
            EXPECT_NEAR(1000.0f - victim->hitPoints, c.expected, 1e-3f);
            striker->master = nullptr;
        }
    }
}

TEST_F(DamageTest, AttackValueFallsOffWithDistanceDownToTwenty) {
    EXPECT_FLOAT_EQ(FalloffCombined(50.0f, 100.0f, 1.0f), 29.0f);
    EXPECT_FLOAT_EQ(FalloffCombined(50.0f, 200.0f, 1.0f), 20.0f);
    EXPECT_FLOAT_EQ(FalloffCombined(50.0f, 100.0f, 0.0f), 50.0f);
    // The hit's attack value falls off over the distance to the attacker before it meets the defence.
    Fighter* victim = Victim();
    Fighter* attacker = Add("attacker", {0.0f, 0.0f, 0.0f}, nullptr, kSideEnemy0);
    victim->fightDef = 100.0f;
    const float value = FalloffCombined(50.0f, victim->DistanceTo(attacker), 1.0f);
    ASSERT_LT(value, 50.0f);
    EXPECT_NEAR(Hit(victim, 10.0f, nullptr, attacker, 0, 0, 0, nullptr, 0, 50.0f, 1.0f), 10.0f * value / 100.0f, 1e-4f);
}

TEST_F(DamageTest, ResistanceAndImmunityQueries) {
    Fighter* victim = Victim();
    victim->resistances[0] = 100;
    victim->resistances[1] = 40;
    float scaled = -1.0f;
    EXPECT_EQ(victim->DamageTypeFactor(1, nullptr, &scaled), 0.0f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(victim->DamageTypeFactor(2, nullptr, &scaled), 0.6f);
    EXPECT_FLOAT_EQ(victim->DamageTypeFactor(4, nullptr, &scaled), 1.0f);
    EXPECT_FLOAT_EQ(victim->DamageTypeFactor(3, nullptr, &scaled), 1.0f);
    victim->dropClass = 7;  // a boss: a quarter of the factor scales the status time
    victim->DamageTypeFactor(2, nullptr, &scaled);
    EXPECT_FLOAT_EQ(scaled, 0.15f);
    victim->immunities = Actor::kImmunePoison;
    EXPECT_TRUE(victim->HasImmunity(Actor::kImmunePoison | Actor::kImmuneFreeze));
    EXPECT_FALSE(victim->HasImmunity(Actor::kImmuneFreeze));
}

TEST_F(DamageTest, DayTimeFactorsStoreAndMarkTheNight) {
    Fighter* victim = Victim();
    victim->SetDayTimeFactor(8, 1.5f);
    EXPECT_FLOAT_EQ(victim->DayTimeFactor(8), 1.5f);
    EXPECT_TRUE(victim->dayTimeMask & Actor::kStrongerAtNight);
    EXPECT_EQ(victim->lowestDayTimeFactor, 75);
    victim->SetDayTimeFactor(2, 0.5f);
    EXPECT_EQ(victim->lowestDayTimeFactor, 25);
    victim->SetDayTimeFactor(3, 0.1f);  // not a period: nothing changes
    EXPECT_EQ(victim->lowestDayTimeFactor, 25);
    // A definition's factor beyond a byte's reach is cut to fit.
    victim->SetDayTimeFactor(1, 1e12f);
    EXPECT_EQ(victim->dayTimeFactors[0], 255);
    victim->SetDayTimeFactor(4, -3.0f);
    EXPECT_EQ(victim->dayTimeFactors[2], 0);
    // A strong night divides the damage taken at night.
    victim->dayTimeMask |= 8;
    location.dayTime = 8;
    EXPECT_NEAR(Hit(victim, 15.0f, nullptr, nullptr, 0, 0, 0, nullptr, 0, 0.0f, 0.0f), 10.0f, 1e-4f);
}

void CountShieldHit(Actor*, Actor*, void* argument) { ++*static_cast<int*>(argument); }
int deletedArguments = 0;
void DeleteCounter(void* argument) {
    ++deletedArguments;
    delete static_cast<int*>(argument);
}

TEST_F(DamageTest, TheManaShieldPaysDamageFromManaUntilItBreaks) {
    struct ShieldCase {
        float damage, manaLeft, applied;
        bool shieldLeft;
    };
    const ShieldCase cases[] = {{4.0f, 2.0f, 0.0f, true}, {5.0f, 0.0f, 0.0f, false}, {8.0f, 0.0f, 3.0f, false}};
    for (const ShieldCase& c : cases) {
        SCOPED_TRACE(c.damage);
        Fighter* victim = Victim();
        Fighter* attacker = Add("attacker", {0.0f, 0.0f, 0.0f}, nullptr, kSideEnemy0);
        victim->manaShieldRatio = 2.0f;
        victim->manaShieldSpellId = 9;
        victim->mana = 10.0f;
        int calls = 0;
        victim->SetShieldHitCallback(CountShieldHit, &calls, nullptr);
        EXPECT_NEAR(Hit(victim, c.damage, nullptr, attacker, 0, 0, 0, nullptr, 0, 0.0f, 0.0f), c.applied, 1e-4f);
        EXPECT_FLOAT_EQ(victim->mana, c.manaLeft);
        EXPECT_EQ(victim->manaShieldRatio != 0.0f, c.shieldLeft);
        // The hit that breaks the shield also clears its callback before it could be called.
        EXPECT_EQ(calls, c.shieldLeft ? 1 : 0);
        victim->ClearShieldHitCallback();
    }
}

TEST_F(DamageTest, ANewShieldCallbackDestroysTheOldOwnedArgument) {
    Fighter* victim = Victim();
    deletedArguments = 0;
    victim->SetShieldHitCallback(CountShieldHit, new int(0), DeleteCounter);
    victim->SetShieldHitCallback(CountShieldHit, new int(0), DeleteCounter);
    EXPECT_EQ(deletedArguments, 1);
    victim->manaShieldRatio = 1.0f;
    EXPECT_TRUE(victim->EndManaShield());
    EXPECT_EQ(deletedArguments, 2);
    EXPECT_FALSE(victim->EndManaShield());
}

// The names of the model effects running on a node, in the node's order.
std::string EffectNames(const ModelNode* node) {
    std::string names;
    for (const ModelEffectInstance* effect : node->modelEffects)
        names += (names.empty() ? "" : " ") + effect->definition->name;
    return names;
}

// A worn item: its own node and a sub-model hang on the wearer's model, a second sub-model hangs
// nowhere (its catch entry was missing); the item's own layer calls know "glint".
Item* WornItem(Actor& wearer, uint32_t typeMask) {
    auto* item = new Item;
    item->typeMask = typeMask;
    item->model = new ModelNode;
    item->model->parent = wearer.model;
    for (const char* name : {"pad", "cape"}) {
        auto sub = std::make_unique<ItemSubModel>();
        sub->name = name;
        sub->node = new ModelNode;
        if (std::string(name) == "pad") sub->node->parent = wearer.model;
        item->subModels.push_back(std::move(sub));
    }
    item->layerCalls = std::make_shared<LayerCallTable>();
    auto* glint = new ModelEffectDefinition;
    glint->name = "glint";
    glint->fileName = "glint.txt";
    item->layerCalls->byName.Append(glint);
    item->layerCalls->byFile.Append(glint);
    item->placeFlags = 1;
    wearer.equippedItems.Append(item);
    return item;
}

// An absorbed hit lights the worn armour: the effect reaches the armour's own model and every
// sub-model worn with it, on the body armour and the helmet alike, but not the sword, nor a part that
// does not hang on the wearer.
TEST_F(DamageTest, ExtraArmourLightsTheWornArmourAndItsParts) {
    AddLibraryLayer("EXTRA_ARMOR");
    Fighter* victim = Victim();
    if (!victim->model) victim->model = new ModelNode;
    Item* armour = WornItem(*victim, kItemTypeArmour | 0x02000000u);
    armour->properties[kAttrExtraArmour] = 100;  // every hit is absorbed
    Item* helmet = WornItem(*victim, kItemTypeArmour | 0x04000000u);
    Item* sword = WornItem(*victim, 0x000C0004u);
    victim->trunkItem = armour;
    victim->headItem = helmet;
    victim->statsChanged = 1;

    EXPECT_EQ(Hit(victim, 10.0f, nullptr, nullptr, 0, 0, 0, nullptr, 0, 0.0f, 0.0f), 0.0f) << "absorbed";
    for (Item* item : {armour, helmet}) {
        EXPECT_EQ(EffectNames(item->model), "EXTRA_ARMOR");
        EXPECT_EQ(EffectNames(item->subModels[0]->node), "EXTRA_ARMOR") << "the part worn with it";
        EXPECT_EQ(EffectNames(item->subModels[1]->node), "") << "a part that hangs nowhere";
    }
    EXPECT_EQ(EffectNames(sword->model), "") << "no armour";
    modelEffectLibrary.Clear();
}

// Item::ApplyModelEffect on its own: the item's layer call of the name and the library's effect of
// the name, each on the nodes that hang on the given model.
TEST_F(DamageTest, AnItemAppliesAModelEffectToTheNodesOnTheGivenModel) {
    AddLibraryLayer("EXTRA_ARMOR");
    Fighter* wearer = Victim();
    if (!wearer->model) wearer->model = new ModelNode;
    ModelNode elsewhere;
    struct Case {
        const char* what;
        ModelNode* model;
        const char* name;
        const char* own;  // the effects on the item's model, its worn part and its loose part
        const char* worn;
        const char* loose;
    } cases[] = {
        {"a library effect", wearer->model, "EXTRA_ARMOR", "EXTRA_ARMOR", "EXTRA_ARMOR", ""},
        {"the item's own layer call", wearer->model, "glint", "glint", "", ""},
        {"an unknown name", wearer->model, "nothing", "", "", ""},
        {"another model", &elsewhere, "EXTRA_ARMOR", "", "", ""},
        {"no model", nullptr, "EXTRA_ARMOR", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item* item = WornItem(*wearer, kItemTypeArmour);
        item->ApplyModelEffect(c.model, c.name);
        EXPECT_EQ(EffectNames(item->model), c.own);
        EXPECT_EQ(EffectNames(item->subModels[0]->node), c.worn);
        EXPECT_EQ(EffectNames(item->subModels[1]->node), c.loose);
    }
    modelEffectLibrary.Clear();
}

TEST_F(DamageTest, TheLowLifeFloorHoldsOnce) {
    Fighter* victim = Victim();
    victim->maxHitPoints = 100.0f;
    victim->hitPoints = 50.0f;
    victim->lowLifeFraction = 0.3f;
    victim->lowLifeEvent = 4;
    Hit(victim, 60.0f, nullptr, nullptr, 0, 0, 0, nullptr, 0, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(victim->hitPoints, 30.0f);
    EXPECT_EQ(victim->lowLifeFraction, 0.0f);
    EXPECT_EQ(victim->lowLifeEvent, 0);
    Hit(victim, 10.0f, nullptr, nullptr, 0, 0, 0, nullptr, 0, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(victim->hitPoints, 20.0f);
}

TEST_F(DamageTest, AKillingHitEndsTheTimedStatesAndIsRefusedAfterwards) {
    Fighter* victim = Victim();
    Fighter* attacker = Add("attacker", {0.0f, 0.0f, 0.0f}, nullptr, kSideHero);
    victim->hitPoints = 5.0f;
    victim->SetPoison(1.0f, 10.0f, nullptr);
    victim->manaShieldRatio = 1.0f;
    victim->mana = 0.0f;
    victim->SayText("farewell");
    EXPECT_EQ(Hit(victim, 10.0f, nullptr, attacker, 0, 0, 0, nullptr, 0, 0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(victim->IsDead());
    EXPECT_FALSE(victim->Poisoned());
    EXPECT_EQ(victim->manaShieldRatio, 0.0f);
    EXPECT_FALSE(victim->IsSaying(""));
    EXPECT_EQ(Hit(victim, 10.0f, nullptr, attacker, 0, 0, 0, nullptr, 0, 0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(victim->Resurrect());
    EXPECT_FLOAT_EQ(victim->hitPoints, victim->maxHitPoints);
}

// The killing blow takes the model effects flagged to go with their owner's death off every node of
// the actor's tree (a held thing's node too); the others run on.
TEST_F(DamageTest, ADyingActorLosesItsRemoveOnDieEffectsAndKeepsTheOthers) {
    AddLibraryLayer("curse", 0, ModelEffectDefinition::kRemoveOnDie);
    AddLibraryLayer("glow");
    Fighter* victim = Victim();
    if (!victim->model) victim->model = new ModelNode;
    auto* held = new ModelNode;
    held->parent = victim->model;
    victim->model->children.Append(held);
    for (ModelNode* node : {victim->model, held})
        for (const char* name : {"curse", "glow"}) ASSERT_NE(node->AddModelEffect(name, 0.0f), nullptr);
    Hit(victim, 10.0f, nullptr, nullptr, 0, 0, 0, nullptr, 0, 0.0f, 0.0f);
    ASSERT_FALSE(victim->IsDead());
    EXPECT_EQ(EffectNames(victim->model), "curse glow") << "a wound is no death";
    Hit(victim, 5000.0f, nullptr, nullptr, 0, 0, 0, nullptr, 0, 0.0f, 0.0f);
    ASSERT_TRUE(victim->IsDead());
    EXPECT_EQ(EffectNames(victim->model), "glow");
    EXPECT_EQ(EffectNames(held), "glow");
    modelEffectLibrary.Clear();
}

TEST_F(DamageTest, PoisonHitsEveryFrameAndTheLastFrameCountsWhole) {
    Fighter* victim = Victim();
    frameTime = 0.3;
    victim->SetPoison(10.0f, 1.0f, nullptr);
    std::vector<float> hits;
    for (int i = 0; i < 6; ++i) {
        const float before = victim->hitPoints;
        victim->UpdatePoison();
        if (victim->hitPoints != before) hits.push_back(before - victim->hitPoints);
    }
    ASSERT_EQ(hits.size(), 4u);
    for (float hit : hits) EXPECT_NEAR(hit, 3.0f, 1e-3f);
    EXPECT_FALSE(victim->Poisoned());
    // A second poison replaces the first.
    victim->SetPoison(10.0f, 1.0f, nullptr);
    victim->SetPoison(1.0f, 0.3f, nullptr);
    const float before = victim->hitPoints;
    victim->UpdatePoison();
    victim->UpdatePoison();
    EXPECT_NEAR(before - victim->hitPoints, 0.3f, 1e-3f);
}

TEST_F(DamageTest, StunNeedsAnAiControllerAndTheStatusCountsDown) {
    Fighter* hero = Victim();
    hero->Stun(5.0f);
    EXPECT_FALSE(hero->StatusRunning());
    AiController controller;
    Fighter* monster = Victim();
    monster->aiController = &controller;
    monster->Stun(5.0f);
    EXPECT_FLOAT_EQ(controller.offTime, 5.0f);
    monster->aiController = nullptr;

    monster->StartStatusEffect(0.4f);
    monster->UpdateStatusTimer(0.3f);
    EXPECT_TRUE(monster->StatusRunning());
    monster->UpdateStatusTimer(0.2f);
    EXPECT_FALSE(monster->StatusRunning());
    EXPECT_EQ(monster->statusActive, 0);
}

TEST_F(DamageTest, ATextIsSaidForItsReadingTime) {
    Fighter* speaker = Victim();
    speaker->SayText("hello");
    EXPECT_TRUE(speaker->IsSaying(""));
    EXPECT_FALSE(speaker->IsSaying("greeting"));
    {
        ScopedValue<double> frame{realFrameTime, 2.0};  // 5 characters x 0.07 s + 2 s = 2.35 s
        speaker->UpdateSpeech();
        EXPECT_TRUE(speaker->IsSaying(nullptr));
        speaker->UpdateSpeech();
        EXPECT_FALSE(speaker->IsSaying(nullptr));
    }
    EXPECT_EQ(speaker->PlayVoice(""), 0);
}

}  // namespace

namespace {

TEST_F(DamageTest, RecoilNeedsTheAbilityAndAKnownKind) {
    Fighter* victim = Victim();
    const Vec3 from = {0.0f, 0.0f, 0.0f};
    victim->canRecoil = 0;
    EXPECT_FALSE(victim->Recoil(from, 100.0f, 0));
    victim->canRecoil = 1;
    EXPECT_FALSE(victim->Recoil(from, 100.0f, 3));
    EXPECT_FALSE(victim->Recoil(from, 100.0f, 4));
    EXPECT_EQ(victim->actionState & 0x400u, 0u);
}

}  // namespace

namespace {

TEST_F(DamageTest, ARecoilingHitPushesTheVictimBackOverTheGround) {
    Ground({"..............", "..............", "....h.g.......", "..............", ".............."});
    Weapon* club = duel_test::MakeWeapon(Weapon::kMelee, 40, 55, 60, 8, 8);
    club->properties[kAttrRecoil] = 2.0f;  // strength 60
    Fighter* hero = Add("hero", {0.0f, 0.0f, 0.0f}, club, kSideHero);
    Fighter* goblin = Add("goblin", {0.0f, 0.0f, 0.0f}, nullptr, kSideEnemy0);
    Stand(hero, 'h');
    Stand(goblin, 'g');
    goblin->canRecoil = 1;
    UseTable({0.5f});
    const Vec3 start = goblin->position;
    hero->Attack(goblin, false, false);
    bool recoiled = false;
    for (int i = 0; i < 40; ++i) {
        Step();
        recoiled = recoiled || (goblin->actionState & 0x400u) != 0;
    }
    EXPECT_TRUE(recoiled);
    EXPECT_NEAR(goblin->hitPoints, 52.0f, 1e-3f);
    // Pushed half of about 57 units straight away from the hero.
    EXPECT_GT(goblin->position.x - start.x, 15.0f);
    EXPECT_NEAR(goblin->position.z, start.z, 10.0f);
}

TEST_F(DamageTest, AnUnknownKeyStopsTheSpeechAndSaysNothing) {
    Fighter* speaker = Victim();
    speaker->SayText("hello");
    speaker->Say("no_such_line_@03");
    EXPECT_FALSE(speaker->IsSaying(nullptr));
}

// An actor's dialogues stand in priority order (ascending id; in the order added among equals), each
// name once.
TEST_F(DamageTest, DialoguesAreKeptInPriorityOrderByNameOnce) {
    Fighter* actor = Victim();
    Dialogue b, a, again, level;
    b.SetName("beta");
    b.id = 2;
    a.SetName("zeta");
    a.id = 1;
    again.SetName("beta");
    level.SetName("alpha");
    level.id = 2;
    actor->AddDialogue(&b);
    actor->AddDialogue(&a);
    actor->AddDialogue(&again);
    actor->AddDialogue(&level);
    ASSERT_EQ(actor->dialogues.count, 3);
    EXPECT_EQ(actor->dialogues[0], &a);
    EXPECT_EQ(actor->dialogues[1], &b);
    EXPECT_EQ(actor->dialogues[2], &level);
}

}  // namespace

namespace {

// The speech overlay on the Null backend: a see-through box and the text, above the label point.
class SpeechDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        font.cellHeight = 20;
        font.spacing = 1.0f;
        for (Glyph& glyph : font.cells) glyph.width = 9;
    }
    Font font;
    ScopedValue<Font*> textFont{guiFont, &font};
};

// The label point is a world point: an object projected after another left its own world matrix on
// the device (the hero's screen rectangle sets his) lands where it stands, not moved by that matrix.
TEST_F(SpeechDrawTest, TheLabelPointIsProjectedWithoutTheWorldMatrixLeftOnTheDevice) {
    Actor speaker;
    speaker.position = {10.0f, 0.0f, -200.0f};
    d.SetWorldMatrix(nullptr);
    speaker.UpdateScreenPoint();
    const float x = speaker.screenX, y = speaker.screenY;
    Mat34 elsewhere = identityMatrix;
    elsewhere.pos = {300.0f, 50.0f, 0.0f};
    d.SetWorldMatrix(elsewhere);
    speaker.UpdateScreenPoint();
    EXPECT_FLOAT_EQ(speaker.screenX, x);
    EXPECT_FLOAT_EQ(speaker.screenY, y);
}

TEST_F(SpeechDrawTest, TheSpeechBoxSitsAboveTheLabelPointWhileTheActorSpeaks) {
    Actor speaker;
    speaker.screenX = 400.0f;
    speaker.screenY = 300.0f;
    speaker.RenderOverlay();
    EXPECT_TRUE(Draws().empty());  // silent

    speaker.SayText("Hi");
    EXPECT_EQ(speaker.showOverlay, 1);
    const size_t before = Written().size();
    speaker.RenderOverlay();
    EXPECT_FALSE(Draws().empty());
    const std::vector<SharedVertex> all = Written();
    ASSERT_GE(all.size(), before + 4);
    float low = 1e9f, left = 1e9f, right = -1e9f;
    for (size_t i = before; i < before + 4; ++i) {
        EXPECT_EQ(all[i].colour, 0x66000000u);
        low = std::min(low, all[i].y);
        left = std::min(left, all[i].x);
        right = std::max(right, all[i].x);
    }
    // The box's lower edge is 3 pixels above the point, centred on it: screenY and the buffer both
    // count y upwards from the screen's bottom, so a box placed as though screenY counted down from
    // the top lands mirrored, below the figure.
    EXPECT_FLOAT_EQ(low, 303.0f);
    EXPECT_NEAR(left + right, 800.0f, 1.0f);

    nd.backend->trace.clear();
    speaker.actionState = 0xC0;  // the dead say nothing
    speaker.RenderOverlay();
    EXPECT_TRUE(Draws().empty());
    speaker.actionState = 1;
    speaker.StopSpeech();
    speaker.RenderOverlay();
    EXPECT_TRUE(Draws().empty());
}

}  // namespace
