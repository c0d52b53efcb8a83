// An actor saved, loaded into a fresh actor of its definition and saved again gives the same bytes:
// the ids, the wielded natural weapon, the hit point maxima and the turn speed as the first save
// left them, whatever the fresh actor started with; an object on the walkable ground keeps the
// point it stood at; and a walk or a wait under way when the location's objects are saved goes on
// once they are read back.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/behaviour_fixture.h"
#include "characters/destructible_fixture.h"
#include "characters/companions/hero.h"
#include "characters/companions/hero_tag.h"
#include "items/weapon.h"
#include "level/area.h"
#include "level/nav_fixture.h"
#include "level/navigation_map.h"
#include "level/nav_route_fixture.h"
#include "support/data_folder.h"

namespace {

class ActorSaveRoundTripTest : public destructible_test::Fixture {
protected:
    // Loads the saved list into the actor as the location does: the reader past "file", then the
    // repairs once everything is read.
    static void LoadAndRepair(Actor& actor, Chunk* list) {
        ChunkReader reader(list);
        reader.Next();
        actor.LoadState(reader);
        actor.AfterLoad();
    }
    static Weapon* Claw() {
        auto* weapon = new Weapon;
        weapon->typeMask = kItemWeapon | kItemMelee;
        weapon->animCode = MakeTag("claw", 4);
        return weapon;
    }
};

TEST_F(ActorSaveRoundTripTest, TheWieldedNaturalWeaponAndTheIdsComeBack) {
    Actor saved;
    saved.SetDefinitionPath("data\\actors\\imp.actor");
    saved.AddNaturalWeapon(Claw());
    ASSERT_NE(saved.wieldedWeapon, nullptr);
    ChunkTree first = destructible_test::Save(saved);

    Actor loaded;  // its definition gives it a claw of its own, with a new id
    loaded.SetDefinitionPath("data\\actors\\imp.actor");
    loaded.AddNaturalWeapon(Claw());
    ASSERT_NE(loaded.uniqueId, saved.uniqueId);
    LoadAndRepair(loaded, first.get());
    EXPECT_EQ(loaded.wieldedWeapon, loaded.naturalWeapons[0]);
    EXPECT_EQ(loaded.weaponTag, MakeTag("claw", 4));
    EXPECT_EQ(loaded.savedUniqueId, saved.uniqueId);
    ChunkTree second = destructible_test::Save(loaded);
    EXPECT_EQ(ChunkBytes(second.get()), ChunkBytes(first.get()));

    // Objects made after the load draw ids above the loaded ones: none is written twice.
    Actor later;
    EXPECT_GT(later.uniqueId, loaded.naturalWeapons[0]->savedUniqueId);
}

TEST_F(ActorSaveRoundTripTest, HitPointMaximaAndTurnSpeedComeBackAsSaved) {
    struct Case {
        const char* name;
        std::function<void(Actor&)> set;     // on the saved actor
        std::function<void(Actor&)> fresh;   // on the actor loaded into, before loading
        std::function<void(const Actor&)> check;
    };
    const Case cases[] = {
        {"a base maximum equal to the maximum, another one rolled by the profile",
         [](Actor& a) { a.baseMaxHitPoints = a.maxHitPoints = a.hitPoints = 64.5f; },
         [](Actor& a) { a.baseMaxHitPoints = 58.7f; },
         [](const Actor& a) {
             EXPECT_EQ(a.baseMaxHitPoints, 64.5f);
             EXPECT_EQ(a.maxHitPoints, 64.5f);
         }},
        {"a base maximum below the maximum",
         [](Actor& a) {
             a.baseMaxHitPoints = 50.0f;
             a.maxHitPoints = 64.5f;
             a.hitPoints = 20.0f;
         },
         [](Actor& a) { a.baseMaxHitPoints = 58.7f; },
         [](const Actor& a) {
             EXPECT_EQ(a.baseMaxHitPoints, 50.0f);
             EXPECT_EQ(a.maxHitPoints, 64.5f);
         }},
        {"a turn at the rotation speed, a copy left at the default turn speed",
         [](Actor& a) { a.rotationSpeed = a.turnSpeed = 360.0f; },
         [](Actor& a) {
             a.rotationSpeed = 360.0f;
             a.turnSpeed = 500.0f;
         },
         [](const Actor& a) { EXPECT_EQ(a.turnSpeed, 360.0f); }},
        {"a turn at a faster speed",
         [](Actor& a) {
             a.rotationSpeed = 360.0f;
             a.turnSpeed = 1080.0f;
         },
         [](Actor& a) { a.rotationSpeed = 360.0f; },
         [](const Actor& a) { EXPECT_EQ(a.turnSpeed, 1080.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor saved;
        saved.SetDefinitionPath("data\\actors\\imp.actor");
        c.set(saved);
        ChunkTree first = destructible_test::Save(saved);
        Actor loaded;
        loaded.SetDefinitionPath("data\\actors\\imp.actor");
        c.fresh(loaded);
        LoadAndRepair(loaded, first.get());
        c.check(loaded);
        ChunkTree second = destructible_test::Save(loaded);
        EXPECT_EQ(ChunkBytes(second.get()), ChunkBytes(first.get()));
    }
}

TEST_F(ActorSaveRoundTripTest, AnObjectOnTheWalkableGroundKeepsTheExactPointItWasSavedAt) {
    struct Case {
        float above;  // over the walkable point
        bool kept;
    } cases[] = {
        {0.0003f, true},  // the walker's own height, a rounding off the quad's plane
        {2.5f, false},    // above the ground: put onto it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.above);
        AreaPos walker;  // outlives the location that owns the object
        Location here;
        nav_test::MakeTerrain(here, {".....", ".....", "....."});
        here.navigationMap->area.CreatePos()->point = {10, 70, -10};
        here.navigationMap->Rebuild(nullptr);
        Vec3 ground;
        ASSERT_TRUE(here.navigationMap->NearestWalkablePoint({5.0f, 3.0f, 5.0f}, &ground, nullptr, nullptr));
        const Vec3 stood{ground.x, ground.y + k.above, ground.z};
        auto* object = new DynamicObject;
        object->SetDefinitionPath("data\\dyn\\a.dynamic");
        here.dynamicObjects->Add(object, true);
        object->walker = &walker;
        object->SetPosition(stood);
        ChunkTree first = destructible_test::Save(*object);
        ChunkReader reader(first.get());
        reader.Next();
        object->LoadState(reader);
        EXPECT_EQ(object->position.y, k.kept ? stood.y : ground.y);
        EXPECT_EQ(walker.point.y, object->position.y);
        ChunkTree second = destructible_test::Save(*object);
        EXPECT_EQ(ChunkBytes(second.get()) == ChunkBytes(first.get()), k.kept);
        object->walker = nullptr;
    }
}

// A damaged save: an actor named as its own helper, and two actors each other's helper. The ring is
// repaired once, where it would close.
TEST_F(ActorSaveRoundTripTest, HelpersLinkedInARingAreRepairedOnce) {
    auto place = [this]() {
        auto* actor = new Actor;
        actor->SetDefinitionPath("data\\actors\\imp.actor");
        location.dynamicObjects->Add(actor, true);
        return actor;
    };
    Actor* self = place();
    self->helpers[0] = self;
    ChunkTree selfSaved = destructible_test::Save(*self);
    self->helpers[0] = nullptr;
    LoadAndRepair(*self, selfSaved.get());
    EXPECT_EQ(self->helpers[0], nullptr) << "no actor helps itself";

    Actor* a = place();
    Actor* b = place();
    a->helpers[0] = b;
    b->helpers[1] = a;
    ChunkTree savedA = destructible_test::Save(*a);
    ChunkTree savedB = destructible_test::Save(*b);
    a->helpers[0] = b->helpers[1] = nullptr;
    for (auto [actor, list] : {std::pair{a, savedA.get()}, std::pair{b, savedB.get()}}) {
        ChunkReader reader(list);
        reader.Next();
        actor->LoadState(reader);
    }
    a->AfterLoad();  // returns: b's repair does not go back to a
    b->AfterLoad();
    // The first read takes its helper; the other's slot would make a its own master's helper, and
    // their removals would send each other away without end: it stays empty.
    EXPECT_EQ(a->helpers[0], b);
    EXPECT_EQ(b->master, a);
    EXPECT_EQ(b->helpers[1], nullptr);
    EXPECT_EQ(a->master, nullptr);
    a->helpers[0] = nullptr;  // the location deletes both
    b->master = nullptr;
}

TEST_F(ActorSaveRoundTripTest, AWeaponWieldedInAHandComesBackInThatHand) {
    const auto sword = []() {
        auto* weapon = new Weapon;
        weapon->typeMask = kItemWeapon | kItemMelee;
        weapon->hand = Actor::kCodeRight;
        weapon->animCode = MakeTag("swrd", 4);
        weapon->SetDefinitionPath("data\\items\\sword.item");
        return weapon;
    };
    Actor saved;
    saved.SetDefinitionPath("data\\actors\\imp.actor");
    ASSERT_TRUE(saved.TakeItem(sword(), false));
    ASSERT_NE(saved.handSets[0][1], nullptr);
    ASSERT_EQ(saved.wieldedWeapon, saved.handSets[0][1]);
    ChunkTree first = destructible_test::Save(saved);

    Actor loaded;
    loaded.SetDefinitionPath("data\\actors\\imp.actor");
    LoadAndRepair(loaded, first.get());
    ASSERT_EQ(loaded.equippedItems.count, 1);
    EXPECT_EQ(loaded.handSets[0][1], loaded.equippedItems[0]);
    EXPECT_EQ(loaded.wieldedWeapon, loaded.equippedItems[0]);
    ChunkTree second = destructible_test::Save(loaded);
    EXPECT_EQ(ChunkBytes(second.get()), ChunkBytes(first.get()));
}

// A hero whose stats were not yet brought up to date when the game was saved (a ring's knowledge
// counted, the mana it gives not): loading recomputes them and puts back only the hit points and
// their maximum; the mana and stamina maxima are those of its level and attributes, the mana and
// stamina below them kept.
TEST_F(ActorSaveRoundTripTest, ALoadKeepsTheHitPointsAndRecomputesTheOtherMaxima) {
    Hero saved;
    saved.SetDefinitionPath("data\\heroes\\a.hero");
    saved.statsChanged = 1;
    saved.RecomputeStats();
    saved.RecomputeLevelStats();
    const float maxMana = saved.maxMana, baseMaxMana = saved.baseMaxMana, maxStamina = saved.maxStamina;
    saved.maxMana = saved.baseMaxMana = maxMana + 4.0f;
    saved.mana = 3.0f;
    saved.maxStamina += 6.0f;
    saved.stamina = 5.0f;
    saved.maxHitPoints += 7.0f;
    saved.hitPoints = 9.0f;
    ChunkTree first = destructible_test::Save(saved);

    Hero loaded;
    loaded.SetDefinitionPath("data\\heroes\\a.hero");
    LoadAndRepair(loaded, first.get());
    EXPECT_EQ(loaded.maxHitPoints, saved.maxHitPoints);
    EXPECT_EQ(loaded.hitPoints, 9.0f);
    EXPECT_EQ(loaded.maxMana, maxMana);
    EXPECT_EQ(loaded.baseMaxMana, baseMaxMana);
    EXPECT_EQ(loaded.mana, 3.0f);
    EXPECT_EQ(loaded.maxStamina, maxStamina);
    EXPECT_EQ(loaded.stamina, 5.0f);
}

// The location's objects saved as a saved game holds them and read back in their place: the
// scripted actors of the behaviour tests, made by the list from their definition file.
class SavedWalkTest : public behaviour_test::BehaviourTest {
protected:
    static constexpr const char* kGuard = "data\\actors\\guard.scripted";
    static void SetUpTestSuite() {
        BehaviourTest::SetUpTestSuite();
        DynamicObjectManager::RegisterKind("SCRIPTED",
                                           [] { return static_cast<DynamicObject*>(new behaviour_test::ScriptedActor); });
    }
    void SetUp() override {
        BehaviourTest::SetUp();
        folder.Write("data/actors/guard.scripted", "(ai (hear 250))\n");
    }
    void TearDown() override {
        PrototypeCache::ClearAll();
        BehaviourTest::TearDown();
    }
    behaviour_test::ScriptedActor* AddGuard(route_test::RouteMap& m, char quad) {
        behaviour_test::ScriptedActor* actor = Add(m, quad);
        actor->SetDefinitionPath(kGuard);
        return actor;
    }
    // Writes the objects' list and reads it back in place of the objects.
    void SaveAndLoad() {
        TestChunkWriter writer;
        writer.BeginList("dyn", 0);
        location.dynamicObjects->WriteSaveChunk(writer);
        writer.EndList(false);
        ChunkTree saved = writer.Take();
        location.dynamicObjects->ReadSaveChunk(saved.get());
        // In view, as the fixture keeps its actors.
        for (DynamicObject* object : location.dynamicObjects->objects)
            location.dynamicObjects->passLists[0].push_back(object);
    }
    behaviour_test::ScriptedActor* Guard(int32_t id) {
        return dynamic_cast<behaviour_test::ScriptedActor*>(location.dynamicObjects->FindById(id));
    }
    void RemoveAll() {
        location.dynamicObjects->passLists[0].clear();
        const std::vector<DynamicObject*> objects = location.dynamicObjects->objects;
        for (DynamicObject* object : objects) location.dynamicObjects->Remove(object, true);
    }

    DataFolder folder;
    // Each guard is made from its kind: a prototype's copy would be a plain actor.
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
};

// Saved a quarter of a second in, each goes on where it was: the run and the script's walk end at
// their goal, the approach beside the one it follows, and the script's wait takes the rest of its
// second before the script's next command sets the walk speed.
TEST_F(SavedWalkTest, ARunAnApproachAndAScriptsWalkAndWaitGoOnAfterLoading) {
    using behaviour_test::Bits;
    using behaviour_test::MakeList;
    using behaviour_test::ScriptedActor;
    route_test::RouteMap m(location, {"a.......b", ".........", "........c"});
    const Vec3 goal = m.Centre('b');
    const auto nearGoal = [&](const ScriptedActor& a) {
        return std::hypot(a.position.x - goal.x, a.position.z - goal.z) < 5.0f;
    };
    const auto idle = [](const ScriptedActor& a) { return (a.actionState & Actor::kActionIdle) != 0; };
    const auto scriptWentOn = [](const ScriptedActor& a) { return a.moveSpeeds[0] == 11.0f; };
    struct Case {
        const char* what;
        uint32_t state;  // as saved
        std::function<void(ScriptedActor&, ScriptedActor& other)> start;
        std::function<bool(const ScriptedActor&)> done;
        // Where it ended, the other actor, and the seconds it took after loading.
        std::function<void(ScriptedActor&, ScriptedActor&, float)> check;
    };
    const Case cases[] = {
        {"a run", Actor::kActionWalking | Actor::kActionRunning,
         [&](ScriptedActor& a, ScriptedActor&) {
             a.runWish = 1;
             ASSERT_TRUE(a.WalkToPoint(goal, 50));
         },
         idle, [&](ScriptedActor& a, ScriptedActor&, float) { EXPECT_TRUE(nearGoal(a)); }},
        {"an approach", Actor::kActionWalking | Actor::kActionApproaching,
         [](ScriptedActor& a, ScriptedActor& other) { ASSERT_TRUE(a.Follow(&other, 30.0f, 0, 35)); }, idle,
         [](ScriptedActor& a, ScriptedActor& other, float) { EXPECT_LT(a.DistanceTo(&other), 30.0f); }},
        {"a script's walk", Actor::kActionWalking | AiController::kStateScripted,
         [&](ScriptedActor& a, ScriptedActor&) {
             Give(&a, MakeList({{kCmdWalkToPoint, 0, 0, 0, nullptr, &goal}, {kCmdWalkSpeed, 11}}));
         },
         scriptWentOn, [&](ScriptedActor& a, ScriptedActor&, float) { EXPECT_TRUE(nearGoal(a)); }},
        {"a script's wait", Actor::kActionWaiting | AiController::kStateScripted,
         [](ScriptedActor& a, ScriptedActor&) {
             Give(&a, MakeList({{kCmdWait, 0, Bits(1.0f), Bits(1.0f)}, {kCmdWalkSpeed, 11}}));
         },
         scriptWentOn, [](ScriptedActor&, ScriptedActor&, float seconds) { EXPECT_NEAR(seconds, 0.75f, 0.07f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll();
        ScriptedActor* actor = AddGuard(m, 'a');
        ScriptedActor* other = AddGuard(m, 'c');
        const int32_t id = actor->id, otherId = other->id;
        c.start(*actor, *other);
        ASSERT_FALSE(HasFatalFailure());
        Step(4);
        ASSERT_EQ(actor->actionState, c.state);
        ASSERT_FALSE(c.done(*actor));

        SaveAndLoad();
        ScriptedActor* loaded = Guard(id);
        ScriptedActor* otherLoaded = Guard(otherId);
        ASSERT_TRUE(loaded && otherLoaded);
        int frames = 0;
        while (!c.done(*loaded) && frames < 200) {
            Step();
            ++frames;
        }
        ASSERT_TRUE(c.done(*loaded));
        c.check(*loaded, *otherLoaded, static_cast<float>(frames * behaviour_test::kFrame));
    }
}

}  // namespace
