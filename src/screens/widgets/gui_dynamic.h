#pragma once
// DYNAMIC: the on-screen cell of one item. It lies in the cells of an inventory place, can be picked
// up and dropped, turns red while the hero cannot use its item, shows the window's "reserve" picture
// over a reserved item, and tells the place which colour to draw under it in the repair and identify
// cursor modes. Windows keep these widgets in their second widget list, drawn after the others.
//
// Definition keys: "mirror" int (the cell is also drawn and hit at the place's mirror place);
// "autoPlace" word [word] (placement words below); "place" place name [count] puts the cell, and
// count - 1 copies of it, into the window's place of that name. The button's and label's keys are
// not read.

#include <cstdint>
#include <memory>

#include "gui/widgets/gui_button.h"

class GUIPlace;
class Item;

class GUIDynamic : public GUIButton {
public:
    // The tints of the pictures: usable, not usable.
    static constexpr uint32_t kUsableColour = 0xFFFFFFFFu;
    static constexpr uint32_t kUnusableColour = 0xFFFF0000u;
    // The alpha of the copy drawn at the mirror place.
    static constexpr float kMirrorAlpha = 0.3f;

    GUIDynamic() { kindBits |= kGuiDynamicKind; }
    // The item forgets the cell, and a place holding it lets it go.
    ~GUIDynamic() override;

    bool LoadKeyword(ParconCursor& cursor) override;
    // A cell with the same settings, in no place.
    std::unique_ptr<GUIObject> Clone() const override;
    // The class bits, mirror flag and placement bits; the copy joins the source's place.
    void CopyFrom(const GUIObject& source) override;
    void Render() override;
    // The cell's rectangle, or the same rectangle at the mirror place.
    bool HitTest() override;
    // No onChangeOver script for item cells.
    void OnChangeOver() override {}
    // Joins the manager's item cells under the mouse this frame.
    void OnOver() override;

    // Added operations: a place has put the cell into its cells, or taken it out.
    virtual void OnPlaced() {}
    virtual void OnRemovedFromPlace() {}

    // True without an item, else whether the current hero can use it.
    bool IsUsable() const;
    // The colour a place draws under the cell, from the manager's cursor mode and colours.
    uint32_t GetUnderColour() const;

    // --- Fields ---
    Item* item = nullptr;       // not owned; null for a cell without an item
    GUIPlace* place = nullptr;  // the place the cell lies in; set and cleared by places
    uint32_t itemClass = 0;     // the group bits of the item's class
    uint8_t mirror = 0;
    uint32_t autoPlace = 17;    // LEFT_TOP + COLUMN
    bool usableShown = true;    // the usability the tint shows

private:
    // The offset in pixels from the place to its mirror place; false without either.
    bool MirrorOffset(float& dx, float& dy) const;
    void CopySettings(const GUIDynamic& other);
    // "place" NAME [COUNT].
    void LoadPlace(ParconCursor& cursor);
};

// The item a widget shows when it is an item cell; null for any other widget.
inline Item* ItemOfCell(GUIObject* widget) {
    return widget && (widget->kindBits & kGuiDynamicKind) ? static_cast<GUIDynamic*>(widget)->item : nullptr;
}

// The bits of a placement word ("LEFT_TOP" 1, "RIGHT_TOP" 2, "LEFT_BOTTOM" 4, "RIGHT_BOTTOM" 8,
// "COLUMN" 16, "ROW" 32; letter case ignored); 0 for any other word or none.
uint32_t ParsePlaceFlags(const char* word);
