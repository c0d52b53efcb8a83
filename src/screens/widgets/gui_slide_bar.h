#pragma once
// SLIDE_BAR: a horizontal slider. The player drags the indicator picture along the widget and the
// widget keeps a value between valMin and valMax; the indicator's centre follows the mouse.
//
// Definition keys, tested before the button's: "indicator" picture definition (the unnamed base
// picture of the widget); "val", "valMin", "valMax" floats.

#include <cstdint>
#include <memory>

#include "gui/widgets/gui_button.h"

class GUISlideBar : public GUIButton {
public:
    GUISlideBar() { kindBits |= kGuiSlideBarKind; }

    bool LoadKeyword(ParconCursor& cursor) override;
    // Orders the bounds and clamps the value; the indicator stays where it is.
    void OnLoaded() override;
    // The button's step; then, while the left button holds the slider, the value follows the mouse
    // and OnValueChanged runs every frame.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // Only RefreshValue, when the window is visible.
    void OnWindowShown(bool notify) override;

    // Added operations, in slot order.
    virtual void OnValueChanged() {}
    virtual void RefreshValue() {}

    // Clamped into the bounds; the indicator follows. OnValueChanged does not run.
    void SetValue(float v);
    // The indicator's left edge to the value's place; nothing without indicator or with equal bounds.
    void PlaceIndicator();

    GUIImage* indicator = nullptr;  // owned by the first picture list
    float value = 0.0f;
    float valMax = 1.0f;
    float valMin = 0.0f;
};
