// Where a dynamic object stands and how it gets there: placing on the walkable ground with and
// without a walker, distances, ray picking, and the thrown, jumping and straight flights with their
// per-frame step.

#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/flight_path.h"
#include "foundation/math/collision.h"
#include "foundation/math/fast_math.h"
#include "level/area.h"
#include "level/nav_route_fixture.h"
#include "models/nodes/model_node.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

class PlacementTest : public testing::Test {
protected:
    // The math tables are filled once, before the first test of the suite needs them.
    static void SetUpTestSuite() { InitMathTables(); }
    // Several tests set the global frame time, and it must not carry over into the next test. The
    // frame counter is looked after by the scoped member.
    void TearDown() override { frameTime = 0.0; }

    // The launch angle in degrees of the throw ThrowTo starts.
    static float LaunchAngle(const DynamicObject& object) {
        EXPECT_NE(object.flight, nullptr);
        // The EXPECT above reports a missing flight but does not stop, so null is caught again
        // here. The cast below is valid only for a ballistic flight; -1 matches no expected angle.
        if (!object.flight || object.flight->kind != FlightPath::kBallistic) return -1.0f;
        return static_cast<const BallisticFlight*>(object.flight)->angle * 57.29578f;
    }

    ScopedValue<int> frame{frameCounter, 0};
};

TEST_F(PlacementTest, ThrowsRiseAboveTheLineToTheTarget) {
    struct Case {
        const char* name;
        Vec3 target;
        float highest;
        float angle;  // degrees
    };
    // The target 10 away and 10 up lies at 45 degrees, lifted to 54. With a highest angle of 30
    // that beats 30 + 5, while with 60 the sum of 65 wins. Downward the highest angle is used as
    // it is, held between 0.01 and 80.
    const Case kCases[] = {
        {"10 away, 10 up: the lifted elevation", {10, 10, 0}, 30.0f, 54.0f},
        {"10 away, 10 up: five above the highest angle", {10, 10, 0}, 60.0f, 65.0f},
        {"almost level: five above the highest angle", {100, 1, 0}, 30.0f, 35.0f},
        {"level ground counts as elevation 0", {0, 0, 100}, 20.0f, 25.0f},
        {"downward: the highest angle", {10, -10, 0}, 30.0f, 30.0f},
        {"downward, 0 acts as 0.01", {10, -10, 0}, 0.0f, 0.01f},
        {"downward, 100 acts as 80", {10, -10, 0}, 100.0f, 80.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DynamicObject object;
        ASSERT_TRUE(object.ThrowTo(c.target, c.highest, 500.0f));
        EXPECT_NEAR(LaunchAngle(object), c.angle, 0.02f);
    }
    // Straight up the elevation is 90 whatever the highest angle: a throw no arc reaches.
    DynamicObject object;
    // Gives the object a running flight first, so that the failed throw has something to cancel.
    ASSERT_TRUE(object.FlyStraightTo({0, 0, 50}, 10.0f));
    EXPECT_FALSE(object.ThrowTo({0, 50, 0}, 10.0f, 500.0f));
    EXPECT_EQ(object.flight, nullptr) << "the running flight went with the failed start";
}

TEST_F(PlacementTest, EachFlightStartCancelsTheRunningOne) {
    DynamicObject object;
    ASSERT_TRUE(object.FlyStraightTo({0, 0, 50}, 10.0f));
    EXPECT_EQ(object.CurrentPosition().z, 50.0f) << "a straight flight already stands at its end";
    // A jump with 0 as its first value cannot start, but the straight flight is cancelled before
    // that is known. CurrentPosition then answers with the object's own place again, which never
    // left 0.
    EXPECT_FALSE(object.Jump(0.0f, 0.0f, 500.0f));
    EXPECT_EQ(object.flight, nullptr);
    EXPECT_EQ(object.CurrentPosition().z, 0.0f);

    ASSERT_TRUE(object.Jump(20.0f, 0.0f, 500.0f));
    EXPECT_EQ(object.flight->kind, FlightPath::kJump);
    // Started while the jump is still running, so the change of kind shows that the new flight
    // replaced it.
    ASSERT_TRUE(object.ThrowArc({30, 0, 0}, 45.0f, 500.0f));
    EXPECT_EQ(object.flight->kind, FlightPath::kBallistic);
    EXPECT_EQ(object.CurrentPosition().x, 0.0f) << "a throw's landing is not taken in advance";
    ASSERT_TRUE(object.FlyStraightTo({0, 0, 10}, 5.0f));
    // FlyStraightTo takes no gravity, yet its flight carries one: 500, the same as the throw
    // before it.
    EXPECT_EQ(object.flight->gravity, 500.0f);
    object.CancelFlight();
    EXPECT_EQ(object.flight, nullptr);
}

TEST_F(PlacementTest, AnUndrawnObjectFliesOnEvenFramesWithTheTimeOfTwo) {
    frameTime = 0.1;
    DynamicObject drawn, undrawn;
    // Being visible in pass 0 is what makes an object count as drawn. The other one keeps the
    // default and is moved only on every second frame.
    drawn.visibleInPass[0] = 1;
    for (DynamicObject* object : {&drawn, &undrawn}) ASSERT_TRUE(object->ThrowArc({100, 0, 0}, 45.0f, 500.0f));
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        frameCounter = frame;
        const float before = undrawn.position.x;
        drawn.Update();
        undrawn.Update();
        if (frame % 2 == 1) {
            EXPECT_EQ(undrawn.position.x, before) << "odd frame: only the time runs";
        } else {
            // On frame 2 the undrawn object moves for 0.2 s at once and catches up with the two
            // steps of 0.1 s that the drawn one has made; frame 4 does the same.
            EXPECT_FLOAT_EQ(undrawn.position.x, drawn.position.x);
            EXPECT_FLOAT_EQ(undrawn.position.y, drawn.position.y);
        }
    }
    // Two objects that both stood still would pass the comparisons above, so this makes sure that
    // they flew.
    EXPECT_GT(undrawn.position.x, 0.0f);
}

