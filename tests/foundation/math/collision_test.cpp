#include "foundation/math/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/math/fast_math.h"

namespace {

class CollisionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
};

constexpr float kQuarterPi = static_cast<float>(M_PI / 4);

// A polygon as the callers hold it: pointers to (x, y) pairs.
struct Polygon {
    explicit Polygon(std::vector<float> xy) : coordinates(std::move(xy)) {
        for (size_t i = 0; i + 1 < coordinates.size(); i += 2) points.push_back(&coordinates[i]);
    }
    std::vector<float> coordinates;
    std::vector<const float*> points;
    int count() const { return static_cast<int>(points.size()); }
};

Vec3 At(const Segment& s, float t) {
    return Vec3{s.origin.x + t * s.direction.x, s.origin.y + t * s.direction.y, s.origin.z + t * s.direction.z};
}

const Capsule kUpright = {{0, 0, 0}, {0, 1, 0}, 2.0f, 1.0f};  // y from -1 to 1, radius 1

OrientedBox UnitBoxAt(float x, float y, float z, float yaw = 0, float pitch = 0, float roll = 0) {
    Mat34 transform = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {x, y, z}};
    EulerToMatrix(&transform.rot, pitch, yaw, roll);
    OrientedBox box;
    box.FromTransform(transform, Vec3{-0.5f, -0.5f, -0.5f}, Vec3{0.5f, 0.5f, 0.5f});
    return box;
}

TEST_F(CollisionTest, PointInPolygonRules) {
    const Polygon square({0, 0, 2, 0, 2, 2, 0, 2});
    const struct {
        float x, y;
        bool inside, insideByCrossing;
    } cases[] = {
        {1, 1, true, true},    {3, 1, false, false}, {-1, 1, false, false}, {1, 3, false, false},
        {1, 0, true, true},    // bottom edge
        {1, 2, true, false},   // top edge: only the horizontal-edge rule takes it
        {0, 1, true, true},    // left edge
        {2, 1, false, false},  // right edge
        {2, 2, true, false},   // top right corner lies on the horizontal top edge
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInPolygon(c.x, c.y, square.points.data(), square.count()), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(PointInPolygonCrossing(c.x, c.y, square.points.data(), square.count()), c.insideByCrossing)
            << c.x << "," << c.y;
    }

    // A concave outline: the notch between the two prongs is outside.
    const Polygon u({0, 0, 3, 0, 3, 3, 2, 3, 2, 1, 1, 1, 1, 3, 0, 3});
    EXPECT_FALSE(PointInPolygon(1.5f, 2, u.points.data(), u.count()));
    EXPECT_FALSE(PointInPolygonCrossing(1.5f, 2, u.points.data(), u.count()));
    EXPECT_TRUE(PointInPolygon(2.5f, 2, u.points.data(), u.count()));
    EXPECT_TRUE(PointInPolygonCrossing(0.5f, 2, u.points.data(), u.count()));

    const Polygon line({0, 0, 2, 2});
    EXPECT_FALSE(PointInPolygon(1, 1, line.points.data(), line.count()));
    EXPECT_FALSE(PointInPolygonCrossing(1, 1, nullptr, 0));
}

TEST_F(CollisionTest, SegmentDistanceCases) {
    float s = -1, t = -1;
    // Parallel, side by side, starting level.
    EXPECT_EQ(SegmentDistance(Segment{{0, 0, 0}, {1, 0, 0}}, Segment{{0, 1, 0}, {1, 0, 0}}, &s, &t), 1.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.0f);

    const struct {
        Segment a, b;
        float distance, s, t;
    } cases[] = {
        {{{-1, 0, 0}, {2, 0, 0}}, {{0, -1, 1}, {0, 2, 0}}, 1, 0.5f, 0.5f},  // crossing at different heights
        {{{0, 0, 0}, {1, 0, 0}}, {{2, -1, 1}, {0, 2, 0}}, 2, 1, 0.5f},     // end of a against the middle of b
        {{{0, 0, 0}, {1, 0, 0}}, {{3, 2, 0}, {0, 2, 0}}, 8, 1, 0},          // end against end
        {{{0, 0, 0}, {4, 0, 0}}, {{3, 1, 0}, {-2, 0, 0}}, 1, 0.75f, 0},     // parallel, opposite directions
        {{{0, 0, 0}, {2, 0, 0}}, {{3, 0, 0}, {1, 0, 0}}, 1, 1, 0},          // on one line, apart
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SegmentDistance(c.a, c.b, &s, &t), c.distance, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(t, c.t, 1e-6f);
    }
    EXPECT_NEAR(SegmentDistance(cases[0].a, cases[0].b, nullptr, nullptr), 1.0f, 1e-5f);
}

