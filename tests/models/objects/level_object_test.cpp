// The static 3D object: its world box and shadow footprint, the move-target glide, removal
// requests, names, the transform through a container, leaving a container, terrain vertices, and
// the device's box test with corners in any order.

#include "models/objects/level_object.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/shell/frame_loop.h"
#include "foundation/math/fast_math.h"
#include "level/level_object_manager.h"
#include "level/building.h"
#include "level/object_group.h"
#include "platform/render_test_util.h"
#include "models/test_level_object.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

// An identity rotation with the offset t, so points are moved but neither turned nor scaled.
Mat34 Translation(const Vec3& t) { return {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, t}; }

// A container placed by a translation to its position, that reports its destruction.
class TestContainer : public ObjectGroup {
public:
    // The flag may be null; if given, it has to outlive the container, whose destructor writes to
    // it.
    explicit TestContainer(bool* destroyedFlag = nullptr) : destroyed(destroyedFlag) {}
    ~TestContainer() override {
        if (destroyed) *destroyed = true;
    }
    // Rebuilt from the current position on each call, leaving out angles and scale. The pointer
    // refers to the member matrix, so the next call overwrites what it shows.
    const Mat34* GetLocalMatrix() override {
        matrix = Translation({position.x, position.y + shiftY, position.z});
        return &matrix;
    }

    bool* destroyed;
    Mat34 matrix = {};
};

// Links the member as it stands: its position is already relative to the container.
void Link(TestContainer& container, LevelObject& member) {
    auto* link = new GroupMemberLink;
    link->Bind(&member, &container, nullptr);
    container.links.push_back(link);
}

class LevelObjectTest : public ::testing::Test {
protected:
    // The tables are filled once, before the first test of the suite runs.
    static void SetUpTestSuite() { InitMathTables(); }
    Location location;
    ScopedValue<double> keepFrameTime{frameTime};
};

TEST_F(LevelObjectTest, TransformChangeBoxesTheObjectAndCastsItsFootprint) {
    location.SetSunAngle(45.0f);  // light along (0.5, -0.7071, 0.5)
    TestLevelObject o;
    o.SetLocation(&location);
    // The box is described before SetPosition, because that call is what computes the world box
    // and the footprint.
    o.hasBox = true;
    o.localMin = {0, 0, 0};
    o.localMax = {10, 10, 10};
    o.SetPosition({100, 0, 0});

    EXPECT_FLOAT_EQ(o.boxMin.x, 100);
    EXPECT_FLOAT_EQ(o.boxMax.x, 110);
    EXPECT_FLOAT_EQ(o.boxCentre.y, 5);
    // Half the diagonal of a cube with side 10: the root of 5² + 5² + 5² = 75 is 8.660.
    EXPECT_NEAR(o.boxRadius, 8.660f, 0.01f);
    // The bottom corners stay; the top ones (y = 10) land 7.07 further along x and z.
    EXPECT_NEAR(o.footprintMin[0], 100.0f, 0.01f);
    // A top corner falls 10, which takes 10 / 0.7071 = 14.14 lengths of the light vector, and 0.5
    // * 14.14 = 7.07 is added to the box's edge at 110.
    EXPECT_NEAR(o.footprintMax[0], 117.07f, 0.02f);
    EXPECT_NEAR(o.footprintMin[1], 0.0f, 0.01f);
    EXPECT_NEAR(o.footprintMax[1], 17.07f, 0.02f);

    // Without a box the box shrinks to the position; the footprint stays.
    o.hasBox = false;
    // Writing the field directly does not refresh the box, so OnTransformChanged is called by
    // hand; without a box it returns false.
    o.position = {3, 4, 5};
    EXPECT_FALSE(o.OnTransformChanged());
    EXPECT_FLOAT_EQ(o.boxMin.y, 4);
    EXPECT_FLOAT_EQ(o.boxMax.z, 5);
    EXPECT_FLOAT_EQ(o.boxRadius, 0);
    EXPECT_NEAR(o.footprintMax[0], 117.07f, 0.02f);
}

