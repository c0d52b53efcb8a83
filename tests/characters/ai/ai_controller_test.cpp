// The AI controller: its definition keys, the think timing, the enemy search and engage step, the
// building separation and the saved state.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "characters/ai/ai_controller.h"
#include "characters/ai/ai_profile_table.h"
#include "characters/ai/behaviour_command.h"
#include "characters/duel_fixture.h"
#include "level/building.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"

namespace {

using duel_test::DuelTest;
using duel_test::Fighter;

// A controller read from the text of an AI file.
std::unique_ptr<AiController> ReadController(const std::string& text) {
    // The folder lives only until this function returns, so the controller must have read
    // everything it needs by then. A failed load is reported with the text but still returns the
    // controller, letting the caller's checks run.
    DataFolder folder;
    folder.Write("data/ai/test.ai", text);
    auto controller = std::make_unique<AiController>();
    EXPECT_TRUE(controller->LoadFile("data\\ai\\test.ai")) << text;
    return controller;
}

TEST(AiControllerKeys, EachKeyReadsItsValues) {
    // The unknown key at the end is part of the test: ReadController expects the load to succeed
    // in spite of it.
    auto ai = ReadController(
        "(enemy HERO ENEMY0)\n(hear 40 220)\n(break 1 2)\n(leave 7 90)\n(minDist 30 (200 45) 3)\n"
        "(back ATTACK_BACK AD)\n(lurk 4 60)\n(stay 150 90)\n(commander ENEMY1 70)\n(sensitive 0.5)\n"
        "(defence 100)\n(defenceOnCommand 40)\n(update 0.5)\n(walkWherever 0.1)\n(ignoreNoEnemy 1)\n(unknownKey 3)\n");
    // Several side names after one key are joined into a single bit mask.
    EXPECT_EQ(ai->enemySides, ObjectSideFromName("HERO") | ObjectSideFromName("ENEMY0"));
    EXPECT_FLOAT_EQ(ai->hearRadius, 220.0f) << "the second number is the radius";
    EXPECT_FLOAT_EQ(ai->breakTime, 1.0f);
    EXPECT_FLOAT_EQ(ai->giveUpBreakTime, 2.0f);
    EXPECT_FLOAT_EQ(ai->leaveTime, 7.0f);
    EXPECT_FLOAT_EQ(ai->chaseLimit, 7.0f) << "the chase limit starts at the leave time";
    EXPECT_FLOAT_EQ(ai->leaveDistance, 90.0f);
    EXPECT_FLOAT_EQ(ai->minDistance, 30.0f);
    // Two angles share one integer, the first in the high byte and the second in the low one. The
    // given 200 is clamped to 180 before packing, so the value is 180 x 256 + 45 = 46125.
    EXPECT_EQ(ai->minDistanceAngles, 180 * 256 + 45) << "angles clamped to 0 .. 180";
    EXPECT_EQ(ai->minDistanceHits, 3);
    EXPECT_EQ(ai->backEvents, 9 | 4);
    EXPECT_FLOAT_EQ(ai->lurkTime, 4.0f);
    EXPECT_FLOAT_EQ(ai->lurkRadius, 60.0f);
    EXPECT_EQ(ai->stayChance, 100) << "the chance is clamped";
    EXPECT_FLOAT_EQ(ai->stayDistance, 90.0f);
    EXPECT_EQ(ai->commanderSides, ObjectSideFromName("ENEMY1"));
    EXPECT_FLOAT_EQ(ai->commanderDistance, 70.0f);
    EXPECT_FLOAT_EQ(ai->sensitivity, 0.5f);
    EXPECT_FLOAT_EQ(ai->defenceDistance, 100.0f);
    EXPECT_FLOAT_EQ(ai->defenceOnCommandDistance, 40.0f);
    EXPECT_FLOAT_EQ(ai->updateInterval, 0.5f);
    EXPECT_EQ(ai->ignoreNoEnemy, 1);
    // Only an upper bound is checked: with a break time of 1 the wait may be at most 1.5.
    EXPECT_LE(ai->waitTime, 1.5f) << "the wait starts from the break time";

    // The short forms: a lone number after hear is the radius itself, and a lone angle needs no
    // inner brackets. Here -5 is raised to 0, so the packed value is 0 as well.
    auto single = ReadController("(hear 75)\n(minDist 10 -5)\n");
    EXPECT_FLOAT_EQ(single->hearRadius, 75.0f);
    EXPECT_EQ(single->minDistanceAngles, 0) << "a single angle is clamped too";

    AiController missing;
    EXPECT_FALSE(missing.LoadFile("data\\ai\\missing.ai"));
}

TEST(AiControllerKeys, CloneCopiesParametersAndStartsFresh) {
    auto ai = ReadController("(enemy HERO)\n(hear 50)\n(leave 3)\n");
    // Run-time state is filled in on the source first, so that the zeros and the null found in the
    // copy can only mean that Clone left this state behind.
    ai->targetId = 9;
    ai->thinkTime = 0.2f;
    ai->off = 1;
    ai->stayPoint = std::make_unique<Vec3>(Vec3{1, 2, 3});
    Actor owner;
    // Clone returns a raw pointer that the caller must own. The copy is declared after its actor
    // and so is destroyed before it.
    std::unique_ptr<AiController> copy(ai->Clone(&owner));
    EXPECT_EQ(copy->actor, &owner);
    EXPECT_EQ(copy->enemySides, ai->enemySides);
    EXPECT_FLOAT_EQ(copy->hearRadius, 50.0f);
    // The copy's chase limit is 3 because the leave time read from the file is 3, so the value
    // derived from a key is carried over along with the key's own.
    EXPECT_FLOAT_EQ(copy->chaseLimit, 3.0f);
    EXPECT_EQ(copy->targetId, 0);
    EXPECT_EQ(copy->thinkTime, 0.0f);
    EXPECT_EQ(copy->off, 0);
    EXPECT_EQ(copy->stayPoint, nullptr);
}

TEST(AiControllerKeys, TheProfileOverwritesTheParametersButNotTheEnemies) {
    Actor actor;
    // The actor has two controller pointers, the one in use and its own; both name the same object
    // here, as they do for the other actors set up in these tests.
    actor.aiController = actor.ownAiController = new AiController();
    // These two values are set before the profile is applied and must come through unchanged,
    // which shows that ApplyTo does not simply replace the controller with a fresh one.
    actor.ownAiController->enemySides = 0x10000;
    actor.ownAiController->minDistanceHits = 2;
    AiProfile profile;
    profile.updateInterval = 0.27f;
    profile.hearRadius = 300.0f;
    profile.defenceDistance = 50.0f;
    profile.stayChance = 40;
    profile.ApplyTo(&actor, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(actor.ownAiController->updateInterval, 0.27f);
    EXPECT_FLOAT_EQ(actor.ownAiController->hearRadius, 300.0f);
    EXPECT_FLOAT_EQ(actor.ownAiController->defenceDistance, 50.0f);
    EXPECT_EQ(actor.ownAiController->stayChance, 40);
    EXPECT_EQ(actor.ownAiController->enemySides, 0x10000u);
    EXPECT_EQ(actor.ownAiController->minDistanceHits, 2);
}

// Think time is observed through the quiet time an idle actor gathers.
TEST(AiControllerUpdate, ThinksAtTheIntervalAndCarriesTheRemainder) {
    struct Case {
        float interval;
        std::vector<float> frames;
        float quiet, kept;
    };
    // A frame of 0.6 holds two whole intervals of 0.25, so 0.5 is thought and 0.1 is kept for
    // later. Two frames of 0.1 add up to 0.2, still short of one interval, so nothing is thought
    // and all of it is kept. A negative interval behaves like 0 and keeps no remainder.
    const Case kCases[] = {
        {0.25f, {0.6f}, 0.5f, 0.1f},
        {0.25f, {0.1f, 0.1f}, 0.0f, 0.2f},
        {0.0f, {0.1f, 0.05f}, 0.15f, 0.0f},   // an interval of 0 thinks every frame
        {-1.0f, {0.2f}, 0.2f, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.interval);
        Actor actor;
        AiController ai;
        ai.actor = &actor;
        ai.updateInterval = c.interval;
        // The wait is far longer than the 0.6 seconds fed in at most, so it cannot run out in the
        // middle of a case.
        ai.waitTime = 100.0f;
        for (float frame : c.frames) ai.Update(frame);
        EXPECT_NEAR(ai.quietTime, c.quiet, 1e-5f);
        EXPECT_NEAR(ai.thinkTime, c.kept, 1e-5f);
    }
}

TEST(AiControllerBuildings, SeparationByLevelsStairsAndJoints) {
    Building house, shed;
    BuildingLevel ground(&house), upper(&house), shedFloor(&shed);
    // A place carries the level's number beside the pointer to the level, so the numbers set here
    // must agree with those written in the cases.
    ground.number = shedFloor.number = 1;
    upper.number = 2;
    struct Case {
        const char* what;
        BuildingPlace searcher, candidate;
        bool separated;
    };
    // Empty braces stand for a place outside any building. The last number is the tag of the spot:
    // between neighbouring levels of one building, 1 or 2 on the lower level connects the two,
    // whichever side is searching, while 0 or 4 does not. From outside, level 1 is reachable even
    // when closed, but a higher level only when it is open.
    const Case kCases[] = {
        {"both outside", {}, {}, false},
        {"inside at level 1", {}, {&house, &ground, 1, false, 0}, false},
        {"inside above level 1, closed", {}, {&house, &upper, 2, false, 0}, true},
        {"inside above level 1, open", {&house, &upper, 2, true, 0}, {}, false},
        {"same level", {&house, &upper, 2, false, 0}, {&house, &upper, 2, false, 0}, false},
        {"stairs one level down", {&house, &upper, 2, false, 0}, {&house, &ground, 1, false, 2}, false},
        {"one level down without stairs", {&house, &upper, 2, false, 0}, {&house, &ground, 1, false, 0}, true},
        {"floor of the level above, one down", {&house, &upper, 2, false, 0}, {&house, &ground, 1, false, 1}, false},
        {"searcher's stairs below", {&house, &ground, 1, false, 1}, {&house, &upper, 2, false, 0}, false},
        {"tag bit 4 is no stair", {&house, &ground, 1, false, 4}, {&house, &upper, 2, false, 0}, true},
        {"another building, not joined", {&house, &ground, 1, false, 0}, {&shed, &shedFloor, 1, false, 0}, true},
    };
    for (const Case& c : kCases) EXPECT_EQ(AiIsSeparated(c.searcher, c.candidate), c.separated) << c.what;
    // Joining comes after the loop because the last case needs the two levels unjoined. The same
    // pair of places is then asked about again and must give the opposite answer.
    ground.Join(&shedFloor);
    EXPECT_FALSE(AiIsSeparated({&house, &ground, 1, false, 0}, {&shed, &shedFloor, 1, false, 0}))
        << "a joined level lists the searcher's building and level";
}

// Adds fighters that search for enemies on their own to the duel setup. Tests either ask FindEnemy
// for its choice or let Think act on it.
class AiSearchTest : public DuelTest {
public:
    Fighter* AddAi(const Vec3& at, uint32_t enemies) {
        Fighter* fighter = Add("ai", at, duel_test::MakeWeapon(1, 20, 30, 40, 1, 2), ObjectSideFromName("ENEMY0"));
        auto* ai = new AiController();
        // Controller and fighter must point at each other before Think or FindEnemy is called. The
        // wait of 0 lets the first Think search at once, and an enemy mask of 0 gives a fighter
        // that looks for nobody.
        ai->actor = fighter;
        ai->enemySides = enemies;
        ai->waitTime = 0.0f;
        fighter->aiController = fighter->ownAiController = ai;
        return fighter;
    }
};

TEST_F(AiSearchTest, AnEnemyActorEngagesTheNearestHero) {
    const uint32_t hero = ObjectSideFromName("HERO");
    Fighter* goblin = AddAi({0, 0, 0}, hero);
    Fighter* near = Add("near", {100, 0, 0}, nullptr, hero);
    Add("far", {160, 0, 0}, nullptr, hero);
    // The friend at 50 is closer than the hero at 100 but stands on the goblin's own side, so a
    // search going by distance alone would pick the wrong one.
    Add("friend", {50, 0, 0}, nullptr, ObjectSideFromName("ENEMY0"));
    EXPECT_EQ(goblin->aiController->FindEnemy(false), near);
    // Think has to carry the choice through: the controller remembers the target's id and the
    // fighter itself is set to target it.
    goblin->aiController->Think(0.3f);
    EXPECT_EQ(goblin->aiController->targetId, near->id);
    EXPECT_TRUE(goblin->IsTargeting(near->id));

    Fighter* calm = AddAi({0, 0, 300}, 0);
    calm->aiController->Think(0.3f);
    EXPECT_EQ(calm->aiController->targetId, 0) << "no enemy sides: no search";
}

TEST_F(AiSearchTest, WithADefenceDistanceOnlyNearOrHostileEnemiesAreEngaged) {
    const uint32_t hero = ObjectSideFromName("HERO");
    Fighter* guard = AddAi({0, 0, 0}, hero);
    guard->aiController->defenceDistance = 100.0f;
    // Both heroes start outside the defence distance of 100, at 120 and 150, and neither is
    // hostile yet, so the guard finds nobody.
    Add("passer", {120, 0, 0}, nullptr, hero);
    Fighter* attacker = Add("attacker", {0, 0, 150}, nullptr, hero);
    EXPECT_EQ(guard->aiController->FindEnemy(false), nullptr);
    // Writing the order directly makes the attacker hostile without running an attack. It needs
    // both the kind and the guard's id, and it then counts although it stands at 150, farther away
    // than the passer at 120.
    attacker->order.kind = Actor::kOrderAttack;
    attacker->order.targetId = guard->id;
    EXPECT_EQ(guard->aiController->FindEnemy(false), attacker) << "it targets the guard; the nearer one does not";
    // At 90 this hero is inside the distance of 100 and needs no hostile order; being nearer, it
    // also wins over the attacker at 150.
    Fighter* close = Add("close", {-90, 0, 0}, nullptr, hero);
    EXPECT_EQ(guard->aiController->FindEnemy(false), close) << "within the defence distance";
}

TEST(AiControllerSave, ChunksComeInOrderAndReadBack) {
    AiController ai;
    ai.sensitivity = 0.5f;
    ai.stayChance = 30;
    ai.stayDistance = 120.5f;
    // The optional parts, namely the stay point, the behaviour list and the possession, are all
    // created so that each has something to write. The behaviour list stays empty and must still
    // come back as a list, not as null.
    ai.stayPoint = std::make_unique<Vec3>(Vec3{1, 2, 3});
    ai.thinkTime = 0.1f;
    ai.waitTime = 0.2f;
    ai.chaseLimit = 6.0f;
    ai.closeHits = 2;
    ai.targetId = 7;
    ai.commanderId = 5;
    ai.commanderApproach = 12;
    ai.behaviour = std::make_unique<BehaviourCommandList>();
    ai.defenceDistance = 80.0f;
    ai.off = 2;
    ai.offTime = 1.5f;
    ai.possession = std::make_unique<AiController::Possession>(AiController::Possession{0x20000, 2.5f});
    ai.enemySides = 0x10000;
    TestChunkWriter writer;
    // Save writes its elements into whatever list is open, so the caller has to open and close one
    // around it. Load is later given that same list.
    writer.BeginList("ai", 0);
    ai.Save(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    std::vector<std::string> tags;
    for (uint32_t i = 0; i < saved->Count(); ++i) tags.push_back(saved->Child(i)->NameString());
    // Comparing whole vectors checks the order as well as the presence of the tags; a missing,
    // extra or moved element fails.
    EXPECT_EQ(tags, (std::vector<std::string>{"sens", "stay", "styP", "time", "amda", "trgI", "comm", "beha", "defe",
                                              "off", "offT", "poss", "enem"}));

    // Loading goes into a new controller, so the values checked below can only come from the saved
    // elements or from its initial state.
    AiController back;
    back.Load(saved.get());
    EXPECT_FLOAT_EQ(back.sensitivity, 0.5f);
    EXPECT_EQ(back.stayChance, 30);
    EXPECT_FLOAT_EQ(back.stayDistance, 120.0f) << "saved truncated";
    ASSERT_NE(back.stayPoint, nullptr);
    EXPECT_FLOAT_EQ(back.stayPoint->z, 3.0f);
    EXPECT_FLOAT_EQ(back.waitTime, 0.2f);
    EXPECT_FLOAT_EQ(back.chaseLimit, 6.0f);
    EXPECT_EQ(back.closeHits, 2);
    EXPECT_EQ(back.targetId, 7);
    EXPECT_EQ(back.commanderId, 5);
    EXPECT_EQ(back.commanderApproach, 12);
    EXPECT_NE(back.behaviour, nullptr);
    EXPECT_FLOAT_EQ(back.defenceDistance, 80.0f);
    EXPECT_EQ(back.off, 2);
    EXPECT_FLOAT_EQ(back.offTime, 1.5f);
    ASSERT_NE(back.possession, nullptr);
    EXPECT_EQ(back.possession->savedEnemySides, 0x20000);
    EXPECT_FLOAT_EQ(back.possession->timeLeft, 2.5f) << "the time's bit pattern";
    EXPECT_EQ(back.enemySides, 0x10000u);
}

TEST(AiControllerSave, ShortElementsReadNothingPastTheirEnd) {
    TestChunkWriter writer;
    writer.BeginList("ai", 0);
    // The first argument is the number of values that follow. Each element here is cut short, and
    // a field whose value is missing must keep its initial value: the chase limit stays 5 and the
    // commander approach 35.
    writer.AddFloats(2, "time", 0.3f, 0.4f);
    writer.AddInts(2, "comm", 4, 9);
    writer.AddInts(1, "poss", 8);
    writer.AddFloats(1, "styP", 5.0f);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    AiController ai;
    ai.Load(saved.get());
    EXPECT_FLOAT_EQ(ai.waitTime, 0.4f);
    EXPECT_FLOAT_EQ(ai.quietTime, 0.0f);
    EXPECT_FLOAT_EQ(ai.chaseLimit, 5.0f) << "the initial value";
    EXPECT_EQ(ai.commanderId, 9);
    EXPECT_EQ(ai.constantHelper, 0);
    EXPECT_EQ(ai.commanderApproach, 35);
    // One number is enough to create the possession, and its missing time reads as 0. The stay
    // point works the same way: it is created from a single coordinate and y is 0.
    ASSERT_NE(ai.possession, nullptr);
    EXPECT_EQ(ai.possession->timeLeft, 0.0f);
    ASSERT_NE(ai.stayPoint, nullptr);
    EXPECT_EQ(ai.stayPoint->y, 0.0f);
}

}  // namespace

namespace {

// Counts the frames it is animated while out of sight.
class Watched : public Actor {
public:
    // Replaces the real animation with a counter, so the test can tell from outside whether Update
    // took the off-screen path.
    void AnimateOffScreen() override { ++hiddenFrames; }
    int hiddenFrames = 0;
};

}  // namespace

// An actor out of sight is animated when it belongs to the hero's group (the location's active AI
// group) or is marked to update always; others wait until they are seen again.
TEST(AiControllerActiveGroup, OutOfSightOnlyTheHerosGroupIsAnimated) {
    InitMathTables();
    Location location;
    // The grid is set up before the first actor is added to the location.
    location.dynamicObjects->SetGrid(4, 4);
    // Every actor gets a controller linked in both directions and is handed to the location's
    // objects; the test deletes none of them itself.
    const auto make = [&location] {
        auto* actor = new Watched;
        location.dynamicObjects->Add(actor, true);
        actor->aiController = actor->ownAiController = new AiController();
        actor->aiController->actor = actor;
        return actor;
    };
    Watched* hero = make();
    location.hero = hero;
    Watched* follower = make();
    Watched* stranger = make();
    Watched* loner = make();
    Watched* watchman = make();
    watchman->alwaysUpdate = 1;
    Watched* strangerFriend = make();
    // The second group shows that merely belonging to a group is not enough; it must be the
    // hero's. The loner has no group at all, and the watchman has none either but is marked to
    // update always.
    ActorGroupList::FromArray({hero, follower});
    ActorGroupList::FromArray({stranger, strangerFriend});
    const struct {
        Watched* actor;
        int frames;
    } cases[] = {{follower, 1}, {stranger, 0}, {loner, 0}, {watchman, 1}};
    // Each actor is updated exactly once, so its counter is 1 if it was animated and 0 if it was
    // left waiting.
    for (const auto& c : cases) {
        c.actor->Update();
        EXPECT_EQ(c.actor->hiddenFrames, c.frames) << c.actor->id;
    }
    // The follower is still in its group, but without a hero that group is no longer the active
    // one. Its counter therefore stays at 1 after the second update instead of reaching 2.
    location.hero = nullptr;
    follower->Update();
    EXPECT_EQ(follower->hiddenFrames, 1) << "no hero: no active group";
}
