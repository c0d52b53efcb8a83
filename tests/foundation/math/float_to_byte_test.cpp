/*
 * Checks a float to byte conversion against a table: fractions are dropped (254.999 gives 254),
 * values below zero and NaN of either sign give 0, and 255.5, 4.3e9 and infinity stop at 255.
 */
#include "foundation/math/float_to_byte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FloatToByteTest, TruncatesIntoTheByteAndTakesNotANumberAsZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        int byte;
    } cases[] = {
        {std::nanf(""), 0}, {-std::nanf(""), 0}, {-inf, 0},      {-1e30f, 0},      {-0.5f, 0},
        {0.0f, 0},          {0.99f, 0},          {1.0f, 1},      {127.9f, 127},    {254.999f, 254},
        {255.0f, 255},      {255.5f, 255},       {4.3e9f, 255},  {1e30f, 255},     {inf, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToByte(c.value), c.byte) << c.value;
}

}  // namespace