TEST_F(LevelObjectTest, FootprintAlongAHorizontalDirectionRepeatsThePreviousPoint) {
    float lo[2], hi[2];
    // Light along x never meets the plane y = 0, so no corner can be projected and both bounds
    // come out as 0 instead of covering 10 to 20.
    ShadowFootprint({10, 10, 10}, {20, 20, 20}, lo, hi, 0.0f, {1, 0, 0});
    EXPECT_EQ(lo[0], 0.0f);
    EXPECT_EQ(lo[1], 0.0f);
    EXPECT_EQ(hi[0], 0.0f);
    EXPECT_EQ(hi[1], 0.0f);

    Vec3 q;
    // The last two arguments are points on a line. Both have y = 2, so the line runs parallel to
    // the plane y = 0 and there is no result.
    EXPECT_FALSE(ProjectToPlaneY(q, 0.0f, {1, 2, 3}, {5, 2, 7}));
    ASSERT_TRUE(ProjectToPlaneY(q, 2.0f, {1, 2, 3}, {5, 0, 7}));  // already on the plane
    EXPECT_FLOAT_EQ(q.x, 1);
    EXPECT_FLOAT_EQ(q.z, 3);
    // The line falls 2 between its points and has to fall 4, so the answer lies at twice the step:
    // (2, 0, 6), beyond the second point.
    ASSERT_TRUE(ProjectToPlaneY(q, 0.0f, {0, 4, 0}, {1, 2, 3}));
    EXPECT_FLOAT_EQ(q.x, 2);
    EXPECT_FLOAT_EQ(q.y, 0);
    EXPECT_FLOAT_EQ(q.z, 6);
}

TEST_F(LevelObjectTest, MoveTargetIsReachedInWholeSteps) {
    frameTime = 0.05;  // 100 units per second: 5 per step
    TestLevelObject o;
    o.SetMoveTarget({12, 0, 0}, 100.0f, 0);
    EXPECT_EQ(o.moveStarts, 1);
    o.Update();
    o.Update();
    ASSERT_EQ(o.moves.size(), 2u);
    EXPECT_NEAR(o.moves[0].x, 5.0f, 0.01f);
    EXPECT_NEAR(o.position.x, 10.0f, 0.01f);
    // At x = 10 the target is still 2 away, so it is kept for the third update.
    EXPECT_NE(o.moveTarget, nullptr);
    o.Update();  // 2 left, within a step: arrival
    // The arrival puts the object exactly on 12 and records no further move, which avoids
    // overshooting to 15.
    EXPECT_EQ(o.moves.size(), 2u);
    EXPECT_FLOAT_EQ(o.position.x, 12.0f);
    EXPECT_EQ(o.moveTarget, nullptr);
    EXPECT_EQ(o.moveStops, 1);
    o.Update();
    EXPECT_EQ(o.moveStops, 1) << "nothing more without a target";
}

// With no distance left there is no direction to move in, so the arrival has to be noticed before
// a step is taken; the empty move list shows that it was.
TEST_F(LevelObjectTest, TargetAtTheCurrentPositionArrivesAtOnce) {
    frameTime = 0.05;
    ASSERT_NE(location.behaviours, nullptr);  // the arrival event goes to the location's behaviours
    TestLevelObject o;
    o.SetLocation(&location);
    o.SetPosition({7, 8, 9});
    o.SetMoveTarget({7, 8, 9}, 100.0f, 12);
    o.Update();
    EXPECT_TRUE(o.moves.empty());
    EXPECT_EQ(o.moveTarget, nullptr);
    EXPECT_EQ(o.moveStops, 1);
}

// Without a location or with id 0 the call returns false and queues nothing, yet the state still
// becomes 3.
TEST_F(LevelObjectTest, SwitchingOffQueuesRegisteredObjectsOnce) {
    TestLevelObject a, b;
    EXPECT_FALSE(a.SetOff(true)) << "no location";
    a.SetLocation(&location);
    EXPECT_FALSE(a.SetOff(true)) << "id 0";
    EXPECT_EQ(a.state, 3);
    EXPECT_EQ(location.levelObjects->pendingRemovals.count, 0);

    location.levelObjects->Register(&a);
    location.levelObjects->Register(&b);
    // Switching on queues the object too, with state 1, so the queue holds changes in both
    // directions.
    EXPECT_TRUE(b.SetOff(false));
    EXPECT_TRUE(a.SetOff(true));
    EXPECT_TRUE(a.SetOff(true));
    EXPECT_EQ(b.state, 1);
    const LevelObjectList& pending = location.levelObjects->pendingRemovals;
    // The second call for a adds no duplicate. Although b was queued first, a comes first in the
    // list, as it did when the two were registered.
    EXPECT_EQ(std::vector<LevelObject*>(pending.begin(), pending.end()), (std::vector<LevelObject*>{&a, &b}));
}

