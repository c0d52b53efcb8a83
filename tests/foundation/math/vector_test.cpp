/*
 * Checks the vector, angle and interpolation helpers against results worked out by hand. The tests
 * share one fixture, which builds the math tables before the first of them runs; beyond that they
 * do not depend on each other. Exact comparisons pin results that must not drift, while tolerances
 * allow for rounding and the step of the tables. Two yaw conventions appear: headings count from
 * +z, spherical angles from -z.
 */
#include "foundation/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/fast_math.h"
#include "foundation/math/expect_vec.h"

namespace {

class VectorTest : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, so a new test that needs the
    // tables has to use this fixture.
    static void SetUpTestSuite() { InitMathTables(); }
};

constexpr float kHalfPi = static_cast<float>(M_PI / 2);

// Exact, except that -0 and 0 compare equal, so the sign of a zero component is not checked.
void ExpectVecEq(const Vec3& v, float x, float y, float z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

TEST_F(VectorTest, ArithmeticAllowsOutputToBeAnOperand) {
    Vec3 a = {1, 0, 0};
    // The inputs must be read before the output is written: if a.x became 0 first, z = a.x * 1 -
    // a.y * 0 would give 0 instead of 1.
    Vec3Cross(&a, a, Vec3{0, 1, 0});
    ExpectVecEq(a, 0, 0, 1);
    Vec3 b = {0, 1, 0};
    Vec3Cross(&b, Vec3{0, 0, 1}, b);
    ExpectVecEq(b, -1, 0, 0);

    Vec3 v = {2, 4, 8};
    Vec3Div(&v, v, 4);
    ExpectVecEq(v, 0.5f, 1, 2);
    // The output is the second operand here: 1 - (0.5, 1, 2) = (0.5, 0, -1).
    Vec3Sub(&v, Vec3{1, 1, 1}, v);
    ExpectVecEq(v, 0.5f, 0, -1);
    Vec3Add(&v, v, v);
    ExpectVecEq(v, 1, 0, -2);
    Vec3Scale(&v, v, -3);
    ExpectVecEq(v, -3, 0, 6);
    // The in-place calls return the vector, so they chain: (-3, 0, 6) + 1 = (-2, 1, 7), then y
    // drops by 2 to -1.
    v.AddInPlace(Vec3{1, 1, 1})->SubInPlace(Vec3{0, 2, 0});
    ExpectVecEq(v, -2, -1, 7);
    EXPECT_EQ((FloatRange{2, 5}.Mid()), 3.5f);
}

TEST_F(VectorTest, LengthsAndNormalisation) {
    Vec3 v = {3, 4, 0};
    float length = 0;
    Vec3NormalizeWithLength(&v, &length);
    EXPECT_EQ(length, 5.0f);
    ExpectVecNear(v, 0.6f, 0.8f, 0, 1e-6f);
    v = {0, -7, 0};
    v.Normalize();
    ExpectVecEq(v, 0, -1, 0);

    // The zero vector has length 0 and stays zero instead of turning into NaN.
    Vec3 zero = {0, 0, 0};
    EXPECT_EQ(Vec3Length(zero), 0.0f);
    Vec3Normalize(&zero);
    ExpectVecEq(zero, 0, 0, 0);
    zero.Normalize();
    // length still holds 5 from the first call, so reading 0 below proves it is written for a zero
    // vector too.
    Vec3NormalizeWithLength(&zero, &length);
    ExpectVecEq(zero, 0, 0, 0);
    EXPECT_EQ(length, 0.0f);
}

TEST_F(VectorTest, PlaneRotationsTurnXTowardY) {
    float x, y;
    RotatePoint(1, 0, kHalfPi, &x, &y);
    EXPECT_NEAR(x, 0, 1e-6f);
    EXPECT_EQ(y, 1);
    // The offset from the centre is (1, 0); a quarter turn makes it (0, 1), and adding the centre
    // (1, 1) back gives (1, 2).
    RotatePointAbout(2, 1, kHalfPi, 1, 1, &x, &y);
    EXPECT_NEAR(x, 1, 1e-6f);
    EXPECT_EQ(y, 2);
    RotatePointDeg(2, 1, 180, 1, 1, &x, &y);
    EXPECT_NEAR(x, 0, 1e-6f);
    EXPECT_NEAR(y, 1, 1e-6f);

    // In the x-z plane +x turns toward +z; the height and the centre's height are kept.
    Vec3 p = {3, 5, 0};
    // Offset (1, 0) in x-z turns to (0, 1), giving x = 2 and z = 1, with p as both input and
    // output.
    RotateAroundY(&p, p, 90, Vec3{2, -9, 0});
    ExpectVecNear(p, 2, 5, 1, 1e-6f);
}

// Headings grow from +z through -x (90), -z (180) and +x (270). +z itself is reported as 360, not
// 0, which is why the closing loop starts above 0: a yaw of 0 would come back as a full turn.
TEST_F(VectorTest, HeadingsFollowTheDirectionConvention) {
    const struct {
        Vec3 d;
        float degrees;
    } cases[] = {{{0, 0, -1}, 180}, {{0, 0, 1}, 360}, {{1, 0, 0}, 270}, {{-1, 0, 0}, 90}};
    for (const auto& c : cases) {
        EXPECT_EQ(HeadingDegrees(c.d), c.degrees) << c.d.x << " " << c.d.z;
        EXPECT_NEAR(AngleOfVector(c.d), c.degrees * M_PI / 180, 1e-6);
    }
    // The offset is (0, 6, -2); height is ignored, so it faces -z.
    EXPECT_EQ(HeadingDegreesBetween(Vec3{5, 1, 5}, Vec3{5, 7, 3}), 180.0f);
    EXPECT_NEAR(AngleBetweenPoints(Vec3{1, 0, 1}, Vec3{0, 3, 1}), kHalfPi, 1e-6f);

    Vec3 d;
    DirectionFromYaw(&d, 0);
    ExpectVecEq(d, 0, 0, 1);
    DirectionFromYaw(&d, kHalfPi);
    ExpectVecNear(d, -1, 0, 0, 1e-7f);
    DirectionFromYawDeg(&d, 90);
    ExpectVecNear(d, -1, 0, 0, 1e-7f);

    // The heading of the direction of a is a again (to the table's step).
    for (float a = 0.1f; a < 6.2f; a += 0.37f) EXPECT_NEAR(AngleOfVector(*DirectionFromYaw(&d, a)), a, 4e-4f) << a;
}

// The result is b - a brought into the half-turn range: 10 - 350 = -340 becomes 20. An exact half
// turn comes out with the sign opposite to b - a, so 0 to 180 gives -180.
TEST_F(VectorTest, AngleDifferenceTakesTheShortestTurn) {
    const struct {
        float a, b, difference;
    } cases[] = {
        {350, 10, 20}, {10, 350, -20}, {0, 180, -180}, {180, 0, 180}, {30, 30, 0},
        {-170, 170, -20}, {720, 30, 30}, {90, 0, -90},
    };
    for (const auto& c : cases) EXPECT_EQ(AngleDifferenceDeg(c.a, c.b), c.difference) << c.a << " -> " << c.b;
}

TEST_F(VectorTest, SphericalAnglesAndDirectionsAreInverse) {
    float pitch, yaw;
    SphericalAngles(Vec3{0, 0, -1}, &pitch, &yaw);
    EXPECT_NEAR(pitch, 0, 1e-8);
    EXPECT_EQ(yaw, 0);
    SphericalAngles(Vec3{5, 0, 0}, &pitch, &yaw);
    EXPECT_EQ(yaw, -kHalfPi);
    SphericalAngles(Vec3{0, 2, 0}, &pitch, &yaw);
    // This literal rounds to the same float as kHalfPi. Yaw is left unchecked because a vertical
    // direction has no heading.
    EXPECT_EQ(pitch, 1.570796325f);

    Vec3 d;
    ExpectVecNear(*DirectionFromAngles(&d, 0, 0), 0, 0, -1, 1e-7f);
    ExpectVecNear(*DirectionFromAngles(&d, 0, kHalfPi), -1, 0, 0, 1e-7f);
    // Pitch stays within a quarter turn and yaw within a half turn either way, where each
    // direction has just one pair of angles.
    for (float p = -1.2f; p < 1.3f; p += 0.6f)
        for (float y = -3.0f; y < 3.1f; y += 0.75f) {
            SphericalAngles(*DirectionFromAngles(&d, p, y), &pitch, &yaw);
            EXPECT_NEAR(pitch, p, 4e-4f);
            EXPECT_NEAR(yaw, y, 4e-4f);
        }
}

TEST_F(VectorTest, Interpolation) {
    Vec3 out;
    ExpectVecEq(*LerpVec3(&out, 0, 1, 2, 1, 3, 0, 2), 2, 5, -2);  // not clamped
    ExpectVecEq(*LerpVec3(&out, 0, 1, 2, 1, 3, 0, 0.5f), 0.5f, 2, 1);
    ExpectVecEq(*LerpVec3Clamped(&out, 0, 1, 2, 1, 3, 0, -1), 0, 1, 2);
    ExpectVecEq(*LerpVec3Clamped(&out, 0, 1, 2, 1, 3, 0, 2), 1, 3, 0);
    ExpectVecEq(*LerpVec3Clamped(&out, 0, 1, 2, 1, 3, 0, 0.25f), 0.25f, 1.5f, 1.5f);
}

TEST_F(VectorTest, LerpDirection) {
    Vec3 out;
    // Opposite directions jump at t = 0.5 instead of passing through zero.
    ExpectVecEq(*LerpDirection(&out, Vec3{1, 0, 0}, Vec3{-1, 0, 0}, 0.5f), -1, 0, 0);
    ExpectVecNear(*LerpDirection(&out, Vec3{1, 0, 0}, Vec3{-1, 0, 0}, 0.4f), 1, 0, 0, 1e-4f);
    ExpectVecNear(*LerpDirection(&out, Vec3{4, 0, 0}, Vec3{-2, 0, 0}, 0.7f), -1, 0, 0, 1e-4f);

    // The inputs are normalised before mixing; otherwise the lengths 3 and 5 would pull the
    // halfway result toward z.
    LerpDirection(&out, Vec3{3, 0, 0}, Vec3{0, 0, 5}, 0.5f);
    ExpectVecNear(out, 0.70710678f, 0, 0.70710678f, 1e-4f);

    // A (near) zero direction yields the other one as it is, not normalised.
    ExpectVecEq(*LerpDirection(&out, Vec3{0, 0, 0}, Vec3{0, 5, 0}, 0.3f), 0, 5, 0);
    ExpectVecEq(*LerpDirection(&out, Vec3{0, 2, 2}, Vec3{1e-7f, 0, -1e-7f}, 0.3f), 0, 2, 2);
    LerpDirection(&out, Vec3{0, 0, 0}, Vec3{0, 0, 0}, 0.5f);
    ExpectVecEq(out, 0, 0, 0);
}

}  // namespace
