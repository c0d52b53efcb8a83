// The ground under characters: storeys of a building (the storey the hero stands on opens, what stands
// on the storey above a shown one is hidden, an enemy outside loses sight of a hero upstairs) and the
// kind of the walkable sub-area a flight would leave.

#include <gtest/gtest.h>

#include <memory>

#include "characters/ai/ai_controller.h"
#include "characters/duel_fixture.h"
#include "level/building.h"
#include "level/group_member_link.h"
#include "level/level_object_manager.h"
#include "magic/kinds/single_target_magic.h"
#include "magic/spells/spell.h"
#include "models/definitions/model_definition.h"
#include "models/placed/placed_model.h"

namespace {

using duel_test::DuelTest;
using duel_test::Fighter;

// A tower of two storeys, one floor piece each; the walkable quads b (ground storey) and c, d (upper
// storey) lie on those pieces, a on open ground.
class BuildingStoreyTest : public DuelTest {
protected:
    void SetUp() override {
        DuelTest::SetUp();
        Ground({"abcd"});
        for (int i = 0; i < 2; ++i) {
            auto* level = new BuildingLevel(&tower);
            tower.levels.push_back(level);
            auto* link = new GroupMemberLink;
            link->Bind(&floors[i], &tower, level);
            level->links.push_back(link);
        }
        tower.RenumberLevels();
        (*ground)['b']->carrier = &floors[0];
        (*ground)['c']->carrier = (*ground)['d']->carrier = &floors[1];
    }
    void TearDown() override {
        location.heroBuilding = nullptr;
        location.hero = nullptr;
        DuelTest::TearDown();
    }
    Fighter* AddAi(const Vec3& at, uint32_t enemies) {
        Fighter* fighter = Add("ai", at, duel_test::MakeWeapon(1, 20, 30, 40, 1, 2), ObjectSideFromName("ENEMY0"));
        auto* ai = new AiController();
        ai->actor = fighter;
        ai->enemySides = enemies;
        fighter->aiController = fighter->ownAiController = ai;
        return fighter;
    }

