// The master's two helper slots on a walkable map (adopted, summoned behind the master, sent away,
// called in turn), summoned creatures, and what a location leaving or deleting them leaves behind.

#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/behaviour_fixture.h"
#include "characters/companions/demon.h"
#include "magic/kinds/summon_magic.h"
#include "magic/spells/spell.h"
#include "characters/objects/object_side.h"
#include "foundation/math/fast_math.h"
#include "gui/manager/gui_manager.h"
#include "items/hero_equipment.h"
#include "platform/lua/script_compat.h"
#include "level/dynamic_object_manager.h"
#include "level/nav_route_fixture.h"
#include "support/data_folder.h"
#include "world/location/location.h"

namespace {

using route_test::RouteMap;

class HelperTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        frameTime = 0.02;
        location.dynamicObjects->SetGrid(4, 4);
        master = Stand("hero", 'm');
        // The camera looks at the master from low z: "behind" lies toward high z.
        location.camera.Eye() = Vec3{map.Centre('m').x, 200.0f, map.Centre('m').z - 40.0f};
    }
    void TearDown() override { frameTime = 0.0; }

    // An actor of that name standing in the named quad and registered with the location.
    Actor* Stand(const char* name, char quad) {
        auto* actor = new Actor;
        actor->definitionName = name;
        actor->ownName = name;
        actor->hitPoints = actor->maxHitPoints = 50.0f;
        location.dynamicObjects->Add(actor, true);
        actor->EnsureWalker();
        actor->PlaceAt(nullptr, map.A(quad), map.Centre(quad));
        return actor;
    }
    // A helper of that name held by nobody yet (not in the location).
    static Actor* Unplaced(const char* name) {
        auto* helper = new Actor;
        helper->definitionName = name;
        helper->ownName = name;
        helper->hitPoints = helper->maxHitPoints = 40.0f;
        return helper;
    }

    Location location;
    RouteMap map{location, {"a........b", "..........", "....m.....", "..........", "..........",
                            "..........", "..........", ".........."}};
    Actor* master = nullptr;
};

TEST_F(HelperTest, AHelperIsCalledBehindTheMasterAndSentAwayAgain) {
    Actor* guardian = Unplaced("Guardian");
    ASSERT_EQ(master->AdoptHelper(guardian), 0) << "the name decides the slot, case ignored";
    EXPECT_EQ(guardian->master, master);
    EXPECT_EQ(guardian->GetSide(), static_cast<uint32_t>(kSidePrivateHelper));
    EXPECT_EQ(master->HelperState(0), Actor::kHelperKept);

    Actor* called = nullptr;
    ASSERT_TRUE(master->CallHelper(0, &called));
    EXPECT_EQ(called, guardian);
    ASSERT_EQ(master->HelperState(0), Actor::kHelperPlaced);
    EXPECT_EQ(guardian->location, &location);
    EXPECT_GT(guardian->position.z, master->position.z) << "behind the master as the camera sees it";
    EXPECT_LE(std::hypot(guardian->position.x - master->position.x, guardian->position.z - master->position.z),
              150.0f);

    ASSERT_TRUE(master->CallHelper(0, nullptr));
    EXPECT_EQ(master->HelperState(0), Actor::kHelperKept) << "called again it goes away";
    EXPECT_EQ(guardian->id, 0);
    EXPECT_EQ(guardian->master, master);
    EXPECT_EQ(location.dynamicObjects->FindById(guardian->id, 0), nullptr);

    ASSERT_TRUE(master->CallHelper(0, nullptr));
    EXPECT_EQ(master->HelperState(0), Actor::kHelperPlaced) << "and comes back at the next call";
    location.dynamicObjects->Clear();  // deletes the master and the placed helper
}