TEST_F(LevelObjectTest, NamesAndCopies) {
    TestLevelObject o;
    o.SetName("", false);
    EXPECT_EQ(o.GetName(), nullptr);
    o.SetName("gate", false);
    EXPECT_STREQ(o.GetName(), "gate");
    o.SetName("", false);
    EXPECT_EQ(o.GetName(), nullptr) << "an empty name removes the name";

    location.levelObjects->Register(&o);
    o.SetName("door", true);
    EXPECT_STREQ(o.GetName(), "door");

    TestLevelObject copy;
    o.angles = {1, 2, 3};
    o.shiftY = 4;
    o.timeMask = 0x82;
    o.mirror = 1;
    o.boxRadius = 6;
    o.footprintMax[1] = 7;
    o.state = 3;
    // Gives the source a target, a state, an id and a location, so the last checks prove that the
    // copy leaves these four behind.
    o.SetMoveTarget({1, 1, 1}, 1, 0);
    copy.CopyFrom(o);
    EXPECT_FLOAT_EQ(copy.angles.z, 3);
    EXPECT_FLOAT_EQ(copy.shiftY, 4);
    EXPECT_EQ(copy.timeMask, 0x82);
    EXPECT_EQ(copy.mirror, 1);
    EXPECT_FLOAT_EQ(copy.boxRadius, 6);
    EXPECT_FLOAT_EQ(copy.footprintMax[1], 7);
    EXPECT_STREQ(copy.GetName(), "door");
    EXPECT_EQ(copy.id, 0);
    EXPECT_EQ(copy.location, nullptr);
    EXPECT_EQ(copy.state, 0);
    EXPECT_EQ(copy.moveTarget, nullptr);
}

TEST_F(LevelObjectTest, GroupedObjectIsPlacedThroughItsContainer) {
    // Members before their containers: a container clears its members' links when it goes.
    TestLevelObject m, n, stranger;
    TestContainer inner, outer, elsewhere;
    inner.position = {100, 0, 50};
    inner.scale = {2, 3, 4};
    inner.angles = {0, 0.5f, 0};
    outer.angles = {0, 1.0f, 0};
    Link(outer, inner);
    m.position = {10, 0, 0};
    m.angles = {0, 0.25f, 0};
    Link(inner, m);
    Link(inner, n);
    Link(elsewhere, stranger);

    Vec3 v;
    m.GetWorldPosition(v);
    // The member's 10 is added to the container's 100. TestContainer's matrix is a pure
    // translation, so the container's scale of 2 does not stretch the offset to 20.
    EXPECT_FLOAT_EQ(v.x, 110);
    EXPECT_FLOAT_EQ(v.z, 50);
    EXPECT_FLOAT_EQ(m.GetWorldMatrix()->pos.x, 110);
    m.GetWorldScale(v);
    EXPECT_FLOAT_EQ(v.y, 3);
    m.GetWorldAngles(v);
    // 0.25 + 0.5 = 0.75; the 1.0 of the outer container is left out.
    EXPECT_FLOAT_EQ(v.y, 0.75f) << "only the container's own angles, not its container's";
    // The answer is the direct container, even though inner is itself a member of outer.
    EXPECT_EQ(m.GetTopObject(), &inner);
    EXPECT_TRUE(m.IsInSameGroup(n.groupLink));
    EXPECT_FALSE(m.IsInSameGroup(stranger.groupLink));
    EXPECT_FALSE(m.IsInSameGroup(nullptr));

    TestLevelObject alone;
    alone.position = {1, 2, 3};
    alone.shiftY = 10;
    alone.GetWorldPosition(v);
    // The object's own y and its shift: 2 + 10.
    EXPECT_FLOAT_EQ(v.y, 12);
    EXPECT_EQ(alone.GetTopObject(), &alone);
}

