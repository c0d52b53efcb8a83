#include "foundation/math/fast_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

class FastMathTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
};

// The lookup rule written out step by step, for angles whose turn count fits a 32-bit integer.
int ReferenceIndex(float x) {
    if (x > 6.2831855f) {
        float f = x * 0.15915494f;
        int n = static_cast<int>(f);
        float q = f - static_cast<float>(n);
        return static_cast<int>(q * 16384.0f + 0.5f);
    }
    if (x < 0) {
        float f = x * 0.15915494f;
        int n = static_cast<int>(f) - 1;
        float q = f - static_cast<float>(n);
        return static_cast<int>(q * 16384.0f + 0.5f);
    }
    return static_cast<int>(x * 2607.5945f + 0.5f);
}

float ClearLow8(float x) { return std::bit_cast<float>(std::bit_cast<uint32_t>(x) & ~0xFFu); }

TEST_F(FastMathTest, FastSqrtKnownValues) {
    const struct {
        float x, root;
    } cases[] = {
        {0.0f, 0.0f}, {1.0f, 1.0f},     {4.0f, 2.0f},         {100.0f, 10.0f},
        {0.25f, 0.5f}, {2.0f, 1.4142135f}, {1e-6f, 0.0009999892f}, {-0.0f, 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(FastSqrt(c.x), c.root) << "x = " << c.x;
}

// Across the whole exponent range the result is the correctly rounded root of x with its low 8
// mantissa bits cleared: this checks both halves of the table and the exponent arithmetic.
TEST_F(FastMathTest, FastSqrtIsRootOfTruncatedArgument) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> bits(0x00800000u, 0x7F7FFFFFu);  // positive normal floats
    for (int i = 0; i < 200000; ++i) {
        float x = std::bit_cast<float>(bits(rng));
        float expected = static_cast<float>(std::sqrt(static_cast<double>(ClearLow8(x))));
        ASSERT_EQ(FastSqrt(x), expected) << "x = " << x;
    }
}

TEST_F(FastMathTest, TablesHoldRoundedDoubleValues) {
    EXPECT_EQ(trigStepsPerRadian, 2607.5945f);
    EXPECT_EQ(sinTable[0], 0.0f);
    EXPECT_EQ(cosTable[0], 1.0f);
    EXPECT_EQ(sinTable[4096], 1.0f);
    EXPECT_EQ(sinTable[12288], -1.0f);
    EXPECT_EQ(sinTable[16384], -2.4492937e-16f);  // sin of the double nearest 2pi
    EXPECT_EQ(cosTable[8192], -1.0f);
}

TEST_F(FastMathTest, AngleLookupReadsTheNearestStep) {
    const float halfPi = static_cast<float>(M_PI / 2);
    const float twoPi = static_cast<float>(2 * M_PI);
    const struct {
        float angle;
        int index;
    } cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {halfPi, 4096},
        {-halfPi, 12288},
        {twoPi, 16384},
        {std::nextafter(twoPi, 10.0f), 0},  // just above 2pi wraps to the start
        {static_cast<float>(M_PI), 8192},
        {3 * twoPi + halfPi, 4096},
        {-3 * twoPi - halfPi, 12288},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrigTableIndex(c.angle), c.index) << "angle = " << c.angle;
        EXPECT_EQ(FastSin(c.angle), sinTable[c.index]) << "angle = " << c.angle;
        EXPECT_EQ(FastCos(c.angle), cosTable[c.index]) << "angle = " << c.angle;
    }
    EXPECT_EQ(FastSin(halfPi), 1.0f);
    EXPECT_EQ(FastSin(-halfPi), -1.0f);
    EXPECT_EQ(FastCos(0.0f), 1.0f);
    EXPECT_NEAR(FastCos(static_cast<float>(-M_PI)), -1.0f, 1e-6f);
    EXPECT_NEAR(FastCos(static_cast<float>(M_PI)), -1.0f, 1e-6f);
}

TEST_F(FastMathTest, LookupFollowsTheRuleAtEveryScale) {
    std::mt19937 rng(9);
    for (float range : {1.0f, 7.0f, 100.0f, 1e4f, 1e6f, 1e8f}) {  // up to 2^24 turns
        std::uniform_real_distribution<float> angles(-range, range);
        for (int i = 0; i < 20000; ++i) {
            float a = angles(rng);
            ASSERT_EQ(TrigTableIndex(a), ReferenceIndex(a)) << "angle = " << a;
        }
    }
}

TEST_F(FastMathTest, LookupStaysWithinHalfAStepOfTheLibrary) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> angles(-100.0f, 100.0f);
    const double halfStep = M_PI / 16384.0;
    for (int i = 0; i < 100000; ++i) {
        float a = angles(rng);
        ASSERT_NEAR(FastSin(a), std::sin(static_cast<double>(a)), halfStep + 1e-5) << "angle = " << a;
        ASSERT_NEAR(FastCos(a), std::cos(static_cast<double>(a)), halfStep + 1e-5) << "angle = " << a;
    }
}

// Beyond 2^24 turns a float holds no fraction of a turn. Reduced step by step, a negative angle
// there can round to two turns (-194950144 would index 32768); these angles read entry 0.
TEST_F(FastMathTest, AnglesWithoutAFractionOfATurnReadEntryZero) {
    const float cases[] = {1e30f, -1e30f, 1.5e8f, -1.5e8f, -194950144.0f, 1e10f, -1e10f,
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (float a : cases) EXPECT_EQ(TrigTableIndex(a), 0) << a;
}

}  // namespace
