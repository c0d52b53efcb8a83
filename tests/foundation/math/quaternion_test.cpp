/*
 * Checks quaternion normalising, conversion to a 4x4 matrix, the rotation between two directions,
 * and interpolation. Results are compared component by component or through the vector they
 * rotate. Comparing components tells q from -q although both describe one rotation, and the
 * interpolation checks rely on that to see which operand was negated.
 */
#include "foundation/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/fast_math.h"

namespace {

class QuaternionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
};

void ExpectQuatNear(const Quat& q, float x, float y, float z, float w, float tolerance = 1e-6f) {
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

// Half the angle goes into the components: a quarter turn gives y and w of about 0.7071 each.
Quat AboutY(double angle) {
    return Quat{0, static_cast<float>(std::sin(angle / 2)), 0, static_cast<float>(std::cos(angle / 2))};
}

TEST_F(QuaternionTest, NormalizeLeavesZeroAlone) {
    Quat q = {0, 0, 0, 0};
    // Dividing by a zero length would produce NaN, so the zeros have to come back unchanged.
    QuatNormalize(&q);
    ExpectQuatNear(q, 0, 0, 0, 0, 0);
    q = {0, 3, 0, 4};
    QuatNormalize(&q);
    ExpectQuatNear(q, 0, 0.6f, 0, 0.8f);
    EXPECT_FLOAT_EQ(QuatDot(q, q), 1.0f);
}

TEST_F(QuaternionTest, MatrixIsForRowVectors) {
    Mat4 m;
    QuatToMatrix(Quat{0, 0, 0, 1}, &m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

    // A quarter turn about y takes +x to -z; as a row vector, +x times the matrix is row 0.
    QuatToMatrix(AboutY(M_PI / 2), &m);
    EXPECT_NEAR(m.m[0], 0, 1e-6f);
    EXPECT_NEAR(m.m[1], 0, 1e-6f);
    // For column vectors this -1 would sit in column 0, at index 8, so a transposed matrix fails
    // here.
    EXPECT_NEAR(m.m[2], -1, 1e-6f);
    EXPECT_EQ(m.m[15], 1.0f);
    Vec3 v = {1, 0, 0};
    QuatRotateVector(AboutY(M_PI / 2), &v);
    EXPECT_NEAR(v.x, 0, 1e-6f);
    EXPECT_NEAR(v.z, -1, 1e-6f);
}

TEST_F(QuaternionTest, FromToTurnsOneDirectionIntoTheOther) {
    Quat q;
    QuatFromTo(&q, Vec3{0, 1, 0}, Vec3{0, 1, 0});
    ExpectQuatNear(q, 0, 0, 0, 1, 0);

    const struct {
        Vec3 from, to;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}},   {{0, 3, 0}, {0, 0, -2}},  {{1, 2, 3}, {-3, 1, 0.5f}},
        {{0, 1, 0}, {0, -4, 0}},  // opposite: a half turn
        {{1, 1, 0}, {-2, -2, 0}}, {{0.3f, -0.2f, 0.9f}, {-0.3f, 0.2f, -0.9f}},
    };
    // The inputs keep their own lengths and are normalised only for the comparison. For opposite
    // directions the cross product is zero and many axes would do, so the check looks at where the
    // vector lands, not at q itself.
    for (const auto& c : cases) {
        QuatFromTo(&q, c.from, c.to);
        Vec3 v = c.from, to = c.to;
        Vec3Normalize(&v);
        Vec3Normalize(&to);
        QuatRotateVector(q, &v);
        EXPECT_NEAR(v.x, to.x, 2e-4f);
        EXPECT_NEAR(v.y, to.y, 2e-4f);
        EXPECT_NEAR(v.z, to.z, 2e-4f);
        EXPECT_NEAR(QuatDot(q, q), 1.0f, 1e-4f);
    }
}

TEST_F(QuaternionTest, SlerpTakesTheShortArc) {
    const Quat identity = {0, 0, 0, 1};
    const Quat quarter = AboutY(M_PI / 2);
    Quat out;
    QuatSlerp(&out, identity, quarter, 0.5f);
    const Quat eighth = AboutY(M_PI / 4);
    ExpectQuatNear(out, eighth.x, eighth.y, eighth.z, eighth.w);

    // q and -q are the same rotation: the result is -q at every t.
    const Quat q = {0.1f, 0.5f, -0.3f, 0.8f};
    // The dot product of q and -q is -0.99; being negative, it makes the first operand change
    // sign. q is not quite of unit length, hence the normalised expectation.
    const Quat minusQ = {-q.x, -q.y, -q.z, -q.w};
    Quat expected = minusQ;
    QuatNormalize(&expected);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        QuatSlerp(&out, q, minusQ, t);
        ExpectQuatNear(out, expected.x, expected.y, expected.z, expected.w);
    }

    // The raw form turns b instead and does not normalise.
    const Quat doubled = {0, 0, 0, 2};
    // b counts as (0, 0, 0, 1), so w goes from 2 at t = 0 to 1 at t = 1.
    QuatSlerpRaw(&out, doubled, Quat{0, 0, 0, -1}, 1.0f);
    ExpectQuatNear(out, 0, 0, 0, 1, 0);
    QuatSlerpRaw(&out, doubled, Quat{0, 0, 0, -1}, 0.0f);
    ExpectQuatNear(out, 0, 0, 0, 2, 0);

    // Interpolating into the caller's own quaternion.
    Quat a = identity;
    QuatSlerp(&a, a, quarter, 0.5f);
    ExpectQuatNear(a, eighth.x, eighth.y, eighth.z, eighth.w);
}

}  // namespace