TEST_F(PlacementTest, AFlightEnds10000FromItsStart) {
    DynamicObject object;
    // Counts as drawn so that it moves on each update, whatever the frame counter says.
    object.visibleInPass[0] = 1;
    ASSERT_TRUE(object.FlyStraightTo({0, 0, 50000}, 9000.0f));
    // At 9000 a second, one update covers 9000 and stays under the limit, and the second reaches
    // 18000 and goes over it.
    frameTime = 1.0;
    object.Update();
    EXPECT_EQ(object.position.z, 9000.0f);
    ASSERT_NE(object.flight, nullptr);
    object.Update();
    EXPECT_EQ(object.flight, nullptr) << "18000 from the start: over";
    EXPECT_EQ(object.position.z, 50000.0f) << "ended at the flight's end point";
}

// An object that lands only on its second try, and bounces on in between.
class Bouncer : public DynamicObject {
public:
    bool EndFlight() override {
        DynamicObject::EndFlight();
        // The first landing gives 1 > 1, false, and the flight is kept. The second gives 2 > 1,
        // true, and it ends. The base class does its part both times, and its answer is not used.
        return ++landings > 1;
    }
    int landings = 0;
};

TEST_F(PlacementTest, AFlightThatRefusesToEndFollowsOn) {
    Bouncer object;
    object.visibleInPass[0] = 1;
    // The end is 10 away at speed 10, so it is reached after 1 s, and a single step of 2 s already
    // passes it.
    ASSERT_TRUE(object.FlyStraightTo({0, 0, 10}, 10.0f));
    frameTime = 2.0;
    object.Update();
    EXPECT_EQ(object.landings, 1);
    ASSERT_NE(object.flight, nullptr) << "kept while EndFlight answers false";
    object.Update();
    EXPECT_EQ(object.flight, nullptr);
}

