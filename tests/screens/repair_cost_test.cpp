/*
 * Checks how far a given amount of money repairs an item, what that costs and whether it is
 * affordable, by comparing RepairCost's result and its two outputs with worked figures.
 */
#include <gtest/gtest.h>

#include "items/item.h"
#include "items/item_generator.h"
#include "screens/repair_cost.h"

namespace {

struct RepairCase {
    const char* what;
    float current, maximum;
    int32_t money;
    float reached;
    int32_t cost;
    bool affordable;
};

// A record price of 100 and no properties: a point of a 20-point item costs 2.5.
TEST(RepairCost, MoneyDecidesHowFarTheRepairGoes) {
    // With 10 money at 2.5 a point, 4 points are bought and 10 becomes 14. With 2 money none can
    // be bought, so one point is quoted at 2.5, rounded up to 3.
    const RepairCase cases[] = {
        {"enough money: full repair", 10.0f, 20.0f, 1000, 20.0f, 25, true},
        {"exactly enough", 10.0f, 20.0f, 25, 20.0f, 25, true},
        {"money for part of the points", 10.0f, 20.0f, 10, 14.0f, 10, true},
        {"rounded durability values", 9.6f, 20.2f, 10, 14.0f, 10, true},
        {"money for no point: the price of one", 10.0f, 20.0f, 2, 11.0f, 3, false},
        {"full durability", 20.0f, 20.0f, 1000, 20.0f, 0, false},
        {"does not wear", 3.0f, 0.0f, 1000, 3.0f, 0, false},
    };
    ItemBaseRecord record;
    record.price = 100;
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.what);
        Item item;
        item.baseRecord = &record;
        item.basePrice = 100;
        item.durability = {c.current, c.maximum};
        // Starting at -1 shows that both outputs are written even when nothing is repaired.
        float reached = -1.0f;
        int32_t cost = -1;
        EXPECT_EQ(RepairCost(&item, c.money, &reached, &cost, 1), c.affordable);
        EXPECT_FLOAT_EQ(reached, c.reached);
        EXPECT_EQ(cost, c.cost);
    }
}

TEST(RepairCost, MinimumPointsStopAtTheMissingPoints) {
    ItemBaseRecord record;
    record.price = 100;
    Item item;
    item.baseRecord = &record;
    item.durability = {18.0f, 20.0f};
    float reached = 0.0f;
    int32_t cost = 0;
    // The quote covers min(5, 2) = 2 points, and 2 * 2.5 = 5.
    EXPECT_FALSE(RepairCost(&item, 0, &reached, &cost, 5));
    EXPECT_FLOAT_EQ(reached, 20.0f);  // 2 points missing, not 5
    EXPECT_EQ(cost, 5);
}

}  // namespace