TEST_F(HelperTest, CallingTheOtherSlotSendsThePlacedHelperAway) {
    Actor* guardian = Unplaced("guardian");
    Actor* orb = Unplaced("ORB");
    ASSERT_EQ(master->AdoptHelper(guardian), 0);
    ASSERT_EQ(master->AdoptHelper(orb), 1);
    ASSERT_TRUE(master->CallHelper(0, nullptr));
    ASSERT_EQ(master->HelperState(0), Actor::kHelperPlaced);

    ASSERT_TRUE(master->CallHelper(1, nullptr));
    EXPECT_EQ(master->HelperState(0), Actor::kHelperKept);
    EXPECT_EQ(master->HelperState(1), Actor::kHelperPlaced);
    EXPECT_FALSE(master->CallHelper(2, nullptr)) << "a bad slot";
    location.dynamicObjects->Clear();
}

// A helper adopted again into the slot it holds (a constant helper that finds its commander anew)
// stays that slot's helper, alive, and is sent away to wait for a call, kept or placed alike.
TEST_F(HelperTest, AHelperAdoptedAgainIntoItsOwnSlotStaysItsHelper) {
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "kept");
        Actor* guardian = Unplaced("guardian");
        ASSERT_EQ(master->AdoptHelper(guardian), 0);
        if (placed) {
            ASSERT_TRUE(master->CallHelper(0, nullptr));
            ASSERT_EQ(master->HelperState(0), Actor::kHelperPlaced);
        }
        ASSERT_EQ(master->AdoptHelper(guardian), 0);
        EXPECT_EQ(master->helpers[0], guardian);
        EXPECT_EQ(guardian->master, master);
        EXPECT_EQ(master->HelperState(0), Actor::kHelperKept);
        master->ReleaseHelper(0, false);
    }
    location.dynamicObjects->Clear();
}

// Called, a helper arises facing the way its master wants to go, at once; the master keeps its own
// heading and does not turn toward the helper's.
TEST_F(HelperTest, AnArisingHelperTakesItsMastersWantedHeading) {
    auto* guardian = new behaviour_test::ScriptedActor;  // its "arise" plays
    guardian->definitionName = guardian->ownName = "guardian";
    guardian->hitPoints = guardian->maxHitPoints = 40.0f;
    guardian->SetYaw(200.0f);
    ASSERT_EQ(master->AdoptHelper(guardian), 0);
    master->SetYaw(30.0f);
    master->wantedYaw = 75.0f;  // turning toward 75
    ASSERT_TRUE(master->CallHelper(0, nullptr));
    ASSERT_EQ(guardian->plays.back(), "arise");
    EXPECT_FLOAT_EQ(guardian->yaw, 75.0f);
    EXPECT_FLOAT_EQ(guardian->wantedYaw, 75.0f);
    EXPECT_FLOAT_EQ(master->yaw, 30.0f) << "the master did not turn";
    EXPECT_FLOAT_EQ(master->wantedYaw, 75.0f);
    location.dynamicObjects->Clear();
}

// A helper standing in the location when it is adopted leaves at once, and called it stands on the
// walkable area where it arises, so that routes (to follow its master) can start from there.
TEST_F(HelperTest, AHelperCalledBackWalksFromWhereItArises) {
    Actor* guardian = Stand("guardian", 'a');
    ASSERT_EQ(master->AdoptHelper(guardian), 0);
    ASSERT_EQ(master->HelperState(0), Actor::kHelperKept) << "sent away when adopted";
    ASSERT_TRUE(master->CallHelper(0, nullptr));
    ASSERT_EQ(master->HelperState(0), Actor::kHelperPlaced) << "called back";
    ASSERT_NE(guardian->walker, nullptr);
    EXPECT_NE(guardian->walker->triangle, nullptr) << "it arose off the walkable area";
    EXPECT_LT(std::hypot(guardian->walker->point.x - guardian->position.x, guardian->walker->point.z - guardian->position.z),
              1.0f)
        << "its walker stayed where it was sent away";
    location.dynamicObjects->Clear();
}