TEST_F(PlacementTest, DistancesTakeTheWalkersRadii) {
    // Declared outside the loop so that the area outlives the walkers made in it.
    Area area(0, 0, 0);
    struct Case {
        const char* name;
        bool walkers;
        float expected;
    };
    // The centres are 24 apart. Walkers take off both radii, 24 - 12 - 12 = 0; without walkers the
    // distance between the positions stands.
    const Case kCases[] = {{"touching walkers of radius 12", true, 0.0f}, {"no walkers", false, 24.0f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DynamicObject a, b;
        a.SetPosition({0, 0, 0});
        b.SetPosition({24, 0, 0});
        if (c.walkers) {
            // The walker comes before SetRadius, because the distances use the radius held by the
            // walker.
            a.walker = area.CreatePos();
            b.walker = area.CreatePos();
            a.SetRadius(12.0f);
            b.SetRadius(12.0f);
        }
        EXPECT_FLOAT_EQ(a.DistanceTo(&b), c.expected);
        EXPECT_FLOAT_EQ(b.DistanceTo(&a), c.expected);
        // A point has no radius, so only the object's own is taken off: 30 - 12 = 18.
        EXPECT_FLOAT_EQ(a.DistanceToPoint({0, 0, 30}), c.walkers ? 18.0f : 30.0f);
        a.RemoveWalker();
        b.RemoveWalker();
    }
}

class PickTest : public PlacementTest {
protected:
    void SetUp() override {
        object.model = new ModelNode;
        // The shape is centred on x 100 and y 20 and is 40 high, so it reaches from y 0 to 40. The
        // object itself stays at the origin, which shows that picking goes by the model's bounds.
        object.model->boundCenter = {100, 20, 0};
        object.model->boundHeight = 40;
    }
    DynamicObject object;
};

TEST_F(PickTest, RayPickUsesTheChosenRadiusOnTheModelsPickShape) {
    struct Case {
        const char* name;
        Vec3 from, to;
        float radius2, radius3;
        bool third;
        bool hit;
    };
    // With radius 8 the square covers x 92 to 108 and z -8 to 8. A ray at z 9 passes beside it,
    // one at x 107 goes through, one that ends at x 90 falls short, and one at y 70 passes over
    // the top.
    const Case kCases[] = {
        {"through the middle", {0, 20, 0}, {200, 20, 0}, 8, 0, false, true},
        {"radius2 0 picks nothing", {0, 20, 0}, {200, 20, 0}, 0, 8, false, false},
        {"radius3 on request", {0, 20, 0}, {200, 20, 0}, 0, 8, true, true},
        {"radius3 0 picks nothing", {0, 20, 0}, {200, 20, 0}, 8, 0, true, false},
        {"beside the square", {0, 20, 9}, {200, 20, 9}, 8, 0, false, false},
        {"inside the radius, along z", {107, 20, -50}, {107, 20, 50}, 8, 0, false, true},
        {"stops short", {0, 20, 0}, {90, 20, 0}, 8, 0, false, false},
        {"above the shape", {0, 70, 0}, {200, 70, 0}, 8, 0, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        object.radius2 = c.radius2;
        object.radius3 = c.radius3;
        Vec3 hit{0, 0, 0};
        EXPECT_EQ(object.RayPick(hit, c.from, c.to, nullptr, c.third, 0) != 0, c.hit);
    }
    // A hit lowers the best distance so far, a farther one does not count.
    object.radius2 = 8;
    Vec3 hit;
    float best = 1e9f;
    ASSERT_NE(object.RayPick(hit, {0, 20, 0}, {200, 20, 0}, &best, false, 0), 0);
    // The hit is where the ray enters the near side: 100 - 8 = 92.
    EXPECT_NEAR(hit.x, 92.0f, 0.05f);
    EXPECT_NEAR(best, 92.0f * 92.0f, 10.0f);
    // The best distance is kept squared. 100 stands for a hit 10 away, so the square at 92, or
    // 8464 squared, is too far to count.
    best = 100.0f;
    EXPECT_EQ(object.RayPick(hit, {0, 20, 0}, {200, 20, 0}, &best, false, 0), 0);
}

TEST_F(PickTest, ExtentsAndSegmentDistancesComeFromTheModel) {
    float low = 0, high = 0;
    object.VerticalExtent(low, high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 40.0f);
    object.model->boundRadius = 5;
    // The second value of the segment is its direction, so it runs from z 30 to z 40. The nearest
    // end is 30 from the centre, less the bounding radius of 5.
    EXPECT_NEAR(object.SegmentDistance(Segment{{100, 20, 30}, {0, 0, 10}}), 25.0f, 0.05f);

    DynamicObject bare;
    bare.SetPosition({1, 7, 2});
    bare.VerticalExtent(low, high);
    EXPECT_EQ(low, 7.0f);
    EXPECT_EQ(high, 7.0f);
    // Without a model there is nothing to measure, and the huge number keeps the object from ever
    // being the nearest.
    EXPECT_EQ(bare.SegmentDistance(Segment{{0, 0, 0}, {1, 0, 0}}), 1000000000.0f);
    Vec3 hit;
    // The ray passes exactly through the object's position at its midpoint and still misses,
    // because only a model gives a shape to pick.
    EXPECT_EQ(bare.RayPick(hit, {0, 7, 0}, {2, 7, 4}, nullptr, false, 0), 0);
}

class WalkerTest : public PlacementTest {
protected:
    void SetUp() override { object.SetLocation(&location); }
    // The walker is given back while the location and its map still exist.
    void TearDown() override {
        object.RemoveWalker();
        PlacementTest::TearDown();
    }

    Location location;
    // The map is built into the location, so it must be declared after it. The cells a and b can
    // be walked on, the # cell cannot.
    route_test::RouteMap map{location, {"ab#"}};
    DynamicObject object;
};

TEST_F(WalkerTest, TheWalkerBelongsToTheLocationsWalkableArea) {
    // Set before the walker exists: EnsureWalker hands this radius on to the one it creates.
    object.radius = 15.0f;
    object.EnsureWalker();
    ASSERT_NE(object.walker, nullptr);
    EXPECT_EQ(object.walker->owner, &map.map.area);
    EXPECT_EQ(object.walker->radius, 15.0f);
    // The cast gives the address of the listener part of the object, which is the pointer the
    // walker stores.
    EXPECT_EQ(object.walker->listener, static_cast<AreaPosListener*>(&object));
    AreaPos* first = object.walker;
    object.EnsureWalker();
    EXPECT_EQ(object.walker, first) << "kept";
    EXPECT_EQ(object.GetRadius(), 15.0f);
    object.SetRadius(20.0f);
    EXPECT_EQ(object.walker->radius, 20.0f);

    object.walker->point = {3, 4, 5};
    // Copies the walker's point to the object; until then, moving the walker leaves the object
    // where it is.
    object.SnapToWalker();
    EXPECT_EQ(object.position.y, 4.0f);

    object.RemoveWalker();
    EXPECT_EQ(object.walker, nullptr);
    // The radius is read from the walker, so without one the answer is 0, whatever the object's
    // own field holds.
    EXPECT_EQ(object.GetRadius(), 0.0f);
    DynamicObject nowhere;
    nowhere.EnsureWalker();
    EXPECT_EQ(nowhere.walker, nullptr) << "no walker without a location";
}

TEST_F(WalkerTest, PlacingFindsTheGroundOrTakesTheHint) {
    // Without walker: the nearest walkable point under the request.
    object.PlaceAt(nullptr, nullptr, {10, 40, 10});
    // The request at height 40 comes down to the ground at 0 and keeps its place on the map.
    EXPECT_EQ(object.position.y, 0.0f);
    EXPECT_NEAR(object.position.x, 10.0f, 0.1f);
    // Off the map (the '#' cell) the request stands.
    object.PlaceAt(nullptr, nullptr, {60, 40, 10});
    EXPECT_EQ(object.position.y, 40.0f);

    // With walker and a hint: the walker moves to the hint's region from the one it stood in.
    Area moving(0, 0, 0);
    object.EnsureWalker();
    // Puts the walker on another region first, so that the placement has to move it and not merely
    // leave it where it was.
    moving.AttachPos(object.walker);
    object.PlaceAt(nullptr, map.A('b'), {30, 5, 10});
    EXPECT_EQ(object.walker->attachedTo, &map.map.area);
    EXPECT_EQ(object.walker->triangle, map.A('b'));
    // With a hint the requested height of 5 is kept: there is no search for the ground, which lies
    // at 0.
    EXPECT_EQ(object.walker->point.y, 5.0f);
    EXPECT_EQ(object.position.y, 5.0f);

    // With walker and no hint: the walker takes the ground point and leaves the moving region.
    moving.AttachPos(object.walker);
    object.PlaceAt(nullptr, nullptr, {12, 30, 12});
    EXPECT_EQ(object.walker->attachedTo, nullptr);
    EXPECT_NE(object.walker->triangle, nullptr);
    EXPECT_EQ(object.walker->triangle->owner, &map.map.area);
    EXPECT_EQ(object.position.y, 0.0f);
    // The object takes its position from the walker, so the two agree exactly.
    EXPECT_EQ(object.position.x, object.walker->point.x);
    // No ground there: the requested point, the walker unchanged.
    object.PlaceAt(nullptr, nullptr, {60, 30, 12});
    EXPECT_EQ(object.position.y, 30.0f);
    // The walker keeps its last ground point while the object goes to the request, so after such a
    // call the two stand apart.
    EXPECT_EQ(object.walker->point.y, 0.0f);
}

TEST_F(WalkerTest, TheRootPositionNeedsALocation) {
    object.SetPosition({1, 2, 3});
    Vec3 at{0, 0, 0};
    ASSERT_TRUE(object.GetRootPosition(at));
    EXPECT_EQ(at.z, 3.0f);
    DynamicObject nowhere;
    EXPECT_FALSE(nowhere.GetRootPosition(at));

    // A model hung on another object's model sounds from that object.
    DynamicObject carrier;
    carrier.SetLocation(&location);
    carrier.SetPosition({7, 8, 9});
    carrier.model = new ModelNode;
    // The owner link leads from a model back to its object; the search for the root goes up
    // through the parent models and then follows it.
    carrier.model->owner = &carrier;
    object.model = new ModelNode;
    object.model->owner = &object;
    object.model->parent = carrier.model;
    ASSERT_TRUE(object.GetRootPosition(at));
    // The carrier's position, not the 1 that the object itself was given above.
    EXPECT_EQ(at.x, 7.0f);
    // The carrier is destroyed at the end of this body, before the fixture's object, so the link
    // to its model must not stay behind.
    object.model->parent = nullptr;
}

}  // namespace
