#pragma once
// Stand-in for the location until locations land: the least the view margins and the display-mode
// code need.

#include <cstdint>

class Location {
public:
    // Sets the redraw flag and takes over whether the 3D view is visible.
    void OnViewMarginsChanged();
    // Called on the current location after a display-mode change with reload.
    void OnDisplayModeChanged() {}

    uint8_t redraw = 0;
    uint8_t viewVisible = 1;
};
