#pragma once
// What repairing an item costs.

#include <cstdint>

class Item;

// The durability the money reaches when repairing the item (at least minimumPoints points) and its
// cost; true when the cost can be paid. Stand-in until the repair rules land: nothing is reached
// and the cost is 0.
inline bool RepairCost(const Item* /*item*/, int32_t /*money*/, float* reached, int32_t* cost,
                       int32_t /*minimumPoints*/) {
    if (reached) *reached = 0.0f;
    if (cost) *cost = 0;
    return false;
}
