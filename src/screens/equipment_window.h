#pragma once
// The base of the hero's equipment window and the shop: a trade window. Stand-in until the
// equipment window lands: no window is a trade window yet.

#include <cstdint>

class Item;

class EquipmentWindow {
public:
    // The trade window showing the item; none without one.
    static EquipmentWindow* GetPayer(const Item* /*item*/) { return nullptr; }
    // Whether the window's payer can pay the amount.
    bool CanAfford(int32_t /*price*/) const { return true; }
    // The money at hand of the window's current trade.
    int32_t TradeMoney() const { return 0; }
};
