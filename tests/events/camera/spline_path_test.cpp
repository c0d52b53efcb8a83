// The spline's control points and lengths against values worked out by hand, the curve between
// them, and the direction curve's angles.

#include "events/camera/spline_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/math/fast_math.h"

namespace {

constexpr float kTol = 0.05f;  // the fast square root keeps some 5 digits

#define EXPECT_AT(v, ex, ey, ez)         \
    do {                                 \
        EXPECT_NEAR((v).x, (ex), kTol);  \
        EXPECT_NEAR((v).y, (ey), kTol);  \
        EXPECT_NEAR((v).z, (ez), kTol);  \
    } while (0)

class SplinePathTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
};

struct ControlCase {
    const char* what;
    std::vector<Vec3> points;
    bool closed;
    int point;  // whose control points are checked
    Vec3 ctrlPrev, ctrlNext;
    float total;
};

TEST_F(SplinePathTest, ControlPointsAndLengths) {
    const float d = 33.3f * std::sqrt(0.5f);  // a handle of 100 * 0.333 along a diagonal
    const ControlCase cases[] = {
        {"one point keeps its position", {{5, 6, 7}}, false, 0, {5, 6, 7}, {5, 6, 7}, 0},
        {"two points: the handle at a third, the far one mirrored", {{0, 0, 0}, {300, 0, 0}}, false, 0,
         {-99.9f, 0, 0}, {99.9f, 0, 0}, 300},
        {"two points: the last point's handles", {{0, 0, 0}, {300, 0, 0}}, false, 1, {200.1f, 0, 0},
         {399.9f, 0, 0}, 300},
        {"collinear: each handle a third of its own neighbour's distance", {{0, 0, 0}, {100, 0, 0}, {300, 0, 0}},
         false, 1, {66.7f, 0, 0}, {166.6f, 0, 0}, 300},
        {"closed three: the first point's previous is the last", {{0, 0, 0}, {100, 0, 0}, {0, 0, 100}}, true, 0,
         {-d, 0, d}, {d, 0, -d}, 200 + 100 * std::sqrt(2.0f)},
        {"open three: no closing segment", {{0, 0, 0}, {100, 0, 0}, {0, 0, 100}}, false, 0, {-33.3f, 0, 0},
         {33.3f, 0, 0}, 100 + 100 * std::sqrt(2.0f)},
        {"closed two: the closing length is the mirrored distance", {{0, 0, 0}, {0, 0, 400}}, true, 1,
         {0, 0, 266.8f}, {0, 0, 533.2f}, 800},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.what);
        SplinePath path;
        path.closed = c.closed ? 1 : 0;
        for (const Vec3& p : c.points) path.AppendPoint(p, 0.0f, 0.0f, false);
        path.ComputeTangents();
        const SplinePoint& p = *path.points[c.point];
        EXPECT_AT(p.ctrlPrev, c.ctrlPrev.x, c.ctrlPrev.y, c.ctrlPrev.z);
        EXPECT_AT(p.ctrlNext, c.ctrlNext.x, c.ctrlNext.y, c.ctrlNext.z);
        EXPECT_NEAR(path.TotalLength(), c.total, kTol);
    }
}

// Both neighbours on one ray from the point, at distances whose handles cancel: the handles stay on
// the point instead of dividing by a zero length.
TEST_F(SplinePathTest, NeighboursThatCancelLeaveTheHandlesAtThePoint) {
    const Vec3 p{10, 0, 0}, prev{110, 0, 0}, next{210, 0, 0};
    Vec3 before, after;
    float length = -1;
    SplinePoint::ComputeControls(p, &prev, &next, SplinePath::kTension, &before, &after, &length);
    EXPECT_AT(before, 10, 0, 0);
    EXPECT_AT(after, 10, 0, 0);
    EXPECT_NEAR(length, 200, kTol);

    // Both neighbours at one place are nudged apart: handles of the right sizes, nothing undefined.
    SplinePoint::ComputeControls(p, &prev, &prev, SplinePath::kTension, &before, &after, &length);
    for (const Vec3& v : {before, after}) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_NEAR(std::hypot(before.x - p.x, before.y - p.y, before.z - p.z), 33.3f, kTol);
}

TEST_F(SplinePathTest, CurveStaysOnALineAndEndsAtThePoints) {
    SplinePath path;
    for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{100, 50, 0}, Vec3{300, 150, 0}}) path.AppendPoint(p, 0, 0, false);
    path.ComputeTangents();
    for (int i = 0; i < 2; ++i) {
        const SplinePoint* a = path.points[i];
        const SplinePoint* b = path.NextOf(i);
        for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
            const Vec3 v = a->PositionAt(b, t);
            EXPECT_NEAR(v.y, v.x * 0.5f, kTol) << i << " " << t;
            EXPECT_NEAR(v.z, 0, kTol);
        }
    }
    EXPECT_AT(path.points[0]->PositionAt(path.points[1], 1.0f), 100, 50, 0);
    EXPECT_EQ(path.NextOf(2), nullptr);
    // Without a next point a point answers its own values.
    EXPECT_AT(path.points[2]->PositionAt(nullptr, 0.5f), 300, 150, 0);
}

TEST_F(SplinePathTest, DirectionsTurnTheShortWay) {
    const float deg = 3.14159265f / 180.0f;
    SplinePath path;
    path.AppendPoint(Vec3{0, 0, 0}, 0.2f, 350 * deg, false);
    path.AppendPoint(Vec3{100, 0, 0}, 0.2f, 10 * deg, false);
    path.ComputeTangents();
    const SplinePoint* a = path.points[0];
    float rx = 0, ry = 0;
    a->AnglesAt(path.points[1], 0.0f, &rx, &ry);
    EXPECT_NEAR(rx, 0.2f, 1e-3f);
    EXPECT_NEAR(std::remainder(ry - 350 * deg, 2 * 3.14159265f), 0, 1e-3f);
    a->AnglesAt(path.points[1], 0.5f, &rx, &ry);  // through 0, not back through 180
    EXPECT_NEAR(std::remainder(ry, 2 * 3.14159265f), 0, 1e-3f);

    // The matrix of the start pose: yaw after pitch, placed at the point.
    const Mat34 m = a->MatrixAt(nullptr, 0.0f);
    Vec3 forward{0, 0, -1}, expected;
    m.rot.Transform(&forward);
    DirectionFromAngles(&expected, 0.2f, 350 * deg);
    EXPECT_AT(forward, expected.x, expected.y, expected.z);
    EXPECT_AT(m.pos, 0, 0, 0);
}

TEST_F(SplinePathTest, InsertAndRemoveKeepThePointsInOrder) {
    SplinePath path;
    SplinePoint* last = path.AppendPoint(Vec3{2, 0, 0}, 0, 0, false);
    SplinePoint* first = path.InsertPoint(0, Vec3{0, 0, 0}, 0, 0, false);
    SplinePoint* middle = path.InsertPoint(1, Vec3{1, 0, 0}, 0, 0, true);
    ASSERT_EQ(path.points.count, 3);
    EXPECT_EQ(path.points[0], first);
    EXPECT_EQ(path.points[1], middle);
    EXPECT_EQ(path.points[2], last);
    EXPECT_NEAR(path.TotalLength(), 2, 1e-3f);  // computed by the last insert
    path.RemovePoint(middle);
    EXPECT_EQ(path.points.count, 2);
    EXPECT_EQ(path.points[1], last);
}

}  // namespace
