// The screen text block: lines from texts, their colours, the layout, and where the block, its box
// and its lines are drawn (from the Null device's trace).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/utf8_text.h"
#include "gui/text/screen_text.h"
#include "gui/gui_text_fixture.h"

namespace {

class ScreenTextTest : public GuiTextTest {
protected:
    void SetUp() override {
        GuiTextTest::SetUp();
        block.scale = 1.0f;  // a glyph 6 pixels wide, a line 10 high
    }
    void TearDown() override {
        utf8Text = 0;
        GuiTextTest::TearDown();
    }
    static std::string Texts(const ScreenText& text) {
        std::string out;
        for (const ScreenTextLine& line : text.lines) {
            if (!out.empty()) out += "|";
            out += line.wide ? std::string(line.wideText.begin(), line.wideText.end()) : line.text;
        }
        return out;
    }
    // The box quad's four corners (bottom-left first) when the first draw of the trace is one.
    struct Box {
        float left, bottom, right, top;
        uint32_t colour;
    };
    Box FirstBox() const {
        const std::vector<SharedVertex> all = Written();
        const SharedVertex* v = &all[all.size() - VerticesDrawn()];
        return {v[1].x, v[1].y, v[2].x, v[0].y, v[0].colour};
    }
    size_t VerticesDrawn() const {
        size_t total = 0;
        for (const std::string& draw : Draws())
            total += static_cast<size_t>(std::stoi(draw.substr(draw.find("vertices=") + 9)));
        return total;
    }

    ScreenText block;
};

TEST_F(ScreenTextTest, TextsSplitIntoLinesThatTakeTheColourBeforeThem) {
    block.defaultColour = 0xFF00FF00u;
    block.AddLines("ab||ba", 0);
    block.AddLines("x", 0xFF0000FFu);
    block.AddText("y|z", 0);  // one line: only AddLines splits
    EXPECT_EQ(Texts(block), "ab||ba|x|y|z");
    ASSERT_EQ(block.lines.size(), 5u);
    const uint32_t colours[] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(block.lines[i].colour, colours[i]) << i;
    EXPECT_EQ(block.GetTextLength(), 8);

    block.SetTextList({"a|b", "c"});
    EXPECT_EQ(Texts(block), "a|b|c");
    EXPECT_EQ(block.lines[0].colour, 0xFF00FF00u);  // the default colour again once the block is emptied
}

TEST_F(ScreenTextTest, LongAndWideTextsAreKeptWithinTheirLimits) {
    const std::string e = "\xC3\xA9";  // one character, two bytes
    const struct {
        const char* name;
        int utf8;
        std::string text;
        bool setText;
        int length;
        bool wide;
    } cases[] = {
        {"8-bit, cut", 0, std::string(2000, 'a'), true, 1023, false},
        {"8-bit, whole", 0, std::string(1023, 'a'), true, 1023, false},
        {"UTF-8, cut before a split character", 1, std::string(1022, 'a') + e, true, 1022, true},
        {"UTF-8, two bytes one character", 1, "a" + e, true, 2, true},
        {"UTF-8, cut before a three-byte character", 1, std::string(1021, 'a') + "\xE2\x82\xAC", true, 1021, true},
        {"UTF-8, the longest line", 1, std::string(2047, 'a'), false, 2047, true},
        {"UTF-8, a line too long becomes empty", 1, std::string(2048, 'a'), false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        utf8Text = c.utf8;
        block.Clear();
        if (c.setText) {
            block.SetText(c.text.c_str());
        } else {
            block.AddLines(c.text.c_str(), 0);
        }
        ASSERT_EQ(block.lines.size(), 1u);
        EXPECT_EQ(block.lines[0].wide, c.wide);
        EXPECT_EQ(block.GetTextLength(), c.length);
    }
    // Stray continuation bytes at the cut belong to no character before it: the bar stays.
    block.SetText((std::string(1022, 'a') + "|\x82\x82").c_str());
    ASSERT_EQ(block.lines.size(), 2u);
    EXPECT_EQ(block.lines[0].wideText.size(), 1022u);
}

TEST_F(ScreenTextTest, TheLastLineSitsAtTheBottomAndLinesAreAlignedInTheBlock) {
    block.SetText("ab|dfx");
    const struct {
        uint8_t lineAlign;
        float firstX;
    } aligns[] = {{1, 3}, {4, 6}, {0, 0}, {2, 0}};
    for (const auto& a : aligns) {
        block.lineAlign = a.lineAlign;
        block.Layout();
        EXPECT_EQ(block.lines[0].x, a.firstX) << int{a.lineAlign};
        EXPECT_EQ(block.lines[0].y, 10.0f);
        EXPECT_EQ(block.lines[1].x, 0.0f);
        EXPECT_EQ(block.lines[1].y, 0.0f);
    }
    EXPECT_EQ(block.width, 18.0f);
    EXPECT_EQ(block.height, 20.0f);

    // Left aligned with the top-left corner at (100, 50): the bottom edge at 70, 530 upwards.
    block.lineAlign = 1;
    block.dirty = true;
    block.Draw(100, 50, 0, 0, 0, 0);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].x, 100);  // "dfx", drawn first
    EXPECT_FLOAT_EQ(lines[0].y, 530);
    EXPECT_FLOAT_EQ(lines[1].x, 103);  // "ab", one line above, centred
    EXPECT_FLOAT_EQ(lines[1].y, 540);
    EXPECT_FALSE(block.dirty);
}