// Against a dense sampling of both segments: never worse than the best sample, and the answer is
// the distance of the pair it reports.
TEST_F(CollisionTest, SegmentDistanceIsTheMinimum) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coordinate(-3, 3);
    auto random = [&] { return Vec3{coordinate(rng), coordinate(rng), coordinate(rng)}; };
    for (int n = 0; n < 300; ++n) {
        const Segment a = {random(), random()}, b = {random(), random()};
        float s, t;
        float distance = SegmentDistance(a, b, &s, &t);
        ASSERT_GE(s, 0);
        ASSERT_LE(s, 1);
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 1);
        EXPECT_NEAR(distance, SquaredDistance(At(a, s), At(b, t)), 1e-3f);
        float best = 1e30f;
        for (int i = 0; i <= 64; ++i)
            for (int j = 0; j <= 64; ++j) best = std::min(best, SquaredDistance(At(a, i / 64.0f), At(b, j / 64.0f)));
        EXPECT_LE(distance, best + 1e-3f) << "case " << n;
    }
}

TEST_F(CollisionTest, ZeroLengthSegmentsAreFinite) {
    float s = -1, t = -1;
    // A point above the middle of a segment, given either way round.
    EXPECT_FLOAT_EQ(SegmentDistance(Segment{{0.5f, 1, 0}, {0, 0, 0}}, Segment{{0, 0, 0}, {1, 0, 0}}, &s, &t), 1);
    EXPECT_EQ(s, 0);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(SegmentDistance(Segment{{0, 0, 0}, {1, 0, 0}}, Segment{{0.5f, 1, 0}, {0, 0, 0}}, &s, &t), 1);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(SegmentDistance(Segment{{1, 2, 3}, {0, 0, 0}}, Segment{{1, 2, 5}, {0, 0, 0}}, &s, &t), 4);

    EXPECT_EQ(PointSegmentDistance(Vec3{0, 3, 0}, Segment{{0, 1, 0}, {0, 0, 0}}, &t), 4);
    EXPECT_EQ(t, 0);
    const Capsule sphere = {{0, 0, 0}, {0, 1, 0}, 0, 1};
    EXPECT_FLOAT_EQ(sphere.DistanceToSegment(Segment{{3, -5, 0}, {0, 10, 0}}), 2);
}

TEST_F(CollisionTest, PointSegmentDistance) {
    const Segment segment = {{0, 0, 0}, {2, 0, 0}};
    const struct {
        Vec3 point;
        float distance, t;
    } cases[] = {{{0, 1, 0}, 1, 0}, {{1, 1, 0}, 1, 0.5f}, {{3, 0, 0}, 1, 1}, {{-2, 0, 1}, 5, 0}};
    for (const auto& c : cases) {
        float t = -1;
        EXPECT_EQ(PointSegmentDistance(c.point, segment, &t), c.distance);
        EXPECT_EQ(t, c.t);
    }
    EXPECT_EQ(PointSegmentDistance(Vec3{1, 1, 0}, segment, nullptr), 1);
}

TEST_F(CollisionTest, CapsuleDistanceToSegment) {
    const Capsule capsule = {{0, 0, 0}, {0, 1, 0}, 2.0f, 0.5f};
    EXPECT_FLOAT_EQ(capsule.DistanceToSegment(Segment{{2, -5, 0}, {0, 10, 0}}), 1.5f);   // beside
    EXPECT_FLOAT_EQ(capsule.DistanceToSegment(Segment{{-1, 0, 0}, {2, 0, 0}}), -0.5f);  // through
    EXPECT_FLOAT_EQ(capsule.DistanceToSegment(Segment{{0, 3, -1}, {0, 0, 2}}), 1.5f);   // past the top
}

