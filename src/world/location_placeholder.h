#pragma once
// Stand-in for the location until locations land: the least the view margins, the display-mode
// code and the frame step need.

#include <cstdint>

class Location {
public:
    virtual ~Location() = default;

    // Sets the redraw flag and takes over whether the 3D view is visible.
    void OnViewMarginsChanged();
    // Called on the current location after a display-mode change with reload.
    virtual void OnDisplayModeChanged() {}
    // Draws the location (pass flags: 0 normal, 0x800 water reflection).
    virtual void Render(int /*passFlags*/) {}
    // The drawing after the background's margin bars.
    virtual void RenderOverlay() {}
    // The location's water index is not negative.
    virtual bool HasWater() const { return false; }
    // Marks the weather sounds and the environment for refresh.
    virtual void ResetEnvironment() {}

    uint8_t redraw = 0;
    uint8_t viewVisible = 1;
    uint8_t renderEnabled = 1;
};