// A master that dies sends its placed helpers away: each plays its collapse and leaves the location
// when that ends; one without the animation leaves at once.
TEST_F(HelperTest, AMasterThatDiesSendsItsHelpersAwayCollapsing) {
    auto* guardian = new behaviour_test::ScriptedActor;  // its clips play and end in time
    guardian->definitionName = guardian->ownName = "guardian";
    guardian->hitPoints = guardian->maxHitPoints = 40.0f;
    ASSERT_EQ(master->AdoptHelper(guardian), 0);
    ASSERT_EQ(master->AdoptHelper(Unplaced("orb")), 1);
    ASSERT_TRUE(master->CallHelper(0, nullptr));
    ASSERT_EQ(master->HelperState(0), Actor::kHelperPlaced);
    master->SummonHelper(1);
    ASSERT_EQ(master->HelperState(1), Actor::kHelperPlaced);
    location.dynamicObjects->passLists[0].push_back(guardian);  // on screen: it animates each frame

    master->Die();
    EXPECT_EQ(guardian->plays.back(), "collapse");
    EXPECT_EQ(master->HelperState(0), Actor::kHelperPlaced) << "it stays while it collapses";
    EXPECT_EQ(master->HelperState(1), Actor::kHelperKept) << "no collapse to play: gone at once";
    for (int frame = 0; frame < 20; ++frame) location.dynamicObjects->Update();
    EXPECT_EQ(master->HelperState(0), Actor::kHelperKept);
    EXPECT_EQ(guardian->master, master);
    location.dynamicObjects->Clear();
}

TEST_F(HelperTest, RefusedHelpersChangeNothing) {
    Actor* stranger = Unplaced("wolf");
    EXPECT_EQ(master->AdoptHelper(stranger), -1);
    EXPECT_EQ(stranger->master, nullptr);
    EXPECT_EQ(master->HelperState(0), Actor::kHelperNone);
    EXPECT_EQ(master->HelperState(1), Actor::kHelperNone);
    delete stranger;

    Actor* fallen = Unplaced("guardian");
    ASSERT_EQ(master->AdoptHelper(fallen), 0);
    fallen->hitPoints = 0.0f;
    master->SummonHelper(0);
    EXPECT_EQ(master->HelperState(0), Actor::kHelperKept) << "a helper without hit points stays away";
    location.dynamicObjects->Clear();  // the master's deletion destroys the helper it alone holds
}

TEST_F(HelperTest, ACreatureSummonedTwiceIsListedOnce) {
    Actor* demon = Stand("demon", 'a');
    Actor* other = Stand("imp", 'b');
    master->AdoptSummoned(other, master);
    master->AdoptSummoned(demon, nullptr);
    master->AdoptSummoned(demon, nullptr);
    ASSERT_EQ(master->summoned.size(), 2u);
    // In the order the creatures were made, which unlike their addresses is the same in every run.
    EXPECT_EQ(master->summoned[0], demon);
    EXPECT_EQ(master->summoned[1], other);
    EXPECT_EQ(demon->master, master);
    EXPECT_EQ(demon->GetSide(), static_cast<uint32_t>(kSidePrivateHelper | kSideDemon));
    location.dynamicObjects->Clear();
}

