#pragma once
// The small fixed font of the text overlay that stands in for GDI text on the back buffer: 5 x 7
// glyphs of printable ASCII and the Polish letters in cells of 6 x 8 pixels.

#include <cstdint>
#include <string>

constexpr int kOverlayGlyphWidth = 5;
constexpr int kOverlayGlyphHeight = 7;
constexpr int kOverlayCellWidth = 6;
constexpr int kOverlayCellHeight = 8;

// The glyph's seven rows of a character (Unicode), top first, bit 4 the leftmost pixel; null for
// a character the font lacks (drawn as a question mark).
const uint8_t* OverlayGlyph(char16_t character);

// The characters of an overlay text, whose bytes are in the text mode in force (`utf8Text`):
// Windows-1250, or UTF-8 once a UTF-8 file was loaded.
std::u16string OverlayCharacters(const std::string& text);
