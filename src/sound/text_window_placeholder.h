#pragma once
// Stand-in for the full-screen text window of loading screens until it lands: no bitmap description
// can be loaded yet, so Setup fails and the loading screen shows its black frames only.

#include <cstdint>

#include "gui/gui_window.h"

class TextWindow : public GUIWindow {
public:
    TextWindow() { kindBits |= kTextWindowKind; }
    // False when the picture description cannot be loaded.
    bool Setup(const char* windowName, int x, int y, int width, int height, const char* pictureName,
               uint32_t backgroundColour, int sizeFlags, int sizeOverride);
};
