#pragma once
// What repairing an item costs.

#include <cstdint>

class Item;

// The durability the money reaches when repairing the item (at least minimumPoints points when the
// money reaches none) and its cost; true when the cost can be paid. An item at full durability, or one
// that does not wear, reaches its current durability for 0 and answers false.
bool RepairCost(const Item* item, int32_t money, float* reached, int32_t* cost, int32_t minimumPoints);
