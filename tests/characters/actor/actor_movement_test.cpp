// Actor turning and walking on a drawn navigation map: the turning step, the walks to a point and
// away from one with their refusals and run choice, and following the path frame by frame.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "foundation/math/fast_math.h"
#include "level/area.h"
#include "level/dynamic_object_manager.h"
#include "level/nav_route_fixture.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

using route_test::RouteMap;

// Plays nothing: every animation the walk asks for is written down and counts as started.
class WalkingActor : public Actor {
public:
    bool PlayAction(const char* name, float, float, float, uint32_t, uint32_t) override {
        plays.push_back(name);
        return true;
    }
    std::vector<std::string> plays;
};

class ActorMovementTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        frameTime = 0.02;
        location.dynamicObjects->SetGrid(4, 4);
    }
    void TearDown() override { frameTime = 0.0; }
    // The actor standing in the named quad of the map.
    void Stand(RouteMap& m, char quad) {
        actor.location = &location;
        actor.EnsureWalker();
        actor.PlaceAt(nullptr, m.A(quad), m.Centre(quad));
    }
    Location location;  // outlives the actor's walker
    WalkingActor actor;
};

TEST_F(ActorMovementTest, TurnStepSlowsOverTheLastQuarterAndClosesExactly) {
    struct Turn {
        float from, to, after;
    };
    // 500 degrees per second at 0.02 s frames: a full step of 10, never below 5.
    const Turn kTurns[] = {
        {0, 90, 10},      {0, 135, 10},       {355, 90, 5},  // 365 wraps to 5
        {0, 45, 5},       {0, 30, 5},         {0, 3, 3},     // a rest below one step closes exactly
        {359, 1, 1},      {1, 357, 357},      {60, 0, 53.33f},  // 60 / 90 of a full step
        {1, 300, -5.78f},  // turned below 0 the heading stays negative
    };
    for (const Turn& t : kTurns) {
        SCOPED_TRACE(testing::Message() << t.from << " -> " << t.to);
        Actor a;
        a.SetYaw(t.from);
        a.wantedYaw = t.to;
        a.turnSpeed = 500.0f;
        a.TurnStep();
        EXPECT_NEAR(a.yaw, t.after, 0.35f);
        EXPECT_FLOAT_EQ(a.wantedYaw, t.to) << "the frame's turn leaves the wanted heading";
    }
    // A long turn arrives, whatever way it measures the negative headings on the way.
    Actor a;
    a.SetYaw(10.0f);
    a.TurnTowardDirection(Vec3{-1.0f, 0.0f, -0.2f}, 1.0f);
    const float wanted = a.wantedYaw;
    int frames = 0;
    while (a.yaw != wanted && frames < 100) a.TurnStep(), ++frames;
    EXPECT_EQ(a.yaw, wanted);
    EXPECT_LT(frames, 40);
    EXPECT_FLOAT_EQ(a.GetYaw(), wanted) << "GetYaw answers the wanted heading";
}

TEST_F(ActorMovementTest, WalksToAPointAndEndsIdleThere) {
    RouteMap m(location, {"a....", ".....", "....b"});
    Stand(m, 'a');
    ASSERT_TRUE(actor.WalkToPoint(m.Centre('b'), 50));
    EXPECT_EQ(actor.actionState, Actor::kActionWalking);
    EXPECT_EQ(actor.stateFlags, Actor::kActionWalking) << "the location reads the walk in stateFlags";
    ASSERT_FALSE(actor.plays.empty());
    EXPECT_EQ(actor.plays.front(), "walk-start");
    int frames = 0;
    while ((actor.actionState & Actor::kActionWalking) && frames < 500) {
        actor.FollowPath();
        actor.TurnStep();
        ++frames;
    }
    EXPECT_EQ(actor.actionState, Actor::kActionIdle);
    EXPECT_EQ(actor.plays.back(), "idle");
    EXPECT_NEAR(actor.position.x, m.Centre('b').x, 0.1f);
    EXPECT_NEAR(actor.position.z, m.Centre('b').z, 0.1f);
    // About 110 units at 70 per second.
    EXPECT_NEAR(frames * 0.02f, std::hypot(100.0f, 50.0f) / 70.0f, 0.2f);
}

TEST_F(ActorMovementTest, RefusalsLeaveTheStateAlone) {
    RouteMap m(location, {"a...x", "....."});
    Stand(m, 'a');
    actor.moveSpeeds[0] = 0.0f;
    EXPECT_FALSE(actor.WalkToPoint(m.Centre('a'), 50)) << "a walk speed of 0";
    actor.moveSpeeds[0] = 70.0f;
    actor.movementLocked = 1;
    EXPECT_FALSE(actor.WalkToPoint(m.Centre('a'), 50)) << "movement locked";
    actor.movementLocked = 0;
    AreaTriangle* blocked = &m.map.area.triangles[m.map.cells[4]->quads[0]->triangleA];
    EXPECT_FALSE(actor.WalkToAreaPoint(m.map.cells[4]->quads[0]->centre, blocked, 50, true))
        << "a blocked goal";
    EXPECT_EQ(actor.actionState, 1u);
    EXPECT_TRUE(actor.plays.empty());
}

