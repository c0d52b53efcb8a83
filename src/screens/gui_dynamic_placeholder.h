#pragma once
// Stand-in for the item widget until the game's widgets land: the item it shows and the place it
// lies in, which the window's item operations read.

#include "gui/gui_button_placeholder.h"

class GUIPlace;
class Item;

class GUIDynamic : public GUIButton {
public:
    // An extended button, and DYNAMIC: it lives in its window's dynamic list.
    GUIDynamic() { kindBits |= kGuiButtonExKind | kGuiDynamicKind; }

    Item* item = nullptr;       // not owned; null for a widget without an item
    GUIPlace* place = nullptr;  // the place the widget lies in; set and cleared by places
};
