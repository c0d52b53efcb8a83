#pragma once
// Stand-in for the item until the items land: the reserve flag the GUI's cursor reads.

#include <cstdint>

#include "characters/dynamic_object_placeholder.h"

class Item : public DynamicObject {
public:
    uint8_t reserved = 0;  // the player reserved the item in a shop
};