TEST_F(CollisionTest, RayHitTestCylinder) {
    float hits[2] = {};
    // Along the axis through the centre: one parameter per cap.
    ASSERT_EQ(RayHitTest(Vec3{0, -5, 0}, Vec3{0, 1, 0}, kUpright, hits), 2);
    EXPECT_FLOAT_EQ(hits[0], 6);
    EXPECT_FLOAT_EQ(hits[1], 4);
    // The same downwards with a longer direction: parameters in units of that direction.
    ASSERT_EQ(RayHitTest(Vec3{0.5f, 5, 0}, Vec3{0, -2, 0}, kUpright, hits), 2);
    EXPECT_FLOAT_EQ(hits[0], 2);
    EXPECT_FLOAT_EQ(hits[1], 3);
    // Parallel to the axis outside the radius.
    EXPECT_EQ(RayHitTest(Vec3{2, -5, 0}, Vec3{0, 1, 0}, kUpright, hits), 0);
    // Across the axis through the side wall twice between the caps.
    ASSERT_EQ(RayHitTest(Vec3{-5, 0.5f, 0}, Vec3{2, 0, 0}, kUpright, hits), 2);
    EXPECT_FLOAT_EQ(hits[0], 2);
    EXPECT_FLOAT_EQ(hits[1], 3);
    // Across, but above the top cap; and a tangent.
    EXPECT_EQ(RayHitTest(Vec3{-5, 1.5f, 0}, Vec3{1, 0, 0}, kUpright, hits), 0);
    ASSERT_EQ(RayHitTest(Vec3{-5, 0, 1}, Vec3{1, 0, 0}, kUpright, hits), 1);
    EXPECT_FLOAT_EQ(hits[0], 5);
    // Slanted: in through the top cap, out through the wall.
    ASSERT_EQ(RayHitTest(Vec3{0, 1.5f, 0}, Vec3{1, -1, 0}, kUpright, hits), 2);
    EXPECT_FLOAT_EQ(hits[0], 0.5f);
    EXPECT_NEAR(hits[1], 1, 1e-4f);  // FastSqrt on the wall
    // Slanted through both caps.
    ASSERT_EQ(RayHitTest(Vec3{0, 3, 0}, Vec3{0.1f, -1, 0}, kUpright, hits), 2);
    EXPECT_FLOAT_EQ(hits[0], 2);
    EXPECT_FLOAT_EQ(hits[1], 4);
    // An axis along x and one along z.
    const Capsule alongX = {{1, 1, 1}, {1, 0, 0}, 4.0f, 0.5f};
    ASSERT_EQ(RayHitTest(Vec3{2, -1, 1}, Vec3{0, 1, 0}, alongX, hits), 2);
    EXPECT_FLOAT_EQ(std::min(hits[0], hits[1]), 1.5f);
    EXPECT_FLOAT_EQ(std::max(hits[0], hits[1]), 2.5f);
    const Capsule alongZ = {{0, 0, 0}, {0, 0, 1}, 2.0f, 1.0f};
    ASSERT_EQ(RayHitTest(Vec3{0, 0, -3}, Vec3{0, 0, 1}, alongZ, hits), 2);
    EXPECT_FLOAT_EQ(std::min(hits[0], hits[1]), 2);
    // Without a direction or an axis there is nothing to hit.
    EXPECT_EQ(RayHitTest(Vec3{0, 0, 0}, Vec3{0, 0, 0}, kUpright, hits), 0);
    EXPECT_EQ(RayHitTest(Vec3{0, -5, 0}, Vec3{0, 1, 0}, Capsule{{0, 0, 0}, {0, 0, 0}, 2, 1}, hits), 0);
}

// Every parameter found lies on the cylinder's surface, for lines in all directions and a tilted axis.
TEST_F(CollisionTest, RayHitTestFindsSurfacePoints) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coordinate(-2, 2);
    Vec3 axis = {0.3f, 0.8f, -0.5f};
    Vec3Normalize(&axis);
    const Capsule capsule = {{0.2f, -0.1f, 0.3f}, axis, 2.0f, 0.7f};
    int found = 0;
    for (int n = 0; n < 2000; ++n) {
        const Vec3 origin = {coordinate(rng), coordinate(rng), coordinate(rng)};
        const Vec3 direction = {coordinate(rng), coordinate(rng), coordinate(rng)};
        float hits[2];
        int count = RayHitTest(origin, direction, capsule, hits);
        for (int i = 0; i < count; ++i) {
            Vec3 p = {origin.x + hits[i] * direction.x, origin.y + hits[i] * direction.y,
                      origin.z + hits[i] * direction.z};
            p.SubInPlace(capsule.centre);
            float along = p.x * axis.x + p.y * axis.y + p.z * axis.z;
            float radial = std::sqrt(std::max(0.0f, p.x * p.x + p.y * p.y + p.z * p.z - along * along));
            bool onWall = std::fabs(radial - capsule.radius) < 2e-3f && std::fabs(along) <= 1.0f + 2e-3f;
            bool onCap = std::fabs(std::fabs(along) - 1.0f) < 2e-3f && radial <= capsule.radius + 2e-3f;
            ASSERT_TRUE(onWall || onCap) << "case " << n << " hit " << i << " along " << along << " radial " << radial;
            ++found;
        }
    }
    EXPECT_GT(found, 100);
}

