#pragma once
// The small fixed font of the text overlay that stands in for GDI text on the back buffer: 5 x 7
// glyphs of printable ASCII in cells of 6 x 8 pixels.

#include <cstdint>

constexpr int kOverlayGlyphWidth = 5;
constexpr int kOverlayGlyphHeight = 7;
constexpr int kOverlayCellWidth = 6;
constexpr int kOverlayCellHeight = 8;

// The glyph's seven rows, top first, bit 4 the leftmost pixel. Bytes outside printable ASCII show
// as a question mark.
const uint8_t* OverlayGlyph(unsigned char c);
