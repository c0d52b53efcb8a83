#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/formats/parcon.h"
#include "magic/spells/level_scaled_value.h"
#include "support/data_folder.h"

namespace {

// The value read from one definition list written to a file.
LevelScaledValue Read(const std::string& list) {
    DataFolder folder;
    folder.Write("data/value.txt", list + "\n");
    Parcon parcon;
    EXPECT_TRUE(parcon.Load("data\\value.txt", true));
    LevelScaledValue value;
    if (!parcon.root) return value;
    ParconCursor top(parcon.root);
    EXPECT_TRUE(top.NextList());
    ParconCursor key(top.CurrentList());
    value.Load(key);
    return value;
}

TEST(LevelScaledValueTest, ValuesByLevel) {
    struct Case {
        const char* list;
        std::vector<float> fromLevel1;
    } cases[] = {
        {"(v 10)", {10, 10, 10}},
        {"(v 10 2)", {10, 12, 14}},
        {"(v 10 -4)", {10, 6, 2, 0, 0}},                   // a falling scale stops at the default 0
        {"(v 10 -4 (minVal -100))", {10, 6, 2, -2}},
        {"(v 5 1 (min 3 0))", {0, 0, 5, 6}},
        {"(v 5 1 (max 4 20))", {5, 6, 7, 8, 20, 20}},
        {"(v 5 10 (maxVal 30))", {5, 15, 25, 30, 30}},
        {"(v -3 1)", {-3, 0, 0, 0, 1}},                     // level 1 is never clamped
        {"(v 5 1 (min 3 0) (minVal 2))", {5, 6, 7}},        // "minVal" cancels the start level
        {"(v 5 1 (other 9) 3)", {5, 8, 11}},                // an unknown list is passed over; the last step wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const LevelScaledValue value = Read(c.list);
        for (size_t i = 0; i < c.fromLevel1.size(); ++i)
            EXPECT_FLOAT_EQ(value.ValueAt(static_cast<int>(i) + 1), c.fromLevel1[i]) << "level " << i + 1;
    }
}

TEST(LevelScaledValueTest, TheCacheTellsLevelsApartThatShareTheirLowByte) {
    LevelScaledValue value = LevelScaledValue::Constant(1);
    value.step = 1;
    EXPECT_FLOAT_EQ(value.ValueAt(200), 200);
    EXPECT_FLOAT_EQ(value.ValueAt(-56), 1);  // 200 and -56 are the same byte
    EXPECT_FLOAT_EQ(value.ValueAt(0), 1);    // a fresh record has nothing cached, not level 0
    value.base = 7;                          // owners load fresh records; a stale cache shows here
    EXPECT_FLOAT_EQ(value.ValueAt(0), 1);
    EXPECT_FLOAT_EQ(value.Evaluate(0), 7);
}

TEST(LevelScaledValueTest, RoundingAndFlooring) {
    struct Case {
        float value;
        int rounded, floored;
    } cases[] = {
        {2.5f, 3, 2}, {-2.6f, -2, -2}, {2.9995f, 3, 3}, {0.0f, 0, 0}, {-0.4f, 0, 0}, {1e30f, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const LevelScaledValue value = LevelScaledValue::Constant(c.value);
        EXPECT_EQ(value.RoundedAt(1), c.rounded);
        EXPECT_EQ(value.FloorAt(1), c.floored);
    }
}

TEST(LevelScaledValueTest, AMissingBaseIsTheReadersError) {
    EXPECT_ANY_THROW(Read("(v)"));
}

}  // namespace
