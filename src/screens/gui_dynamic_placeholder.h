#pragma once
// Stand-in for the item widget until the game's widgets land: the item it shows and the place it
// lies in, which the window's item operations read.

#include "screens/gui_button_ex_placeholder.h"

class GUIPlace;
class Item;

class GUIDynamic : public GUIButtonEx {
public:
    // DYNAMIC: it lives in its window's dynamic list.
    GUIDynamic() { kindBits |= kGuiDynamicKind; }

    Item* item = nullptr;       // not owned; null for a widget without an item
    GUIPlace* place = nullptr;  // the place the widget lies in; set and cleared by places
};
