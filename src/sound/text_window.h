#pragma once
// The full-screen picture window: one picture scaled into a box, optionally over a flat coloured
// rectangle. The loading screen, the scripts' full-screen images and the slide shows use it. It works
// in the window base's reference layout of 1024 x 768 and is shown through the GUI manager like any
// other window.

#include <cstdint>
#include <memory>

#include "gui/windows/gui_window.h"

class TextWindow : public GUIWindow {
public:
    // Bits of sizeFlags (the scripts' names): the picture takes the box width or height, the other
    // side following its proportions. Proportions are always kept; CONST_PROPORTION changes nothing.
    static constexpr uint32_t kStretchWidth = 1;
    static constexpr uint32_t kStretchHeight = 2;
    static constexpr uint32_t kConstProportion = 4;

    TextWindow() { kindBits |= kTextWindowKind; }

    // Builds the window over the box (x, y, width, height) with the picture centred in it: without a
    // stretch bit at the picture's own size, else scaled as the bits say (width first). sizeOverride,
    // when given, is the window's size (two values) in place of the box's. False, with no picture,
    // when there is no picture name, its texture cannot be loaded or the stretched box has no size.
    bool Setup(const char* windowName, float x, float y, float width, float height, const char* pictureName,
               uint32_t backgroundColour, uint32_t sizeFlags, const int32_t* sizeOverride);

    // The background rectangle (unless its colour is 0), then the window.
    void Render() override;
    std::unique_ptr<GUIWindow> Clone() const override;
    // Takes the colour and the flags too when the source is a picture window.
    void CopyFrom(const GUIWindow& source) override;

    uint32_t backgroundColour = 0;  // ARGB; 0 draws no background
    uint32_t sizeFlags = 0;
};
