#pragma once
// A font with no picture whose printable ASCII glyphs are all 6 units wide and 10 high, so a test
// can tell where text breaks and how wide it is without loading a font file.

#include "app/draw/font.h"

inline void MakeFixedWidthFont(Font& font) {
    font.pages.Append(FontPage{});
    for (int c = 32; c < 127; ++c) font.cells[c] = Glyph{0, 0, 0, 6};
    font.cellHeight = 10;
}
