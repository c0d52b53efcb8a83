// Behaviour lists run frame by frame on a walkable map: passes and loop counts, walks in a loop,
// jumps and random blocks, animations that take time or not, resuming after an interruption, the
// bound on a list that never takes time, and file names from outside the data folders.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "behaviour_fixture.h"
#include "foundation/random.h"
#include "support/log_capture.h"

namespace {

using behaviour_test::BehaviourTest;
using behaviour_test::Bits;
using behaviour_test::MakeList;
using behaviour_test::Row;
using behaviour_test::ScriptedActor;
using route_test::RouteMap;

constexpr int kAnim = 1, kWalkToPoint = 6, kWalkSpeed = 13, kJumpToLabel = 19, kLabel = 20, kWait = 21,
              kSetFlag = 22, kWaitForFlag = 23, kSensitive = 29, kDie = 39, kPlaySound = 42, kAddWeapon = 57,
              kBlockBegin = 61, kBlockEnd = 62, kRandomBegin = 63, kRandomEnd = 64, kFx = 65;

// A list that starts nothing runs through in one call; loop count 0 runs it again every frame, n
// runs it n times and then drops it.
TEST_F(BehaviourTest, LoopCountsRunPassesUntilTheListIsDropped) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    struct Case {
        int16_t loops;
        int framesToDrop;  // -1: never
    };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{0, -1}}) {
        SCOPED_TRACE(c.loops);
        Give(actor, MakeList({{kSetFlag, 0, 1, 0, "seen"}, {kLabel, 4}}, c.loops));
        AiController* ai = actor->aiController;
        int dropped = ai->behaviour ? -1 : 0;
        for (int frame = 1; frame <= 6 && dropped < 0; ++frame) {
            ASSERT_TRUE(ai->behaviour->waiting) << "nothing took time: run again next frame";
            EXPECT_EQ(ai->behaviour->step, 0);
            Step();
            if (!ai->behaviour) dropped = frame;
        }
        EXPECT_EQ(dropped, c.framesToDrop);
        if (!ai->behaviour) EXPECT_FALSE(actor->actionState & AiController::kStateScripted);
        ai->DropBehaviour();
    }
}

// A looping walk between three points: each walk takes the frames it needs, the list goes on at the
// path's end and starts over after the last one.
TEST_F(BehaviourTest, AWalkingRouteGoesRoundAndRound) {
    RouteMap m(location, {"a...b", ".....", "c...."});
    ScriptedActor* actor = Add(m, 'a');
    const Vec3 a = m.Centre('a'), b = m.Centre('b'), c = m.Centre('c');
    Give(actor, MakeList({{kWalkToPoint, 0, 0, 0, nullptr, &b},
                          {kWalkToPoint, 0, 0, 0, nullptr, &c},
                          {kWalkToPoint, 0, 0, 0, nullptr, &a}},
                         0));
    ASSERT_TRUE(actor->actionState & Actor::kActionWalking);
    EXPECT_TRUE(actor->actionState & AiController::kStateScripted);
    std::string visits;
    char last = 'a';
    for (int frame = 0; frame < 400 && visits.size() < 7; ++frame) {
        Step();
        for (char quad : {'a', 'b', 'c'}) {
            const Vec3 p = m.Centre(quad);
            // A frame's step is 70 x 0.0625 units; a walk that ends goes on along the next one.
            if (std::hypot(actor->position.x - p.x, actor->position.z - p.z) < 4.5f && quad != last) {
                visits += quad;
                last = quad;
            }
        }
    }
    EXPECT_EQ(visits, "bcabcab");
    EXPECT_EQ(actor->aiController->behaviour->loopCount, 0);
}

