#pragma once
// Text lines drawn with a bitmap font at a scale, for the GUI widgets, the editor, the overlays and
// the screens. Positions are screen pixels with y measured upwards from the bottom of the screen.
// The format of DrawTextF may come from data or localisation: it goes through the checked
// formatter, so a text whose conversions do not fit the arguments is drawn literally.

#include <cstddef>
#include <cstdint>

#include "foundation/text/checked_format.h"

class Font;

// Formatted texts are cut to this many bytes.
constexpr size_t kMaxFormattedText = 2047;

// Draws one finished line: both scales go through Font::ScaleX and Font::ScaleY, the position is
// divided by them, the world matrix is the diagonal scale while the font draws and identityMatrix
// afterwards. Nothing happens without a font.
void DrawTextLine(Font* font, float x, float y, float z, float scaleX, float scaleY, float spacing,
                  uint32_t colour, const char* text);

template <typename... Args>
void DrawTextF(Font* font, float x, float y, float z, float scaleX, float scaleY, float spacing, uint32_t colour,
               const char* format, Args... args) {
    DrawTextLine(font, x, y, z, scaleX, scaleY, spacing, colour,
                 CheckedFormat(kMaxFormattedText, format, args...).c_str());
}

// The same for a 16-bit text, drawn without formatting.
void DrawWideText(Font* font, float x, float y, float z, float scaleX, float scaleY, float spacing,
                  uint32_t colour, const char16_t* text);

// A new font with one Font::Load of the two lists (the GUI font the scripts assign).
Font* CreateFontFromImages(const char* images, const char* secondImages);
