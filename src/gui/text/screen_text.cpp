/*
 * Builds a block of text lines and draws it at a screen point. SetText and SetTextList replace the
 * block, AddLines splits at the bars, and AddText picks the wide or narrow form. Each added line
 * sets the dirty flag, and the next Draw with a font then runs Layout before it uses any offset or
 * size. A change of scale or lineAlign does not set that flag, so it needs a Layout call or the
 * flag set by hand.
 */
#include "gui/text/screen_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/text/utf8_text.h"
#include "foundation/math/vector.h"
#include "platform/render/render_device.h"

namespace {

// Whole pixels toward zero; values outside the int range (a wild point) stop at its ends.
int32_t ToPixel(double value) {
    // NaN is the one value unequal to itself; it would pass through the clamp, and casting it to
    // an integer is undefined.
    if (!(value == value)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

}  // namespace

void ScreenText::Clear() { lines.clear(); }

void ScreenText::SetText(const char* text) {
    Clear();
    if (!text) return;
    // Reading one byte past the limit is enough to tell that a text is too long, without scanning
    // all of it.
    std::string copy(text, strnlen(text, kMaxSetText + 1));
    if (copy.size() > kMaxSetText) {
        size_t cut = kMaxSetText;
        if (utf8Text) {
            // A UTF-8 character cut in half would turn into a broken sequence: the cut moves before
            // a lead byte whose character reaches past it.
            size_t lead = cut;
            while (lead > 0 && cut - lead < 3 && (static_cast<unsigned char>(copy[lead]) & 0xC0) == 0x80) --lead;
            // With a three-byte character at 1021 to 1023 and the cut at 1023, lead steps back to
            // 1021; 3 is more than the 2 bytes kept, so the cut becomes 1021. If lead never moved,
            // the cut already lies between characters.
            if (lead < cut && static_cast<unsigned char>(copy[lead]) >= 0xC0 &&
                static_cast<size_t>(Utf8CharLength(copy.c_str() + lead)) > cut - lead)
                cut = lead;
        }
        copy.resize(cut);
    }
    AddLines(copy.c_str(), 0);
}

void ScreenText::SetTextList(const std::vector<std::string>& texts) {
    Clear();
    for (const std::string& text : texts) AddLines(text.c_str(), 0);
}

void ScreenText::AddLines(const char* text, uint32_t colour) {
    if (!text) return;
    for (const char* start = text;;) {
        const char* bar = std::strchr(start, '|');
        // The rest after the last bar is a line even when empty: "a|" gives two lines and "" gives
        // one.
        if (!bar) {
            AddText(start, colour);
            return;
        }
        AddText(std::string(start, bar).c_str(), colour);
        start = bar + 1;
    }
}

void ScreenText::AddText(const char* text, uint32_t colour) {
    if (!utf8Text) {
        AddNarrowLine(text, colour);
        return;
    }
    // Asking for one unit above the limit lets the size check tell a line that just fits from one
    // that is too long.
    std::u16string wide = Utf8ToUtf16(text ? text : "", kMaxWideCharacters + 1);
    if (wide.size() > static_cast<size_t>(kMaxWideCharacters)) wide.clear();
    AddWideLine(wide.c_str(), colour);
}

uint32_t ScreenText::ColourFor(uint32_t colour) const {
    if (colour != 0) return colour;
    return lines.empty() ? defaultColour : lines.back().colour;
}

void ScreenText::AddWideLine(const char16_t* text, uint32_t colour) {
    ScreenTextLine line;
    line.wide = true;
    if (text) line.wideText = text;
    // Must come before the push, while the last entry is still the preceding line whose colour may
    // be inherited.
    line.colour = ColourFor(colour);
    lines.push_back(std::move(line));
    dirty = true;
}

void ScreenText::AddNarrowLine(const char* text, uint32_t colour) {
    ScreenTextLine line;
    if (text) line.text = text;
    line.colour = ColourFor(colour);
    lines.push_back(std::move(line));
    dirty = true;
}

int32_t ScreenText::GetTextLength() const {
    size_t total = 0;
    for (const ScreenTextLine& line : lines) total += line.wide ? line.wideText.size() : line.text.size();
    return static_cast<int32_t>(total);
}

// Needs two passes: a line can be centred or right-aligned only once the widest line is known.
void ScreenText::Layout() {
    if (lines.empty() || !guiFont) return;
    width = 0;
    for (ScreenTextLine& line : lines) {
        const float w = line.wide ? guiFont->GetWideTextWidth(0, line.wideText.c_str())
                                  : guiFont->GetTextWidth(0, "%s", line.text.c_str());
        line.width = w * scale;
        width = std::max(width, line.width);
    }
    const float h = guiFont->GetHeight() * scale;
    const size_t count = lines.size();
    for (size_t i = count; i-- > 0;) {
        ScreenTextLine& line = lines[i];
        // The last line sits at 0 and earlier ones above it: three lines of height 20 get y 40, 20
        // and 0.
        line.y = static_cast<float>(count - 1 - i) * h;
        // In a block 100 wide, a line of 60 starts at 20 when centred and at 40 when
        // right-aligned.
        line.x = lineAlign == 1 ? (width - line.width) * 0.5f : lineAlign == 4 ? width - line.width : 0.0f;
    }
    height = static_cast<float>(count) * h;
}

void ScreenText::Draw(int32_t x, int32_t y, int32_t alignH, int32_t alignV, uint32_t boxColour, int32_t margin) {
    if (!guiFont) return;
    if (dirty) {
        Layout();
        dirty = false;
    }
    const double m = margin;
    const int32_t left = alignH == kAlignCentre ? ToPixel(x - width * 0.5)
                         : alignH == kAlignRight ? ToPixel(x - (m + width))
                                                 : ToPixel(x + m);
    // This is the lower edge, still counted downwards. For y 100, height 40 and margin 10 it is
    // 120 centred, 90 for bottom and 150 otherwise; centring ignores the margin.
    const int32_t bottom = alignV == kAlignCentre ? ToPixel(y + height * 0.5)
                           : alignV == kAlignBottom ? ToPixel(y - m)
                                                    : ToPixel(y + (m + height));
    if (renderDevice) renderDevice->SetTexture(0, 0);
    const float screenH = renderDevice ? static_cast<float>(renderDevice->height) : 0.0f;
    // Drawing counts y upwards, so the edge is flipped: 120 on a screen 600 high becomes 480.
    const float l = static_cast<float>(left), b = screenH - static_cast<float>(bottom);
    const float mf = static_cast<float>(margin);
    // Drawn before the lines so that they lie on top of it.
    if (boxColour != 0) DrawQuad(Vec3{l - mf, b - mf, 0}, width + 2 * mf, height + 2 * mf, boxColour);
    for (size_t i = lines.size(); i-- > 0;) {
        const ScreenTextLine& line = lines[i];
        if (line.wide) {
            DrawWideText(guiFont, l + line.x, b + line.y, 0, scale, scale, 0, line.colour, line.wideText.c_str());
        } else {
            DrawTextLine(guiFont, l + line.x, b + line.y, 0, scale, scale, 0, line.colour, line.text.c_str());
        }
    }
}
