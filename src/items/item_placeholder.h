#pragma once
// Stand-in for the item until the items land: the reserve flag the GUI's cursor reads.

#include <cstdint>

#include "characters/dynamic_object_placeholder.h"

class Item : public DynamicObject {
public:
    uint8_t reserved = 0;  // the player reserved the item in a shop

    Item() { kindMask |= 1; }
    // True when the screen point lies in the item's name label as last drawn.
    bool LabelContains(int x, int y) const {
        return x >= labelRect.left && x <= labelRect.right && y >= labelRect.top && y <= labelRect.bottom;
    }
    ScreenRect labelRect = {0, 0, -1, -1};  // empty until the label is drawn
};