TEST_F(HelperTest, ALocationThatDropsCreaturesAndHelpersLeavesNothingDangling) {
    Actor* demon = Stand("demon", 'a');
    master->AdoptSummoned(demon, nullptr);
    Actor* guardian = Unplaced("guardian");
    ASSERT_EQ(master->AdoptHelper(guardian), 0);
    ASSERT_TRUE(master->CallHelper(0, nullptr));

    // The location deletes a creature still listed: its master forgets it.
    ASSERT_TRUE(location.dynamicObjects->RemoveById(demon->id, true));
    EXPECT_TRUE(master->summoned.empty());

    // The master leaves: its placed helper leaves with it and is kept; a new creature is released.
    Actor* imp = Stand("imp", 'b');
    master->AdoptSummoned(imp, nullptr);
    const int32_t impId = imp->id;
    ASSERT_TRUE(location.dynamicObjects->RemoveById(master->id, false));
    EXPECT_EQ(master->HelperState(0), Actor::kHelperKept);
    EXPECT_TRUE(master->summoned.empty());
    EXPECT_EQ(location.dynamicObjects->FindById(impId, 0), nullptr);
    delete master;  // with the helper it alone holds

    // A whole location torn down with a placed helper and a creature.
    master = Stand("hero", 'm');
    master->AdoptSummoned(Stand("demon", 'a'), nullptr);
    ASSERT_EQ(master->AdoptHelper(Unplaced("orb")), 1);
    ASSERT_TRUE(master->CallHelper(1, nullptr));
    location.dynamicObjects->Clear();
}