// Which of the marked commands ran: each marker sets the walk speed to its own value.
TEST_F(BehaviourTest, JumpsAndRandomBlocks) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    struct Case {
        const char* what;
        std::initializer_list<Row> rows;
        float speed;
    };
    const Case kCases[] = {
        {"probability 100 always jumps",
         {{kJumpToLabel, 7, 0, 100}, {kWalkSpeed, 11}, {kLabel, 7}, {kSensitive, Bits(0.5f)}},
         70},
        {"probability 0 never does", {{kJumpToLabel, 7, 0, 0}, {kWalkSpeed, 11}, {kLabel, 7}}, 11},
        {"a missing label goes on", {{kJumpToLabel, 8, 0, 100}, {kWalkSpeed, 11}, {kLabel, 7}}, 11},
        {"a random begin without an end skips one command",
         {{kRandomBegin}, {kWalkSpeed, 11}, {kSensitive, Bits(0.5f)}},
         70},
        {"a block of one runs it and goes on after its end",
         {{kRandomBegin}, {kWalkSpeed, 22}, {kRandomEnd}, {kSensitive, Bits(0.5f)}},
         22},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        actor->moveSpeeds[0] = 70.0f;
        actor->aiController->sensitivity = 1.0f;
        Give(actor, MakeList(c.rows));
        EXPECT_FLOAT_EQ(actor->moveSpeeds[0], c.speed);
        EXPECT_FALSE(actor->aiController->behaviour) << "one pass, then dropped";
    }
    EXPECT_FLOAT_EQ(actor->aiController->sensitivity, 0.5f);

    // A block of three picks exactly one, each about as often.
    UseTable({0.1f, 0.5f, 0.9f, 0.3f, 0.7f});
    std::map<float, int> picked;
    for (int i = 0; i < 300; ++i) {
        actor->moveSpeeds[0] = 70.0f;
        actor->aiController->sensitivity = 1.0f;
        Give(actor, MakeList({{kRandomBegin}, {kWalkSpeed, 11}, {kWalkSpeed, 22}, {kWalkSpeed, 33}, {kRandomEnd},
                              {kSensitive, Bits(0.5f)}}));
        ++picked[actor->moveSpeeds[0]];
        ASSERT_FLOAT_EQ(actor->aiController->sensitivity, 0.5f);
    }
    ASSERT_EQ(picked.size(), 3u);
    for (const auto& [speed, count] : picked) EXPECT_GE(count, 60) << speed;
}

TEST_F(BehaviourTest, AnimationsTakeTimeUnlessEndless) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    Give(actor, MakeList({{kAnim, 0, -1, 1, "dance"}, {kWalkSpeed, 11}, {kAnim, 0, 2, 2, "bow"}, {kWalkSpeed, 22}}));
    EXPECT_EQ(actor->Shown(), (std::vector<std::string>{"dance", "bow"})) << "the endless one goes on at once";
    EXPECT_FLOAT_EQ(actor->moveSpeeds[0], 11.0f);
    EXPECT_EQ(actor->idleChangeLock, 1);
    Step(7);  // two loops of 0.25 s
    EXPECT_FLOAT_EQ(actor->moveSpeeds[0], 11.0f);
    Step();
    EXPECT_FLOAT_EQ(actor->moveSpeeds[0], 22.0f) << "the list goes on when the clip ends";
    EXPECT_FALSE(actor->aiController->behaviour);
}

TEST_F(BehaviourTest, WaitsTakeTheirTimeAndFlagsWithoutOwnerPass) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    Give(actor, MakeList({{kWaitForFlag, 0, 1, 0, "gate"}, {kWait, 0, Bits(0.5f), Bits(0.5f)}, {kWalkSpeed, 11}}));
    EXPECT_EQ(actor->actionState & Actor::kActionWaiting, Actor::kActionWaiting)
        << "no owner event: the flag reads as expected";
    Step(7);
    EXPECT_FLOAT_EQ(actor->moveSpeeds[0], 70.0f);
    Step(2);
    EXPECT_FLOAT_EQ(actor->moveSpeeds[0], 11.0f);
}

