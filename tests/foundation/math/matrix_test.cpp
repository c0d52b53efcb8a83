/*
 * Checks 3x3, 3x4 and 4x4 matrix arithmetic on small hand-made inputs. The 3x3 and 3x4 matrices
 * are stored row by row and multiply column vectors, so in a product the right-hand operand acts
 * first. Whole-number entries keep many expected results exact, which allows equality or a zero
 * tolerance. The Euler angle checks depend on the sine and cosine lookup tables, so the fixture
 * fills those before the first test.
 */
#include "foundation/math/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/fast_math.h"
#include "foundation/math/expect_vec.h"

namespace {

class MatrixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
};

const Mat3 kIdentity3 = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

// A rotation with scale and translation, small integers so every product is exact.
Mat34 SampleA() { return Mat34{{{0, -2, 0, 2, 0, 0, 0, 0, 1}}, {5, 6, 7}}; }
Mat34 SampleB() { return Mat34{{{1, 0, 0, 0, 0, -1, 0, 1, 0}}, {-1, 2, 3}}; }

TEST_F(MatrixTest, Mat3MultiplyAndTransformAreRowMajor) {
    const Mat3 a = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    // b only reorders columns: a's row 1, 2, 3 becomes 3, 1, 2. Swapped operands would reorder
    // rows instead and start with 4, 5, 6.
    const Mat3 b = {{0, 1, 0, 0, 0, 1, 1, 0, 0}};
    Mat3 out;
    Mat3Multiply(&out, a, b);
    const float expected[9] = {3, 1, 2, 6, 4, 5, 9, 7, 8};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out.m[i], expected[i]) << i;

    Vec3 v = {1, 0, 0};
    a.Transform(&v);
    EXPECT_EQ(v.x, 1);  // column 0
    EXPECT_EQ(v.y, 4);
    EXPECT_EQ(v.z, 7);
}

TEST_F(MatrixTest, Mat3InverseUndoesTheMatrix) {
    // The determinant is 25, so the inverse holds 25ths that a float can't represent exactly;
    // hence the tolerance below.
    const Mat3 m = {{2, 1, 0, 0, 3, 1, 1, 0, 4}};
    Mat3 inverse, product;
    ASSERT_TRUE(Mat3Inverse(m, &inverse));
    Mat3Multiply(&product, m, inverse);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(product.m[i], kIdentity3.m[i], 1e-6f) << i;
}

TEST_F(MatrixTest, SingularMat3GivesIdentity) {
    const Mat3 zeroRow = {{1, 2, 3, 0, 0, 0, 4, 5, 6}};
    // Filled with 9s so that the identity can only come from the failing call.
    Mat3 out = {{9, 9, 9, 9, 9, 9, 9, 9, 9}};
    EXPECT_FALSE(Mat3Inverse(zeroRow, &out));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out.m[i], kIdentity3.m[i]) << i;
}

TEST_F(MatrixTest, Mat34ProductAppliesSecondOperandFirst) {
    const Mat34 a = SampleA(), b = SampleB();
    Mat34 ab;
    Mat34Multiply(&ab, a, b);
    const Vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 2}};
    for (const Vec3& p : points) {
        Vec3 viaProduct = p, stepwise = p;
        ab.Transform(&viaProduct);
        // For (1, 2, 3), b gives (0, -1, 5) and a then gives (7, 6, 12); the combined matrix must
        // reach the same point in one step.
        a.Transform(b.Transform(&stepwise));
        EXPECT_EQ(viaProduct.x, stepwise.x);
        EXPECT_EQ(viaProduct.y, stepwise.y);
        EXPECT_EQ(viaProduct.z, stepwise.z);
    }

    // The same product written over either operand.
    Mat34 intoA = a, intoB = b;
    // Each output entry needs several input entries, so storing results straight into an operand
    // would spoil values still to be read.
    ComposeMatrix3x4(&intoA, intoA, b);
    ComposeMatrix3x4(&intoB, a, intoB);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(intoA.rot.m[i], ab.rot.m[i]);
        EXPECT_EQ(intoB.rot.m[i], ab.rot.m[i]);
    }
    ExpectVecNear(intoA.pos, ab.pos.x, ab.pos.y, ab.pos.z, 0);
    ExpectVecNear(intoB.pos, ab.pos.x, ab.pos.y, ab.pos.z, 0);
}

TEST_F(MatrixTest, TransformDirectionIgnoresTranslation) {
    const Mat34 a = SampleA();
    Vec3 out;
    a.TransformDirection(&out, Vec3{1, 0, 0});
    ExpectVecNear(out, 0, 2, 0, 0);
    Vec3 p = {1, 0, 0};
    a.Transform(&p);
    ExpectVecNear(p, 5, 8, 7, 0);
}

TEST_F(MatrixTest, MultiplyMatrix4AllowsOutputToBeAnOperand) {
    Mat4 a, b;
    for (int i = 0; i < 16; ++i) {
        a.m[i] = static_cast<float>(i + 1);
        // Mixed signs within -2 to 2, so the sums stay exact whole numbers.
        b.m[i] = static_cast<float>((i * 7) % 5 - 2);
    }
    Mat4 expected;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[r * 4 + k] * b.m[k * 4 + c];
            expected.m[r * 4 + c] = sum;
        }
    Mat4 separate, intoA = a, intoB = b;
    MultiplyMatrix4(&separate, a, b);
    MultiplyMatrix4(&intoA, intoA, b);
    MultiplyMatrix4(&intoB, a, intoB);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(separate.m[i], expected.m[i]) << i;
        EXPECT_EQ(intoA.m[i], expected.m[i]) << i;
        EXPECT_EQ(intoB.m[i], expected.m[i]) << i;
    }
}

TEST_F(MatrixTest, EulerAnglesTurnYThenXThenZ) {
    Mat3 m = kIdentity3;
    EulerToMatrix(&m, 0, 0, 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.m[i], kIdentity3.m[i]) << i;

    const float halfPi = static_cast<float>(M_PI / 2);
    m = kIdentity3;
    EulerToMatrix(&m, 0, halfPi, 0);
    // The expected entries come from the same table lookups, because the table's cosine at a
    // quarter turn need not be exactly 0.
    const float c = FastCos(halfPi), s = FastSin(halfPi);
    const float ry[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.m[i], ry[i]) << i;

    // +x: the y turn takes it to -z, then the x turn to +y (the other order would leave -z).
    m = Mat3{{2, 0, 0, 0, 2, 0, 0, 0, 2}};  // a scale first, as the callers do
    // The turns are applied on top of what m already holds, so m must be set beforehand: (1, 0, 0)
    // is scaled to (2, 0, 0), then goes through (0, 0, -2) to (0, 2, 0).
    EulerToMatrix(&m, halfPi, halfPi, 0);
    Vec3 v = {1, 0, 0};
    m.Transform(&v);
    ExpectVecNear(v, 0, 2, 0);

    // Then z: +y turns toward -x.
    m = kIdentity3;
    EulerToMatrix(&m, halfPi, halfPi, halfPi);
    v = {1, 0, 0};
    m.Transform(&v);
    ExpectVecNear(v, -1, 0, 0);
}

}  // namespace
