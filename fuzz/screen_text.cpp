// Screen texts come from labels, localisation and speech lines: any bytes, in either text encoding,
// must end in one line per piece between '|', no longer than the limits of the block, laid out
// without reading past the text. The first byte picks the encoding and the call; the rest is the text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text/utf8_text.h"
#include "gui/text/screen_text.h"
#include "six_pixel_font.h"

namespace fuzz_screen_text {

int TestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Font& font = SixPixelFont();
    utf8Text = data[0] & 1;
    const bool setText = (data[0] & 2) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* end = text.c_str() + std::char_traits<char>::length(text.c_str());
    const size_t used = setText ? std::min<size_t>(end - text.c_str(), ScreenText::kMaxSetText)
                                : static_cast<size_t>(end - text.c_str());

    Font* previous = guiFont;
    guiFont = &font;
    ScreenText block;
    block.scale = 1.0f;
    if (setText) {
        block.SetText(text.c_str());
    } else {
        block.AddLines(text.c_str(), 0);
    }
    // A cut moved back to the start of a UTF-8 character drops only that character's bytes.
    size_t bars = 0;
    for (size_t i = 0; i < used; ++i) bars += text[i] == '|';
    if (block.lines.size() != bars + 1) std::abort();
    if (static_cast<size_t>(block.GetTextLength()) > used) std::abort();
    block.Layout();
    for (const ScreenTextLine& line : block.lines)
        if (line.wideText.size() > static_cast<size_t>(ScreenText::kMaxWideCharacters) || line.width > block.width)
            std::abort();
    guiFont = previous;
    utf8Text = 0;
    return 0;
}

}  // namespace fuzz_screen_text
