#pragma once
// Whether a character (a Unicode code point, as the program's own UTF-8 texts hold it) draws with a
// glyph of a font in the text mode in force: in the 8-bit mode its Windows-1250 byte needs a cell of
// some width (a character Windows-1250 lacks has none), in the 16-bit mode the character itself needs
// a glyph of the list.

#include "app/draw/font.h"
#include "foundation/text/utf8_text.h"
#include "platform/sdl_input.h"

inline bool FontHasGlyph(const Font& font, char32_t character) {
    if (!utf8Text) {
        const int byte = UnicodeToWindows1250(character);
        return byte > 0 && font.GetCharWidth(static_cast<uint16_t>(byte)) > 0.0f;
    }
    if (character > 0xFFFF) return false;
    // A code without a glyph of its own falls back to cell 0.
    const Glyph* glyph = font.FindGlyph(static_cast<uint16_t>(character));
    return glyph && glyph != &font.cells[0] && glyph->width > 0;
}
