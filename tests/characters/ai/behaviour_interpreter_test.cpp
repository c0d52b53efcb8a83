// Behaviour lists run frame by frame on a walkable map: passes and loop counts, walks in a loop,
// jumps and random blocks, animations that take time or not, resuming after an interruption, the
// bound on a list that never takes time, and file names from outside the data folders.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "characters/behaviour_fixture.h"
#include "foundation/math/random.h"
#include "support/log_capture.h"

namespace {

using behaviour_test::BehaviourTest;
using behaviour_test::MakeList;
using behaviour_test::Row;
using behaviour_test::ScriptedActor;
using route_test::RouteMap;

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
        Give(actor, MakeList({{kCmdSetFlag, 0, 1, 0, "seen"}, {kCmdLabel, 4}}, c.loops));
        AiController* ai = actor->aiController;
        int dropped = ai->behaviour ? -1 : 0;
        for (int frame = 1; frame <= 6 && dropped < 0; ++frame) {
            ASSERT_TRUE(ai->behaviour->waiting) << "nothing took time: run again next frame";
            EXPECT_EQ(ai->behaviour->step, 0);
            Step();
            if (!ai->behaviour) dropped = frame;
        }
        EXPECT_EQ(dropped, c.framesToDrop);
        if (!ai->behaviour) {
            EXPECT_FALSE(actor->actionState & AiController::kStateScripted);
        }
        ai->DropBehaviour();
    }
}

// A looping walk between three points: each walk takes the frames it needs, the list goes on at the
// path's end and starts over after the last one.
TEST_F(BehaviourTest, AWalkingRouteGoesRoundAndRound) {
    RouteMap m(location, {"a...b", ".....", "c...."});
    ScriptedActor* actor = Add(m, 'a');
    const Vec3 a = m.Centre('a'), b = m.Centre('b'), c = m.Centre('c');
    Give(actor, MakeList({{kCmdWalkToPoint, 0, 0, 0, nullptr, &b},
                          {kCmdWalkToPoint, 0, 0, 0, nullptr, &c},
                          {kCmdWalkToPoint, 0, 0, 0, nullptr, &a}},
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

// The walk mode and the animation names go through the actor: a start animation makes the next walk
// begin with it, "<DEFAULT>" takes the default again, an own idle has no bore, the walk mode is the
// run wish (Ctrl's run mode stays apart).
TEST_F(BehaviourTest, WalkModeAndAnimationNamesAreTheActorsOwn) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    actor->animationNames[1] = "sprint";
    actor->animationBits |= Actor::kHasBore;
    Give(actor, MakeList({{kCmdWalkStartAnim, 0, 0, 0, "stagger"},
                          {kCmdWalkAnim, 0, 1, 0, "<DEFAULT>"},
                          {kCmdSetIdleAnim, 0, 0, 0, "yawn"},
                          {kCmdWalkMode, 1}}));
    EXPECT_EQ(actor->animationNames[2], "stagger");
    EXPECT_EQ(actor->startAnimationWishes, 4 | 2);
    EXPECT_TRUE(actor->animationNames[1].empty());
    EXPECT_EQ(actor->animationNames[4], "yawn");
    EXPECT_FALSE(actor->animationBits & Actor::kHasBore);
    EXPECT_EQ(actor->runWish, 1);
    EXPECT_EQ(actor->runToggle, 0);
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
         {{kCmdJumpToLabel, 7, 0, 100}, {kCmdWalkSpeed, 11}, {kCmdLabel, 7}, {kCmdSensitive, behaviour_test::Bits(0.5f)}},
         70},
        {"probability 0 never does", {{kCmdJumpToLabel, 7, 0, 0}, {kCmdWalkSpeed, 11}, {kCmdLabel, 7}}, 11},
        {"a missing label goes on", {{kCmdJumpToLabel, 8, 0, 100}, {kCmdWalkSpeed, 11}, {kCmdLabel, 7}}, 11},
        {"a random begin without an end skips one command",
         {{kCmdRandomBegin}, {kCmdWalkSpeed, 11}, {kCmdSensitive, behaviour_test::Bits(0.5f)}},
         70},
        {"a block of one runs it and goes on after its end",
         {{kCmdRandomBegin}, {kCmdWalkSpeed, 22}, {kCmdRandomEnd}, {kCmdSensitive, behaviour_test::Bits(0.5f)}},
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
        Give(actor, MakeList({{kCmdRandomBegin}, {kCmdWalkSpeed, 11}, {kCmdWalkSpeed, 22}, {kCmdWalkSpeed, 33}, {kCmdRandomEnd},
                              {kCmdSensitive, behaviour_test::Bits(0.5f)}}));
        ++picked[actor->moveSpeeds[0]];
        ASSERT_FLOAT_EQ(actor->aiController->sensitivity, 0.5f);
    }
    ASSERT_EQ(picked.size(), 3u);
    for (const auto& [speed, count] : picked) EXPECT_GE(count, 60) << speed;
}

TEST_F(BehaviourTest, AnimationsTakeTimeUnlessEndless) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    Give(actor, MakeList({{kCmdAnim, 0, -1, 1, "dance"}, {kCmdWalkSpeed, 11}, {kCmdAnim, 0, 2, 2, "bow"}, {kCmdWalkSpeed, 22}}));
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
    Give(actor, MakeList({{kCmdWaitForFlag, 0, 1, 0, "gate"}, {kCmdWait, 0, behaviour_test::Bits(0.5f), behaviour_test::Bits(0.5f)}, {kCmdWalkSpeed, 11}}));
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
    Give(actor, MakeList({{kCmdAnim, 0, 1, 1, "stretch"},
                          {kCmdBlockBegin},
                          {kCmdAnim, 0, 1, 1, "first"},
                          {kCmdAnim, 0, 1, 1, "second"},
                          {kCmdBlockEnd},
                          {kCmdAnim, 0, 1, 1, "last"}}));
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
    Give(actor, MakeList({{kCmdLabel, 1}, {kCmdSetFlag, 0, 1, 0, "spin"}, {kCmdJumpToLabel, 1, 0, 100}, {kCmdWalkSpeed, 11}}));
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
        Give(actor, MakeList({{kCmdFx, 0, 0, 0, "../../etc/passwd"},
                              {kCmdPlaySound, 0, 0, 500, "/etc/passwd"},
                              {kCmdAddWeapon, 0, 0, 0, "..\\..\\x.weapon"},
                              {kCmdWalkSpeed, 11}}));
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
    Give(actor, MakeList({{kCmdDie}, {kCmdWalkSpeed, 11}}, 0));
    EXPECT_FALSE(actor->aiController->behaviour);
    EXPECT_FLOAT_EQ(actor->moveSpeeds[0], 70.0f);
    EXPECT_TRUE(actor->actionState & (Actor::kActionDying | Actor::kActionDead));
}

}  // namespace