// A creature released by id leaves the location's list alone, without its removal step, and is
// deleted only when no spell keeps it; released otherwise it goes through its removal step.
TEST_F(HelperTest, CreaturesReleasedByIdLeaveTheListAloneAndKeptOnesLiveOn) {
    // A demon in service that its spell keeps.
    auto summon = [&](char quad) {
        auto* demon = new Demon;
        demon->definitionName = "demon";
        demon->hitPoints = demon->maxHitPoints = 30.0f;
        demon->keptByOwner = 1;
        location.dynamicObjects->Add(demon, true);
        demon->EnsureWalker();
        demon->PlaceAt(nullptr, map.A(quad), map.Centre(quad));
        demon->demonMode = 1;
        master->AdoptSummoned(demon, nullptr);
        return demon;
    };
    struct Case {
        const char* how;
        bool byId;
        uint8_t demonMode;  // 1: its removal step (which ends demon mode) did not run
    };
    const Case cases[] = {{"by id", true, 1}, {"through its removal", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Demon* demon = summon('a');
        const int32_t id = demon->id;
        master->ReleaseSummoned(demon, c.byId);
        EXPECT_EQ(location.dynamicObjects->FindById(id, 0), nullptr);
        EXPECT_EQ(demon->location, nullptr);
        EXPECT_TRUE(demon->IsFree()) << "the spell cannot call it again";
        EXPECT_EQ(demon->master, nullptr);
        EXPECT_TRUE(master->summoned.empty());
        EXPECT_EQ(demon->demonMode, c.demonMode);
        EXPECT_EQ(demon->walker, nullptr) << "it keeps a place on the walk area it left";
        delete demon;  // as its spell does
    }

    // A master leaving its location releases its creatures by id: the kept one lives on out of the
    // location, the one nobody keeps is deleted with it gone from the list.
    Demon* kept = summon('a');
    Actor* imp = Stand("imp", 'b');
    master->AdoptSummoned(imp, nullptr);
    const int32_t impId = imp->id;
    ASSERT_TRUE(location.dynamicObjects->RemoveById(master->id, false));
    EXPECT_EQ(location.dynamicObjects->FindById(impId, 0), nullptr);
    EXPECT_TRUE(kept->IsFree());
    EXPECT_EQ(kept->master, nullptr);
    EXPECT_EQ(kept->demonMode, 1);
    EXPECT_EQ(kept->walker, nullptr);
    EXPECT_EQ(location.dynamicObjects->objects.size(), 0u);
    delete kept;
    delete master;
}

// The player's control passed to a companion of a creature: its helper, or the demon its own spell
// called. The companion's inventory stands open with the designer's onChangeVis (the window file's
// key). The creature's summoner leaves, which takes the creature out of the list alone, without its
// removal step, and deletes it. Its destructor takes the companion out without the companion's
// removal step: the script does not run inside it (over the half-destroyed creature, whose
// references still read it), and the window goes with its companion unhidden.
TEST_F(HelperTest, ACreatureDeletedOutOfItsLocationRunsNoScriptOfItsCompanionsWindow) {
    RegisterCharacterKinds();  // "DEMON"
    DataFolder data;
    data.Write("data/actors/imp.demon", "(name imp)\n(hp 40)\n(flySpeed 100)\n(demonLifeTime 10)\n(ai (hear 100))\n");
    data.Write("data/magic/imp.spell", "(type DEMON (demon data\\actors\\imp.demon))\n");
    scriptState = OpenScriptState();
    luaL_openlibs(scriptState);
    const std::string script = "closed = 0\nfunction OnClose() closed = closed + 1 end";
    ASSERT_EQ(DoBuffer40(scriptState, script.data(), script.size(), "@designer.lua"), 0);
    for (const bool helper : {true, false}) {
        SCOPED_TRACE(helper ? "its helper" : "its spell's demon");
        master = master ? master : Stand("hero", 'm');
        Actor* creature = Stand("imp", 'm');  // beside its summoner, its helper behind them both
        master->AdoptSummoned(creature, nullptr);
        Actor* companion = nullptr;
        if (helper) {
            companion = Unplaced("guardian");
            ASSERT_EQ(creature->AdoptHelper(companion), 0);
            ASSERT_TRUE(creature->CallHelper(0, nullptr));
            ASSERT_EQ(creature->HelperState(0), Actor::kHelperPlaced);
        } else {
            Spell* call = Spell::CreateFromFile("data\\magic\\imp.spell");
            ASSERT_NE(call, nullptr);
            creature->AddSpell(call);
            auto* kind = dynamic_cast<DemonMagic*>(call->effect.get());
            ASSERT_NE(kind, nullptr);
            const Vec3 point = map.Centre('b');
            ASSERT_TRUE(kind->Execute(creature, nullptr, &point));
            companion = kind->demon;
            ASSERT_NE(location.dynamicObjects->FindById(companion->id, 0), nullptr);
        }
        companion->equipment = new HeroEquipment;
        companion->equipment->name = "companionInventory";
        companion->equipment->onChangeVis.SetName("OnClose");
        location.SetHero(companion);
        ASSERT_TRUE(guiManager.ShowWindow(companion->equipment, true, 0, true));
        ASSERT_EQ(DoBuffer40(scriptState, "closed = 0", 10, "@designer.lua"), 0);
        const WeakRef<Actor> creatureKept = creature, companionKept = companion;

        ASSERT_TRUE(location.dynamicObjects->RemoveById(master->id, false));
        EXPECT_FALSE(creatureKept) << "the creature nobody keeps was not deleted";
        EXPECT_FALSE(companionKept) << "the companion outlived its creature";
        lua_getglobal(scriptState, "closed");
        EXPECT_EQ(lua_tointeger(scriptState, -1), 0) << "the companion's window ran its script inside the destructor";
        lua_pop(scriptState, 1);
        EXPECT_EQ(guiManager.FindWindow("companionInventory", false), nullptr);
        EXPECT_EQ(location.hero, nullptr);
        EXPECT_EQ(location.heroId, 0) << "the location names a hero that is gone";
        EXPECT_EQ(location.dynamicObjects->objects.size(), 0u);
        delete master;
        master = nullptr;
    }
    lua_close(scriptState);
    scriptState = nullptr;
}

TEST(HelperFactorTest, DemonFactorsFollowTheirAttributes) {
    Actor actor;
    actor.attributeSums[kAttrStrongDemon] = 30;
    actor.attributeSums[kAttrEasyDemonCall] = 25;
    EXPECT_FLOAT_EQ(actor.DemonStrengthFactor(), 1.3f);
    EXPECT_FLOAT_EQ(actor.DemonCallCostFactor(), 0.75f);
    actor.attributeSums[kAttrEasyDemonCall] = 95;
    EXPECT_FLOAT_EQ(actor.DemonCallCostFactor(), 0.2f) << "at most 0.8 off";
}

}  // namespace
