// Memo texts come from definitions, text files, localisation and scripts: any bytes, in either
// text encoding and at any width, must end in lines that were split without reading past the text,
// and every piece split by characters must fit unless it is a single character. The first byte
// picks the encoding, the second the width in glyphs, the third the flags; the rest is the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text/utf8_text.h"
#include "gui/widgets/gui_memo.h"
#include "six_pixel_font.h"

namespace fuzz_gui_memo_text {

int TestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    Font& font = SixPixelFont();
    utf8Text = data[0] & 1;
    const float width = static_cast<float>(data[1] % 40) * 6.0f + static_cast<float>(data[1] / 40);
    const bool wrap = (data[2] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    GUIMemo memo;
    memo.font = &font;
    memo.screenWidth = width;
    memo.screenHeight = 45;
    memo.tabWidth = data[2] >> 4;
    memo.AddLines(text.c_str(), 0, wrap, nullptr, (data[2] & 2) ? 1.5f : 0.0f);
    for (const MemoLine& line : memo.lines)
        if (line.wide && line.wideText.size() > 1 &&
            font.GetWideTextWidth(0, line.wideText.c_str()) * (memo.mixedSizes ? 1.5f : 1.0f) > width)
            std::abort();
    memo.Layout();
    memo.ScrollDown(data[2]);
    memo.RefreshText();
    memo.Layout();
    (void)memo.GetTextLength();
    utf8Text = 0;
    return 0;
}

}  // namespace fuzz_gui_memo_text