    PlacedModel floors[2];
    Building tower;  // after its members: its links let go of them first
};

TEST_F(BuildingStoreyTest, TheHerosStoreyOpensHidesWhatStandsAboveAndSeparatesItFromAnEnemyOutside) {
    const uint32_t heroSide = ObjectSideFromName("HERO");
    Fighter* hero = Add("hero", {}, nullptr, heroSide);
    location.hero = hero;
    Fighter* goblin = AddAi({}, heroSide);
    Fighter* lodger = Add("lodger", {}, nullptr, ObjectSideFromName("NPC"));
    Stand(goblin, 'a');
    Stand(lodger, 'd');
    const struct {
        char heroQuad;
        int openLevel;
        bool goblinSeesHero, lodgerShown;
    } cases[] = {
        {'a', 0, true, false},  // outside: nothing opens; only the ground storey shows its objects
        {'b', 1, true, false},  // ground storey: the upper storey and its lodger are hidden
        {'c', 2, false, true},  // upper storey: shown, and closed to the enemy outside
    };
    for (const auto& c : cases) {
        Stand(hero, c.heroQuad);
        location.UpdateHeroBuilding();
        EXPECT_EQ(tower.openLevel, c.openLevel) << c.heroQuad;
        EXPECT_EQ(location.heroBuilding, c.openLevel ? &tower : nullptr) << c.heroQuad;
        EXPECT_EQ(goblin->aiController->FindEnemy(false), c.goblinSeesHero ? hero : nullptr) << c.heroQuad;
        EXPECT_EQ(lodger->IsShown(), c.lodgerShown) << c.heroQuad;
        EXPECT_TRUE(hero->IsShown()) << "the hero always shows";
        EXPECT_TRUE(goblin->IsShown()) << "outside every building";
    }
}

// The upper storey open to the sky (a roof terrace): whoever stands there is outside and shows
// whichever storey the hero's building shows, and the enclosed storey below still hides by storey.
TEST_F(BuildingStoreyTest, WhatStandsOnAnOpenPartShowsWhicheverStoreyIsShown) {
    tower.levels[1]->openFlag = 1;
    Fighter* hero = Add("hero", {}, nullptr, ObjectSideFromName("HERO"));
    location.hero = hero;
    Fighter* onTerrace = Add("lookout", {}, nullptr, ObjectSideFromName("NPC"));
    Fighter* below = Add("lodger", {}, nullptr, ObjectSideFromName("NPC"));
    Stand(onTerrace, 'd');
    Stand(below, 'b');
    ASSERT_TRUE(onTerrace->BuildingPlace().open);
    const struct {
        char heroQuad;
        int openLevel;
        bool belowShown;
    } cases[] = {
        {'a', 0, true},   // outside: nothing opens, the ground storey shows
        {'b', 1, true},   // the ground storey is shown
        {'c', 2, false},  // on the terrace the storey below is not shown
    };
    for (const auto& c : cases) {
        Stand(hero, c.heroQuad);
        location.UpdateHeroBuilding();
        ASSERT_EQ(tower.openLevel, c.openLevel) << c.heroQuad;
        EXPECT_TRUE(onTerrace->IsShown()) << c.heroQuad;
        EXPECT_EQ(below->IsShown(), c.belowShown) << c.heroQuad;
    }
}

// A piece tagged for the floor of the storey above carries that storey: the hero on it opens the
// storey above, and an object standing there shows with it.
TEST_F(BuildingStoreyTest, APieceOfTheFloorAboveOpensTheStoreyAboveIt) {
    floors[0].groupLink->memberTag = GroupMemberLink::kFloorsLevelAbove;
    Fighter* hero = Add("hero", {}, nullptr, ObjectSideFromName("HERO"));
    location.hero = hero;
    Fighter* lodger = Add("lodger", {}, nullptr, ObjectSideFromName("NPC"));
    Stand(lodger, 'b');
    Stand(hero, 'b');
    location.UpdateHeroBuilding();
    EXPECT_EQ(tower.openLevel, 2);
    EXPECT_EQ(location.heroBuildingFlags, GroupMemberLink::kFloorsLevelAbove);
    EXPECT_TRUE(lodger->IsShown()) << "it stands on the floor of the hero's storey";
    floors[0].groupLink->memberTag = 0;
    location.UpdateHeroBuilding();
    EXPECT_EQ(tower.openLevel, 1);
    EXPECT_TRUE(lodger->IsShown());
}

// A raiser outside the tower raises a dead ally on the ground storey, but not one on the closed upper
// storey: the storeys separate them as they separate enemies.
TEST_F(BuildingStoreyTest, TheRaiserOutsideLooksOnlyAtDeadAlliesItIsNotSeparatedFrom) {
    const uint32_t side = ObjectSideFromName("ENEMY0");
    for (const char storey : {'b', 'c'}) {
        Fighter* shaman = AddAi({}, ObjectSideFromName("HERO"));
        auto spell = std::make_unique<Spell>();
        auto magic = std::make_unique<ResurrectOtherMagic>();
        magic->resRange[0] = magic->resRange[1] = 1.0f;  // always walks up first
        spell->effect = std::move(magic);
        shaman->aiController->resurrectSpell = std::move(spell);
        Fighter* fallen = Add("fallen", {}, nullptr, side);
        Stand(shaman, 'a');
        Stand(fallen, storey);
        fallen->actionState = Actor::kActionDead;
        const bool raised = shaman->aiController->TryResurrect();
        EXPECT_EQ(raised, storey == 'b') << storey;
        EXPECT_EQ(shaman->order.targetId, raised ? fallen->id : 0) << storey;
        location.dynamicObjects->Remove(shaman, true);
        location.dynamicObjects->Remove(fallen, true);
    }
}

// Within casting range the raiser casts as its own cast: the cast's magic event raises the fallen. A
// raiser busy with another cast does not start.
TEST_F(BuildingStoreyTest, TheRaisersMagicEventRaisesTheFallen) {
    Fighter* shaman = AddAi({}, ObjectSideFromName("HERO"));
    auto spell = std::make_unique<Spell>();
    spell->effect = std::make_unique<ResurrectOtherMagic>();
    shaman->aiController->resurrectSpell = std::move(spell);
    Fighter* fallen = Add("fallen", {}, nullptr, ObjectSideFromName("ENEMY0"));
    Stand(shaman, 'a');
    Stand(fallen, 'a');
    fallen->actionState = Actor::kActionDead;

    shaman->actionState = Actor::kActionCasting;
    EXPECT_FALSE(shaman->aiController->TryResurrectTarget(fallen)) << "busy casting";
    shaman->PlayIdle(0.0f, false);
    ASSERT_TRUE(shaman->aiController->TryResurrectTarget(fallen));
    EXPECT_EQ(shaman->playing, "magic");
    EXPECT_TRUE(fallen->IsDead()) << "not before the event";
    shaman->OnModelEvent(kEventMagic, nullptr, nullptr, 0);  // the magic animation's event
    EXPECT_FALSE(fallen->IsDead());
}

// The order to fly ends idle when the actor stands on a sub-area of kind 1 (its model's ground type)
// or the order names a model whose sub-area is of kind 1; otherwise the actor takes off.
TEST_F(BuildingStoreyTest, AFlightDoesNotLeaveASubAreaOfKindOne) {
    ModelDefinition kinds[2];
    kinds[1].groundType = 1;
    auto* ledge = new PlacedModel;  // registered: the location's objects own it
    ledge->pathArea = std::make_unique<Area>(0u, 0u, 0u);
    ledge->pathArea->carrier = ledge;
    location.levelObjects->Register(ledge);
    Fighter* flyer = Add("flyer", {}, nullptr, ObjectSideFromName("NPC"));
    Stand(flyer, 'a');
    const struct {
        const char* what;
        bool onLedge;
        int ledgeKind;
        bool named;
        bool flies;
    } cases[] = {
        {"on open ground", false, 1, false, true},
        {"on a ledge of kind 0", true, 0, false, true},
        {"on a ledge of kind 1", true, 1, false, false},
        {"naming a ledge of kind 1", false, 1, true, false},
        {"naming a ledge of kind 0", false, 0, true, true},
    };
    for (const auto& c : cases) {
        ledge->definition = &kinds[c.ledgeKind];
        Stand(flyer, 'a');
        if (c.onLedge) ledge->pathArea->AttachPos(flyer->walker);
        flyer->actionState = Actor::kActionApproaching;
        flyer->order = {};
        flyer->order.kind = Actor::kOrderFly;
        flyer->order.point = {40, 0, 10};
        flyer->order.last = c.named ? ledge->id : 0;
        EXPECT_TRUE(flyer->OnPathEnd()) << c.what;
        EXPECT_EQ(flyer->actionState, c.flies ? Actor::kStateFlying : Actor::kActionIdle) << c.what;
        if (c.onLedge) ledge->pathArea->DetachPos(flyer->walker);
    }
    ledge->definition = nullptr;
}

}  // namespace
