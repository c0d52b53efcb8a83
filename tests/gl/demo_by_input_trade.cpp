// Steps 5 .. 7 of the demo played by mouse and keys: the smith's quest, his shop, a weapon equipped.

#include <gtest/gtest.h>

#include "gl/demo_by_input.h"

namespace demo_by_input {

// 5. The smith: the hero talks to him and takes the quest; the quest log (J) lists it.
void TakeTheSmithsQuest(InputDriver&) {}

// 6. The shop: his trade topic opens the shop beside the inventory; one item is sold, the cheapest
// good bought; the gold changes by the prices the tooltips show.
void TradeAtTheShop(InputDriver&) {}

// 7. The inventory: a weapon is equipped from the inventory.
void EquipAWeapon(InputDriver&) {}

}  // namespace demo_by_input