// The group is destroyed inside the LeaveContainer call of its last member, so the group pointer
// must not be used after that; only the flag tells what happened.
TEST_F(LevelObjectTest, LastMemberLeavingRemovesItsContainer) {
    bool destroyed = false;
    auto* group = new TestContainer(&destroyed);
    location.levelObjects->Register(group);
    TestLevelObject a, b;
    group->AddMember(&a);
    group->AddMember(&b);

    EXPECT_TRUE(a.LeaveContainer());
    EXPECT_EQ(a.groupLink, nullptr);
    EXPECT_EQ(a.containersLeft, 1);
    EXPECT_FALSE(destroyed);
    // A second call returns false and does not count as leaving again.
    EXPECT_FALSE(a.LeaveContainer()) << "not grouped any more";
    EXPECT_EQ(a.containersLeft, 1);

    EXPECT_TRUE(b.LeaveContainer());
    EXPECT_TRUE(destroyed) << "unregistered with destroying set";

    // A container that no manager holds is destroyed directly.
    destroyed = false;
    // This group is not registered. The flag was reset first, so a true below can only come from
    // the new group.
    group = new TestContainer(&destroyed);
    group->AddMember(&a);
    EXPECT_TRUE(a.LeaveContainer());
    EXPECT_TRUE(destroyed);
}

// The objects a vertex lists, in its order.
std::vector<LevelObject*> Attached(const TerrainVertex& vertex) {
    // The braces still pick the constructor that takes a range, because an iterator over
    // LevelObject pointers is not itself a LevelObject pointer.
    return {vertex.attachedObjects.begin(), vertex.attachedObjects.end()};
}

TEST_F(LevelObjectTest, TerrainVertexListsStaySortedById) {
    TerrainVertex v1, v2;
    TestLevelObject a, b;
    a.id = 5;
    b.id = 2;
    a.SetTerrainCell(&v1);
    b.SetTerrainCell(&v1);
    // Setting the same vertex again must not list the object twice. The ids, 5 for a and 2 for b,
    // put b first although a was added first.
    a.SetTerrainCell(&v1);
    EXPECT_EQ(Attached(v1), (std::vector<LevelObject*>{&b, &a}));
    // Moving to another vertex also takes the object out of the old one's list, so it is listed in
    // one place at a time.
    a.SetTerrainCell(&v2);
    EXPECT_EQ(Attached(v1), (std::vector<LevelObject*>{&b}));
    EXPECT_EQ(Attached(v2), (std::vector<LevelObject*>{&a}));
    // Leaving clears both sides: the vertex's list and the object's own pointer.
    a.LeaveTerrainCell();
    EXPECT_TRUE(v2.attachedObjects.empty());
    EXPECT_EQ(a.terrainCell, nullptr);
}

TEST_F(LevelObjectTest, FacingAndKindWord) {
    TestLevelObject o;
    Vec3 f;
    // Angle 0 faces along +z, and a quarter turn about y faces along +x.
    o.GetFacing(f);
    EXPECT_NEAR(f.x, 0.0f, 1e-4f);
    EXPECT_NEAR(f.z, 1.0f, 1e-4f);
    o.angles.y = 1.5707964f;
    o.GetFacing(f);
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.z, 0.0f, 1e-3f);

    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(o.GetTypeName(buffer), buffer);
    // Compares six bytes: the word, its terminator at index 4 and one filler after it, which shows
    // that nothing was written past the terminator.
    EXPECT_EQ(std::memcmp(buffer, "BASE\0x", 6), 0);
}

// The light shaft hands the device two corners that are not sorted into minimum and maximum.
TEST(DeviceBoxTest, CornersInAnyOrderGiveTheSameAnswer) {
    NullDevice nd;
    RenderDevice& d = *nd.device;
    // The eye is at the origin looking along -z with a 90 degree view, so at a distance of 100 the
    // left edge lies at x = -100.
    ApplyPerspective(d, {0, 0, 0}, {0, 0, -1}, 90, 0.75f, 5, 12000);
    const Mat34 world = Translation({0, 0, -100});
    d.SetWorldMatrix(world);
    struct Case {
        Vec3 a, b;
        int expected;
    } cases[] = {
        {{-1, -1, -1}, {1, 1, 1}, 2},       // inside
        {{-110, -1, -1}, {-90, 1, 1}, 1},   // across the left edge
        {{-130, -1, -1}, {-110, 1, 1}, 0},  // left of the view
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.IsBoxVisible(c.a, c.b, 0), c.expected);
        EXPECT_EQ(d.IsBoxVisible(c.b, c.a, 0), c.expected);
        // Swaps the corners along x only, so that neither one is the minimum or the maximum on all
        // three axes.
        EXPECT_EQ(d.IsBoxVisible({c.a.x, c.b.y, c.b.z}, {c.b.x, c.a.y, c.a.z}, 0), c.expected);
    }
}

}  // namespace