// A hit takes the list's state away; the next run starts again at the command after the last
// BLOCK_BEGIN instead of where it stopped.
TEST_F(BehaviourTest, AnInterruptedListResumesAfterItsBlockBegin) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    Give(actor, MakeList({{kAnim, 0, 1, 1, "stretch"},
                          {kBlockBegin},
                          {kAnim, 0, 1, 1, "first"},
                          {kAnim, 0, 1, 1, "second"},
                          {kBlockEnd},
                          {kAnim, 0, 1, 1, "last"}}));
    Step(4);  // stretch ends, first begins
    Step(4);  // first ends, second begins
    EXPECT_EQ(actor->Shown(), (std::vector<std::string>{"stretch", "first", "second"}));
    // The hit: the clip is cut short and the actor stands idle without the list's state bit.
    actor->clipLeft = -1.0f;
    actor->PlayIdle(0.2f, true);
    ASSERT_FALSE(actor->actionState & AiController::kStateScripted);
    actor->aiController->waitTime = 0.0f;
    Step(30);
    EXPECT_EQ(actor->Shown(), (std::vector<std::string>{"stretch", "first", "second", "first", "second", "last"}));
    EXPECT_FALSE(actor->aiController->behaviour);
}

// A list that only jumps back to its label would loop for ever inside one call.
TEST_F(BehaviourTest, AListThatNeverTakesTimeStopsAtTheBoundAndGoesOnNextFrame) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    LogCapture log;
    Give(actor, MakeList({{kLabel, 1}, {kSetFlag, 0, 1, 0, "spin"}, {kJumpToLabel, 1, 0, 100}, {kWalkSpeed, 11}}));
    AiController* ai = actor->aiController;
    ASSERT_TRUE(ai->behaviour);
    EXPECT_TRUE(ai->behaviour->waiting);
    EXPECT_LT(ai->behaviour->step, 3) << "the step is kept inside the loop";
    uint8_t out = 0;
    EXPECT_FALSE(RunBehaviourScript(ai, &out)) << "at the bound the call returns false";
    EXPECT_TRUE(ai->behaviour->waiting);
    Step(3);
    EXPECT_FLOAT_EQ(actor->moveSpeeds[0], 70.0f);
    const std::string text = LogCapture::Text();
    const size_t first = text.find("ran 10000 commands");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("ran 10000 commands", first + 1), std::string::npos) << "reported once";
}

TEST_F(BehaviourTest, FileNamesFromOutsideTheDataFoldersAreRefused) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    LogCapture log;
    for (int pass = 0; pass < 2; ++pass)
        Give(actor, MakeList({{kFx, 0, 0, 0, "../../etc/passwd"},
                              {kPlaySound, 0, 0, 500, "/etc/passwd"},
                              {kAddWeapon, 0, 0, 0, "..\\..\\x.weapon"},
                              {kWalkSpeed, 11}}));
    EXPECT_FLOAT_EQ(actor->moveSpeeds[0], 11.0f) << "the list goes on";
    EXPECT_TRUE(actor->carriedItems.count == 0 && !actor->wieldedWeapon);
    const std::string text = LogCapture::Text();
    for (const char* name : {"\"../../etc/passwd\"", "\"/etc/passwd\"", "\"..\\..\\x.weapon\""}) {
        const size_t first = text.find(name);
        EXPECT_NE(first, std::string::npos) << name;
        EXPECT_EQ(text.find(name, first + 1), std::string::npos) << name << " reported once";
    }
}

TEST_F(BehaviourTest, DyingEndsTheCallAndTheList) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    Give(actor, MakeList({{kDie}, {kWalkSpeed, 11}}, 0));
    EXPECT_FALSE(actor->aiController->behaviour);
    EXPECT_FLOAT_EQ(actor->moveSpeeds[0], 70.0f);
    EXPECT_TRUE(actor->actionState & (Actor::kActionDying | Actor::kActionDead));
}

}  // namespace
