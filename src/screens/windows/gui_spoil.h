#pragma once
// The spoils window (class "GUISpoil"): warning icons for the hero's worn-out weapon, armour, shield
// and helmet. An icon shows once the item's durability is down to the warning level; the icons
// stack from the top, 60 units apart, yellow while at least one point is left, then blinking red
// and yellow once a second, red when broken. Only the four icons are drawn.
//
// Keys: (img ...) a picture of the window; one named "weapon", "armour", "shield" or "helmet" (any
// letter case) is that slot's icon. The rest as for any window.

#include <cstdint>

#include "gui/windows/gui_window.h"

class Actor;
class GUIImage;
class Item;

class GUISpoil : public GUIWindow {
public:
    static constexpr int kSlots = 4;  // weapon, armour, shield, helmet
    static constexpr float kSpacing = 60.0f;
    static constexpr uint32_t kShieldTypeBit = 0x1000000u;

    bool LoadKeyword(ParconCursor& cursor) override;
    void Render() override;

    // The hero's item a slot warns about; null when none.
    static Item* SlotItem(Actor* hero, int slot);
    // The icon's tint (alpha in the top byte) for a durability shown; realTime in seconds.
    static uint32_t WarningColour(float durability, double realTime);

    GUIImage* slots[kSlots] = {nullptr, nullptr, nullptr, nullptr};  // pictures of the window
};