TEST_F(ActorMovementTest, WalkAwayLeadsAwayAndRunsEvenWhenExhausted) {
    RouteMap m(location, {"..............", "..............", "......a.......", "..............",
                          ".............."});
    Stand(m, 'a');
    const Vec3 start = actor.position;
    actor.runWish = 1;
    actor.exhausted = 1;
    ASSERT_TRUE(actor.WalkAwayFrom(Vec3{start.x + 30.0f, 0.0f, start.z}, 100.0f, 50.0f, 0, 0));
    EXPECT_EQ(actor.actionState, Actor::kActionWalking | Actor::kActionRunning);
    EXPECT_FLOAT_EQ(actor.moveSpeed, 125.0f);
    const PathPoint& end = actor.path->points[actor.path->count - 1];
    EXPECT_LT(end.x, start.x - 60.0f) << "westward";
    EXPECT_GT(end.x, start.x - 140.0f) << "about 100 far";
    // The order's walk checks exhaustion.
    ASSERT_TRUE(actor.WalkToPoint(m.Centre('a'), 50));
    EXPECT_EQ(actor.actionState, Actor::kActionWalking);
    EXPECT_FLOAT_EQ(actor.moveSpeed, 70.0f);
    // Rested, a walk under way runs at once while the run wish (the HUD's switch, a behaviour's walk
    // mode) and the run mode (Ctrl held) differ: each inverts the other, and neither undoes the other.
    actor.exhausted = 0;
    actor.runWish = 0;
    actor.SetRunMode(true);
    EXPECT_EQ(actor.actionState, Actor::kActionWalking | Actor::kActionRunning);
    EXPECT_EQ(actor.plays.back(), "run");
    actor.SetRunWish(true);
    EXPECT_EQ(actor.actionState, Actor::kActionWalking);
    EXPECT_FLOAT_EQ(actor.moveSpeed, 70.0f);
    actor.SetRunMode(false);
    EXPECT_EQ(actor.actionState, Actor::kActionWalking | Actor::kActionRunning);
    EXPECT_EQ(actor.runWish, 1) << "letting Ctrl go keeps the wish";
    actor.SetRunWish(false);
    EXPECT_EQ(actor.actionState, Actor::kActionWalking);
}

TEST_F(ActorMovementTest, TheHeroControlsWalkMovesAlongTheMap) {
    RouteMap m(location, {"a....", "....b"});
    Stand(m, 'a');
    actor.WalkToPoint(m.Centre('b'), nullptr, m['b'], 60, 0);
    ASSERT_EQ(actor.actionState, Actor::kActionWalking);
    for (int i = 0; i < 10; ++i) actor.FollowPath();
    EXPECT_GT(actor.position.x, m.Centre('a').x + 5.0f);
}

TEST_F(ActorMovementTest, AHiddenActorSkipsToTheFirstCornerInView) {
    RouteMap m(location, {"a.......#.........", "........#.........", "........#.........",
                          "..................", ".................b"});
    Stand(m, 'a');
    NullDevice device;
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, device.device.get()};
    // Looking down on the right half only: the way round the wall's end lies outside the view.
    ApplyPerspective(*renderDevice, Vec3{400.0f, 250.0f, 60.0f}, Vec3{0.0f, -1.0f, 0.01f}, 60, 0.75f, 1, 1000);
    ASSERT_TRUE(actor.WalkToPoint(m.Centre('b'), 50));
    ASSERT_GE(actor.path->count, 3) << "a corner round the wall";
    actor.trimHiddenPath = 1;
    int firstVisible = -1;
    for (int32_t i = 1; i < actor.path->count && firstVisible < 0; ++i) {
        renderDevice->SetWorldMatrix(nullptr);
        const Vec3 at = actor.path->points[i].Point();
        if (renderDevice->IsBoxVisible(at, at, 0) != 0) firstVisible = i;
    }
    ASSERT_GT(firstVisible, 1) << "at least one hidden corner before it";
    // It jumps over the hidden points and walks in on the leg that ends at the first point in view.
    const Vec3 lastHidden = actor.path->points[firstVisible - 1].Point();
    actor.FollowPath();
    EXPECT_EQ(actor.walker->segment, firstVisible - 1);
    EXPECT_NEAR(actor.position.x, lastHidden.x, 1.5f) << "one frame's walk (1.4 units) from there";
    EXPECT_NEAR(actor.position.z, lastHidden.z, 1.5f);
}

}  // namespace
