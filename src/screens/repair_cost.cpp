/*
 * Works out how far a sum of money repairs an item and at what price. It tries a full repair
 * first, then falls back to as many whole points as the money buys at the average point price of a
 * repair from zero to maximum.
 */
#include "screens/repair_cost.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/vector.h"
#include "items/item.h"

bool RepairCost(const Item* item, int32_t money, float* reached, int32_t* cost, int32_t minimumPoints) {
    // A null item leaves both outputs unwritten.
    if (!item) return false;
    float durability = 0.0f;
    int32_t price = 0;
    bool affordable = false;
    // An item that does not wear has nothing to repair: callers still read a durability and a price.
    if (item->durability.high == 0.0f) {
        durability = item->durability.low;
    } else {
        // Rounding comes first, so 99.6 of 100 has nothing missing.
        const int32_t current = RoundToInt(item->durability.low);
        const int32_t maximum = RoundToInt(item->durability.high);
        const int32_t missing = maximum - current;
        if (missing <= 0) {
            durability = static_cast<float>(maximum);
        } else if (const int32_t full = item->RepairPrice(static_cast<float>(missing), static_cast<float>(maximum), 1.0f);
                   full <= money) {
            durability = static_cast<float>(maximum);
            price = full;
            affordable = true;
        } else {
            const float perPoint =
                static_cast<float>(item->RepairPrice(static_cast<float>(maximum), static_cast<float>(maximum), 1.0f)) /
                static_cast<float>(maximum);
            const int32_t least = std::min(missing, minimumPoints);
            const float reachable = std::trunc(static_cast<float>(money) / perPoint);
            // Comparing before the cast keeps a huge quotient from overflowing the integer. At 2
            // per point with 60 missing, 50 money buys 25 points for 50; 1 money buys none, so
            // with a minimum of 1 the price is 2 and the answer false.
            int32_t points = reachable >= static_cast<float>(missing) ? missing : static_cast<int32_t>(std::max(reachable, 0.0f));
            if (points == 0) points = least;
            price = RoundToInt(static_cast<float>(points) * perPoint);
            durability = static_cast<float>(current + points);
            affordable = price <= money;
        }
    }
    if (reached) *reached = durability;
    if (cost) *cost = price;
    return affordable;
}
