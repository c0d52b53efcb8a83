/*
 * Checks the random number functions along two routes: with an empty table they draw from a seeded
 * generator, and once the table holds values they take those in turn instead. The table, the seed
 * and the time source are shared state, so the fixture resets them around its tests. After seed 0
 * the first draw is 38, so getting 38 after other calls proves that they drew nothing. Texture
 * coordinates of a quad are checked last and need none of this state.
 */
#include "foundation/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "support/data_folder.h"
#include "foundation/system/clock.h"
#include "support/time_source.h"

namespace {
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        randomTable.Clear();
        CrtSeed(0);
    }
    void TearDown() override {
        randomTable.Clear();
        SetTimeSource(nullptr);
        CrtSeed(0);
    }
    // Fills the table directly, without a file, so count and cursor have to be set along with the
    // values.
    static void UseTable(std::initializer_list<float> values) {
        randomTable.values = values;
        randomTable.count = static_cast<int32_t>(randomTable.values.size());
        randomTable.cursor = 0;
    }
    static std::string Floats(std::initializer_list<float> values) {
        std::string bytes;
        for (float v : values) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>(bits >> (8 * i));
        }
        return bytes;
    }
    // Static because the time source is a lambda without captures, which can't reach a member of
    // the fixture object.
    static double loadTime;
};
double RandomTest::loadTime = 0;

TEST_F(RandomTest, GeneratorFollowsTheCRuntime) {
    // The first draws of the original platform's rand() after srand(0) and srand(1).
    EXPECT_EQ(CrtRand(), 38);
    EXPECT_EQ(CrtRand(), 7719);
    EXPECT_EQ(CrtRand(), 21238);
    CrtSeed(1);
    EXPECT_EQ(CrtRand(), 41);
    EXPECT_EQ(CrtRand(), 18467);
}