TEST_F(CollisionTest, RayHitPointTakesTheFirstHitAhead) {
    Vec3 point = {9, 9, 9};
    // From inside: the exit, not the entry behind the start.
    float best = 100;
    EXPECT_EQ(RayHitPoint(Segment{{0, 0, 0}, {0, 5, 0}}, kUpright, &point, &best), 2);
    EXPECT_FLOAT_EQ(point.y, 1);
    EXPECT_FLOAT_EQ(best, 1);
    // Without a best distance only the count: the point is left as it was.
    point = {9, 9, 9};
    EXPECT_EQ(RayHitPoint(Segment{{0, 0, 0}, {0, 5, 0}}, kUpright, &point, nullptr), 2);
    EXPECT_EQ(point.x, 9);
    EXPECT_EQ(point.y, 9);
    // From outside: the nearer of the two.
    best = 100;
    EXPECT_EQ(RayHitPoint(Segment{{0, 0, -5}, {0, 0, 10}}, kUpright, &point, &best), 2);
    EXPECT_FLOAT_EQ(point.z, -1);
    EXPECT_FLOAT_EQ(best, 16);
    // Something nearer was already found: no hit, nothing changed.
    best = 10;
    point = {9, 9, 9};
    EXPECT_EQ(RayHitPoint(Segment{{0, 0, -5}, {0, 0, 10}}, kUpright, &point, &best), 0);
    EXPECT_EQ(best, 10);
    EXPECT_EQ(point.x, 9);
    // Too short to reach, pointing away, or missing.
    EXPECT_EQ(RayHitPoint(Segment{{0, 0, -5}, {0, 0, 2}}, kUpright, &point, nullptr), 0);
    EXPECT_EQ(RayHitPoint(Segment{{0, 0, -5}, {0, 0, -10}}, kUpright, &point, nullptr), 0);
    EXPECT_EQ(RayHitPoint(Segment{{3, 0, -5}, {0, 0, 10}}, kUpright, &point, nullptr), 0);
}

TEST_F(CollisionTest, OrientedBoxBuilders) {
    OrientedBox box;
    box.FromCorners(Vec3{0, 0, 0}, Vec3{2, 4, 6});
    EXPECT_EQ(box.centre.x, 1);
    EXPECT_EQ(box.centre.y, 2);
    EXPECT_EQ(box.centre.z, 3);
    EXPECT_EQ(box.halfExtents[0], 1);
    EXPECT_EQ(box.halfExtents[1], 2);
    EXPECT_EQ(box.halfExtents[2], 3);

    // Corners in the transformed-box order: the axes are the edges toward -z, +y and +x.
    const Vec3 corners[8] = {{0, 0, 0}, {0, 0, 6}, {2, 0, 6}, {2, 0, 0}, {0, 4, 0}, {0, 4, 6}, {2, 4, 6}, {2, 4, 0}};
    box.FromBoxCorners(corners);
    EXPECT_EQ(box.axes[0].z, -1);
    EXPECT_EQ(box.axes[1].y, 1);
    EXPECT_EQ(box.axes[2].x, 1);
    EXPECT_EQ(box.halfExtents[0], 3);
    EXPECT_EQ(box.halfExtents[1], 2);
    EXPECT_EQ(box.halfExtents[2], 1);
    EXPECT_EQ(box.centre.x, 1);
    EXPECT_EQ(box.centre.y, 2);
    EXPECT_EQ(box.centre.z, 3);

    // The local x, y, z edges become the axes x, z, -y; the centre is the translation.
    const Mat34 place = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {5, 6, 7}};
    box.FromTransform(place, Vec3{-1, -2, -3}, Vec3{1, 2, 3});
    EXPECT_EQ(box.axes[0].x, 1);
    EXPECT_EQ(box.axes[1].z, 1);
    EXPECT_EQ(box.axes[2].y, -1);
    EXPECT_EQ(box.halfExtents[0], 1);
    EXPECT_EQ(box.halfExtents[1], 2);
    EXPECT_EQ(box.halfExtents[2], 3);
    EXPECT_EQ(box.centre.y, 6);
}

