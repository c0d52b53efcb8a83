#pragma once
// Text widgets in the widget fixture's window, with a GUI font of whole-pixel glyphs: every
// character of kGlyphs is 6 pixels wide, the font 10 high, unscaled, one page without texture.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/draw/font.h"
#include "gui/widgets/gui_label.h"
#include "gui_widget_fixture.h"
#include "support/scoped_value.h"

class GuiTextTest : public GuiWidgetTest {
protected:
    static constexpr float kGlyphWidth = 6;
    static constexpr float kFontHeight = 10;
    static constexpr const char* kGlyphs = "0123456789-% abdfnorstx";

    void SetUp() override {
        GuiWidgetTest::SetUp();
        font.pages.Append(FontPage{});
        for (const char* c = kGlyphs; *c; ++c)
            font.cells[static_cast<uint8_t>(*c)] = Glyph{0, static_cast<int16_t>((c - kGlyphs) * 6), 0, 6};
        font.cellHeight = 10;
    }

    // A label in the window with its rectangle at (l, t) .. (r, b) in pixels.
    template <class T = GUILabel>
    T* AddLabel(int32_t l, int32_t t, int32_t r, int32_t b) {
        auto* label = new T;
        label->left = l;
        label->top = t;
        label->right = r;
        label->bottom = b;
        window.widgets.Insert(label, &window);
        return label;
    }

    // The pen position and colour of the first glyph of every text line drawn since the trace was
    // cleared: the second vertex of each draw, the first glyph's lower left corner, stands on the pen.
    struct Line {
        float x, y;
        uint32_t colour;
    };
    std::vector<Line> Lines() const {
        std::vector<size_t> counts;
        size_t total = 0;
        for (const std::string& draw : Draws()) {
            const char* field = std::strstr(draw.c_str(), "vertices=");
            counts.push_back(field ? static_cast<size_t>(std::atoi(field + 9)) : 0);
            total += counts.back();
        }
        // The traced draws wrote the last vertices of the buffer.
        const std::vector<SharedVertex> all = Written();
        std::vector<Line> lines;
        size_t at = all.size() >= total ? all.size() - total : 0;
        for (size_t count : counts) {
            if (at + 1 < all.size())
                lines.push_back({all[at + 1].x, all[at + 1].y, all[at].colour});
            at += count;
        }
        return lines;
    }

    Font font;
    ScopedValue<Font*> fontInUse{guiFont, &font};
};
