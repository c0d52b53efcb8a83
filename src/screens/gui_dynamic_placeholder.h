#pragma once
// Stand-in for the item widget until the game's widgets land: what places read and write of it (its
// item, place, class bits, mirror flag and automatic placement bits), its two keys and its colour
// under the item. No tint, reserve picture or mirror drawing.

#include <cstdint>
#include <memory>

#include "gui/gui_button.h"

class GUIPlace;
class Item;

class GUIDynamic : public GUIButton {
public:
    // DYNAMIC: it lives in its window's dynamic list.
    GUIDynamic() { kindBits |= kGuiDynamicKind; }
    // The item forgets the widget, and a place holding it lets it go.
    ~GUIDynamic() override;

    // "mirror" int; "autoPlace" word [word].
    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    // The class bits, mirror flag and placement bits; a copy starts in no place.
    void CopyFrom(const GUIObject& source) override;

    // A place has put the widget into its cells.
    virtual void OnPlaced() {}
    // A place has taken the widget out.
    virtual void OnRemovedFromPlace() {}

    // The colour a place draws under the widget, from the manager's cursor mode and colours.
    uint32_t GetUnderColour() const;

    Item* item = nullptr;       // not owned; null for a widget without an item
    GUIPlace* place = nullptr;  // the place the widget lies in; set and cleared by places
    uint32_t itemClass = 0;     // the group bits of the item's class
    uint8_t mirror = 0;         // the item also takes the same cells of the paired place
    uint32_t autoPlace = 17;    // LEFT_TOP + COLUMN
};

// The bits of a placement word ("LEFT_TOP" 1, "RIGHT_TOP" 2, "LEFT_BOTTOM" 4, "RIGHT_BOTTOM" 8,
// "COLUMN" 16, "ROW" 32; letter case ignored); 0 for any other word or none.
uint32_t ParsePlaceFlags(const char* word);