TEST_F(RandomTest, RandomIntWithoutTable) {
    EXPECT_EQ(RandomInt(5, 5), 5);
    EXPECT_EQ(RandomInt(5, 4), 0);
    EXPECT_EQ(CrtRand(), 38);  // neither drew a number
    CrtSeed(0);
    // 38 % 11 is 5, so the result is 15; the 11 counts both ends of the range.
    EXPECT_EQ(RandomInt(10, 20), 10 + 38 % 11);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        int v = RandomInt(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    // The widest range: no overflow, and results stay within 32768 values of the low bound.
    for (int i = 0; i < 100; ++i) {
        int v = RandomInt(INT_MIN, INT_MAX);
        ASSERT_LE(static_cast<int64_t>(v) - INT_MIN, 32767);
    }
    EXPECT_EQ(RandomInt(INT_MAX - 1, INT_MAX) >= INT_MAX - 1, true);
}

TEST_F(RandomTest, RandomWholeWithoutTable) {
    CrtSeed(0);
    EXPECT_EQ(RandomWhole(0.9f, 1.9f), static_cast<float>(38 % 2));
    CrtSeed(0);
    EXPECT_EQ(RandomWhole(-0.5f, 0.5f), 0.0f);
    // Fractions are dropped before the bounds are compared: 2.9 and 2.1 both become 2, an equal
    // pair, while 5 and 3 stay reversed and give 0.
    EXPECT_EQ(RandomWhole(2.9f, 2.1f), 2.0f);
    EXPECT_EQ(RandomWhole(5.0f, 3.0f), 0.0f);
    EXPECT_EQ(CrtRand(), 38);  // none of the three drew
    // Bounds that are not numbers or do not fit an integer are clamped, never converted blindly.
    CrtSeed(0);
    EXPECT_EQ(RandomWhole(std::nanf(""), std::nanf("")), 0.0f);
    float huge = RandomWhole(1e30f, 1e30f);
    EXPECT_EQ(huge, static_cast<float>(INT_MAX));
    float wide = RandomWhole(-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    EXPECT_GE(wide, static_cast<float>(INT_MIN));
    EXPECT_LE(wide, static_cast<float>(INT_MIN) + 32767.0f);
}

TEST_F(RandomTest, TableDraws) {
    UseTable({0.5f, 0.2f});
    EXPECT_EQ(randomTable.NextInt(0, 10), 5);
    EXPECT_EQ(randomTable.NextInt(0, 10), 2);
    EXPECT_EQ(randomTable.NextInt(0, 10), 5);  // wrapped
    UseTable({0.1f});
    // A tenth of the way from -3 to 3 is -2.4; rounding down would give -3.
    EXPECT_EQ(randomTable.NextInt(-3, 3), -2);
    EXPECT_EQ(randomTable.NextInt(4, 4), 4);
    EXPECT_EQ(randomTable.NextFloat(4, 4), 4.0f);
    // After the last value the cursor rests at the count, and it wraps only on the next draw.
    EXPECT_EQ(randomTable.cursor, 1);  // neither used a value
    UseTable({0.5f});
    EXPECT_EQ(randomTable.NextFloat(1, 3), 2.0f);
    EXPECT_TRUE(std::isnan(randomTable.NextFloat(std::nanf(""), 3)));  // returned as given, no value used
    EXPECT_EQ(randomTable.cursor, 1);
    // The foundation's functions hand every call to the table.
    UseTable({0.685f});
    // Reversed bounds give the first one here, but 0 without a table.
    EXPECT_EQ(RandomInt(5, 3), 5);
    EXPECT_EQ(RandomInt(10, 10), 10);
    EXPECT_EQ(randomTable.cursor, 0);
    // With a table the result keeps its fraction, here 3.055.
    EXPECT_FLOAT_EQ(RandomWhole(1, 4), 1.0f + 3.0f * 0.685f);
    // Extreme bounds stay inside the range.
    UseTable({1.0f, 0.0f, 0.5f});
    EXPECT_EQ(RandomInt(INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(RandomInt(INT_MIN, INT_MAX), INT_MIN);
    EXPECT_EQ(RandomInt(INT_MIN, INT_MAX), 0);
}

TEST_F(RandomTest, LoadsTheRecordedFile) {
    DataFolder data;
    SetTimeSource([] { return loadTime; });
    loadTime = 0;
    GetTimeSeconds();  // the time origin
    loadTime = 0.5;
    data.Write("data\\config\\random.bin",
               Floats({2.25f, -0.25f, std::numeric_limits<float>::quiet_NaN()}) + std::string("\x01\x02", 2));
    randomTable.Load("data\\config\\random.bin");
    // The time at loading, 0.5, is added to each stored value and only the fraction is kept: 2.25
    // becomes 2.75, then 0.75. The two stray bytes at the end do not make a value.
    ASSERT_EQ(randomTable.count, 3);
    EXPECT_EQ(randomTable.cursor, 0);
    EXPECT_FLOAT_EQ(randomTable.values[0], 0.75f);
    EXPECT_FLOAT_EQ(randomTable.values[1], 0.25f);
    EXPECT_FLOAT_EQ(randomTable.values[2], 0.5f);  // a stored NaN counts as 0

    data.Write("data\\config\\short.bin", "abc");
    randomTable.Load("data\\config\\short.bin");
    EXPECT_EQ(randomTable.count, 0);
    EXPECT_EQ(randomTable.cursor, -1);
    // A failed load must also drop the values already held.
    UseTable({0.5f});
    randomTable.Load("data\\config\\missing.bin");
    EXPECT_EQ(randomTable.count, 0);
}

TEST(RandomHelpers, QuadCoordinates) {
    float uv[8];
    MakeQuadUV(uv, 0, 0, 32, 16, 64, 64, 0);
    const float expected[8] = {0, 0, 0.5f, 0, 0.5f, 0.25f, 0, 0.25f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(uv[i], expected[i]) << i;
    // The 0.125 moves the edges inward: u spans 0.125 to 0.375, while v, only 0.25 high, shrinks
    // to 0.125 throughout. The u values are also shifted by one corner against the plain order.
    MakeQuadUVRotated(uv, 0, 0, 32, 16, 64, 64, 0.125f);
    const float rotated[8] = {0.125f, 0.125f, 0.125f, 0.125f, 0.375f, 0.125f, 0.375f, 0.125f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(uv[i], rotated[i]) << i;
}

}  // namespace