TEST_F(CollisionTest, OrientedBoxOverlap) {
    EXPECT_TRUE(OrientedBoxOverlap(UnitBoxAt(0, 0, 0), UnitBoxAt(0, 0, 0)));
    EXPECT_TRUE(OrientedBoxOverlap(UnitBoxAt(0, 0, 0), UnitBoxAt(0.99f, 0, 0)));
    EXPECT_FALSE(OrientedBoxOverlap(UnitBoxAt(0, 0, 0), UnitBoxAt(1.01f, 0, 0)));
    // Turned 45 degrees the box reaches 0.707 along x.
    EXPECT_FALSE(OrientedBoxOverlap(UnitBoxAt(0, 0, 0), UnitBoxAt(1.3f, 0, 0, kQuarterPi)));
    EXPECT_TRUE(OrientedBoxOverlap(UnitBoxAt(0, 0, 0), UnitBoxAt(1.1f, 0, 0, kQuarterPi)));
    // Both turned alike, apart along x by more than their turned reach.
    EXPECT_FALSE(OrientedBoxOverlap(UnitBoxAt(0, 0, 0, kQuarterPi), UnitBoxAt(1.5f, 0, 0, kQuarterPi)));
    // Edge against edge: only the cross product of two edges separates these.
    EXPECT_FALSE(OrientedBoxOverlap(UnitBoxAt(0, 0, 0), UnitBoxAt(1.1f, 0, 1.1f, 0, kQuarterPi, kQuarterPi)));
    EXPECT_TRUE(OrientedBoxOverlap(UnitBoxAt(0, 0, 0), UnitBoxAt(0.95f, 0, 0.95f, 0, kQuarterPi, kQuarterPi)));
}

// A flat box (a plane with no height) still separates from a tilted box above it.
TEST_F(CollisionTest, FlatOrientedBoxKeepsItsFaceNormal) {
    OrientedBox plane;
    plane.FromTransform(Mat34{{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}}, Vec3{-1, -1, 0}, Vec3{1, 1, 0});
    for (const Vec3& axis : plane.axes) {
        EXPECT_FALSE(std::isnan(axis.x) || std::isnan(axis.y) || std::isnan(axis.z));
        EXPECT_NEAR(Vec3Length(axis), 1.0f, 1e-4f);
    }
    EXPECT_EQ(plane.halfExtents[2], 0);

    Mat34 tilted = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0.1f, 0.5f, -0.2f}};
    EulerToMatrix(&tilted.rot, 0.5f, 0.7f, 0.3f);
    OrientedBox cube;
    cube.FromTransform(tilted, Vec3{-0.2f, -0.2f, -0.2f}, Vec3{0.2f, 0.2f, 0.2f});
    EXPECT_FALSE(OrientedBoxOverlap(plane, cube));
    EXPECT_FALSE(OrientedBoxOverlap(cube, plane));
    tilted.pos.y = 0.2f;
    cube.FromTransform(tilted, Vec3{-0.2f, -0.2f, -0.2f}, Vec3{0.2f, 0.2f, 0.2f});
    EXPECT_TRUE(OrientedBoxOverlap(plane, cube));
}

TEST_F(CollisionTest, RayHitsBox) {
    const OrientedBox box = UnitBoxAt(0, 0, 0);
    const struct {
        Segment ray;
        bool hit;
    } cases[] = {
        {{{-3, 0, 0}, {1, 0, 0}}, true},        // along an axis, toward the box
        {{{-3, 0, 0}, {-1, 0, 0}}, false},      // along an axis, away
        {{{0.1f, 0.2f, 0}, {0, 0, -4}}, true},  // from inside
        {{{-3, 0, 0.6f}, {1, 0, 0}}, false},    // parallel, beside the box
        {{{-3, -3, 0}, {1, 1, 0}}, true},       // diagonal through the centre
        {{{-3, -1.5f, 0}, {1, 1, 0}}, false},   // diagonals past an edge, in each plane
        {{{-3, 0, -1.5f}, {1, 0, 1}}, false},
        {{{0, -3, -1.5f}, {0, 1, 1}}, false},
        {{{0, -3, -2.5f}, {0, 1, 1}}, true},
        {{{0, 3, 0}, {0.01f, -1, 0.01f}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RayHitsBox(c.ray, box), c.hit) << c.ray.origin.x << "," << c.ray.origin.y << "," << c.ray.origin.z;

    // The same parallel ray meets the box once it is turned 45 degrees.
    EXPECT_TRUE(RayHitsBox(Segment{{-3, 0, 0.6f}, {1, 0, 0}}, UnitBoxAt(0, 0, 0, kQuarterPi)));
}

TEST_F(CollisionTest, CurveSlopeSum) {
    const float line[] = {0, 0, 2, 4};
    EXPECT_EQ(CurveSlopeSum(line, 2), 2);
    const float bent[] = {0, 0, 1, 1, 2, 3};
    EXPECT_EQ(CurveSlopeSum(bent, 3), 0.75f);
    EXPECT_EQ(CurveSlopeSum(bent, 1), 0);
    const float upright[] = {1, 0, 1, 5};
    EXPECT_EQ(CurveSlopeSum(upright, 2), 0);  // no x span: no slope rather than a division by 0
}

}  // namespace
