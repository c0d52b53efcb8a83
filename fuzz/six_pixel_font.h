#pragma once
// A GUI font for the text fuzz targets: every printable byte and code below 0x100 is 6 pixels wide
// and 10 high, on one page without a texture.
#include "app/draw/font.h"

inline Font& SixPixelFont() {
    static Font font;
    static const bool made = [] {
        font.pages.Append(FontPage{});
        for (int c = 0x20; c < 0x100; ++c) {
            font.cells[c] = Glyph{0, 0, 0, 6};
            ExtraGlyph glyph;
            static_cast<Glyph&>(glyph) = font.cells[c];
            glyph.code = static_cast<uint16_t>(c);
            font.extraGlyphs.Append(glyph);
        }
        font.cellHeight = 10;
        return true;
    }();
    (void)made;
    return font;
}
