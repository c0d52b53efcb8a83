#pragma once
// Stand-in for the location until locations land: the least the view margins need.

#include <cstdint>

class Location {
public:
    // Sets the redraw flag and takes over whether the 3D view is visible.
    void OnViewMarginsChanged();

    uint8_t redraw = 0;
    uint8_t viewVisible = 1;
};