TEST_F(ScreenTextTest, TheBlockIsPlacedByItsAlignmentsAndMargin) {
    block.SetText("abd");  // 18 x 10
    const struct {
        int32_t alignH, alignV, margin;
        float left, bottomUp;  // the line's pen, y upwards on the 600-pixel screen
    } cases[] = {
        {1, 1, 7, 91, 545},    // centred on the point, no margin
        {4, 16, 3, 79, 553},   // ending 3 left of it and 3 above it
        {0, 0, 3, 103, 537},   // starting 3 right of it and 3 below it
        {2, 8, 0, 100, 540},   // other values count as left and top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignH << " " << c.alignV);
        nd.backend->trace.clear();
        block.Draw(100, 50, c.alignH, c.alignV, 0, c.margin);
        const std::vector<Line> lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FLOAT_EQ(lines[0].x, c.left);
        EXPECT_FLOAT_EQ(lines[0].y, c.bottomUp);
    }
}

TEST_F(ScreenTextTest, ASpeechLineSitsCentredAboveItsPointOnABox) {
    block.scale = 0.5f;
    block.SetText("abd");  // 9 x 5
    block.Draw(100, 50, 1, 16, 0x66000000u, 4);
    ASSERT_EQ(Draws().size(), 2u);
    // The left edge 100 - 4.5 cut to 95; the bottom 4 pixels above the point: 46 downwards, 554 up;
    // the box 4 pixels beyond the text on every side.
    const Box box = FirstBox();
    EXPECT_FLOAT_EQ(box.left, 91);
    EXPECT_FLOAT_EQ(box.right, 91 + 17);
    EXPECT_FLOAT_EQ(box.bottom, 550);
    EXPECT_FLOAT_EQ(box.top, 550 + 13);
    EXPECT_EQ(box.colour, 0x66000000u);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The font draws in its own pixels under a world scale of 0.5.
    EXPECT_NEAR(lines[1].x * 0.5f, 95, 0.02f);
    EXPECT_NEAR(lines[1].y * 0.5f, 554, 0.02f);
}

TEST_F(ScreenTextTest, AnEmptyBlockDrawsOnlyItsBox) {
    block.Draw(100, 50, 0, 0, 0xFF112233u, 5);
    ASSERT_EQ(Draws().size(), 1u);
    const Box box = FirstBox();  // never laid out: a 10-pixel square around the point (105, 55)
    EXPECT_FLOAT_EQ(box.left, 100);
    EXPECT_FLOAT_EQ(box.right, 110);
    EXPECT_FLOAT_EQ(box.bottom, 600 - 60);
    EXPECT_FLOAT_EQ(box.top, 600 - 50);

    // Emptied after a layout, it keeps the last size.
    block.SetText("ab|ab");
    block.Draw(100, 50, 0, 0, 0, 5);
    block.Clear();
    nd.backend->trace.clear();
    block.Draw(100, 50, 0, 0, 0xFF112233u, 5);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_FLOAT_EQ(FirstBox().right - FirstBox().left, 12 + 10);
    EXPECT_FLOAT_EQ(FirstBox().top - FirstBox().bottom, 20 + 10);
}

TEST_F(ScreenTextTest, APercentSignIsShownAsItIs) {
    block.SetText("5%d");
    block.Draw(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(block.width, 18.0f);  // three glyphs measured
    const size_t literal = VerticesDrawn();
    nd.backend->trace.clear();
    block.SetText("abd");
    block.Draw(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(literal, VerticesDrawn());
}

}  // namespace
