// The memo: splitting texts into lines, layout and scrolling, rolling, the box and the text draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/view/background.h"
#include "app/shell/frame_loop.h"
#include "foundation/text/utf8_text.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_script_callback.h"
#include "gui/gui_text_fixture.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace {

// Records the heights of the background boxes.
class BoxMemo : public GUIMemo {
public:
    void DrawBox(uint32_t colour, float boxHeight) override {
        boxes.push_back(boxHeight);
        GUIMemo::DrawBox(colour, boxHeight);
    }
    std::vector<float> boxes;
};

class GuiMemoTest : public GuiTextTest {
protected:
    void SetUp() override {
        GuiTextTest::SetUp();
        // The same glyphs for UTF-8 texts, which look characters up by code.
        std::string codes = kGlyphs;
        std::sort(codes.begin(), codes.end());
        for (char c : codes) {
            ExtraGlyph glyph;
            static_cast<Glyph&>(glyph) = font.cells[static_cast<uint8_t>(c)];
            glyph.code = static_cast<uint16_t>(c);
            font.extraGlyphs.Append(glyph);
        }
    }
    void TearDown() override {
        utf8Text = 0;
        GuiTextTest::TearDown();
    }
    // A memo of w x h pixels with its top-left corner at (100, 200), at scale 1.
    template <class T = GUIMemo>
    T* AddMemo(int32_t w, int32_t h) {
        T* memo = AddLabel<T>(100, 200, 100 + w, 200 + h);
        memo->screenWidth = static_cast<float>(w);
        memo->screenHeight = static_cast<float>(h);
        memo->height = static_cast<float>(h);
        return memo;
    }
    static std::vector<std::string> Texts(const GUIMemo& memo) {
        std::vector<std::string> out;
        for (const MemoLine& line : memo.lines)
            out.push_back(line.wide ? std::string(line.wideText.begin(), line.wideText.end()) : line.text);
        return out;
    }
};

using Strings = std::vector<std::string>;

TEST_F(GuiMemoTest, TextsBreakAtBarsAndWrapAtBlanks) {
    const struct {
        const char* text;
        float width;  // a glyph is 6 pixels wide
        bool utf8;
        Strings lines;
    } cases[] = {
        {"ab|ba", 1000, false, {"ab", "ba"}},
        {"ab||ba", 1000, false, {"ab", "", "ba"}},
        {"", 1000, false, {""}},
        {"aaa bbb ddd", 50, false, {"aaa bbb", "ddd"}},
        {"aaa bbb   ddd fff", 50, false, {"aaa bbb", "ddd fff"}},  // the blanks at the wrap vanish
        {"a \tb", 1000, false, {"a     b"}},
        {"a\t b", 1000, false, {"a\t b"}},  // a tab inside a word is part of it
        {"a \tb", 35, false, {"a", "b"}},  // "a     b" is 42 wide
        {"ab  ", 1000, false, {"ab  "}},  // blanks at the very end stay
        {"ab abababababab ab", 50, false, {"ab", "abababababab", "ab"}},
        {"ab abababababab ab", 50, true, {"ab", "abababab", "abab", "ab"}},  // 48 fits 50
        {"ab 50%% ab", 50, false, {"ab 50%%", "ab"}},  // measured as shown: "ab 50%" is 36
        {"abab", 0, true, {"a", "b", "a", "b"}},  // nothing fits: a character a line
        {"ab", 0, false, {"ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        utf8Text = c.utf8 ? 1 : 0;
        GUIMemo* memo = AddMemo(0, 100);
        memo->screenWidth = c.width;
        memo->SetText(c.text, 0, true);
        EXPECT_EQ(Texts(*memo), c.lines);
        EXPECT_EQ(memo->keptTexts.size(), std::count(c.text, c.text + std::strlen(c.text), '|') + 1u);
        window.widgets.DeleteAll();
    }
}

TEST_F(GuiMemoTest, BrokenUtf8IsSkippedAndCounted) {
    utf8Text = 1;
    GUIMemo* memo = AddMemo(1000, 100);
    memo->AddText("a\xC3\xA1\xE2\x82", 0, false, true, nullptr, 0);  // "a", U+00E1, a cut-off sequence
    ASSERT_EQ(memo->lines.size(), 1u);
    EXPECT_EQ(memo->lines[0].wideText, u"a\u00E1");
    EXPECT_EQ(memo->GetTextLength(), 2);
    utf8Text = 0;
    memo->AddText("abc", 0, false, true, nullptr, 0);
    EXPECT_EQ(memo->GetTextLength(), 5);
}

TEST_F(GuiMemoTest, ColourZeroContinuesThePreviousLine) {
    GUIMemo* memo = AddMemo(1000, 100);
    memo->fontColor = 0xFF00FF00;
    memo->AddLines("dots|bond", 0, true, nullptr, 0);
    memo->AddText("rod", 0xFFFF0000, true, true, nullptr, 0);
    memo->AddText("fat sob", 0, true, true, nullptr, 0);
    const uint32_t expected[] = {0xFF00FF00, 0xFF00FF00, 0xFFFF0000, 0xFFFF0000};
    ASSERT_EQ(memo->lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(memo->lines[i].colour, expected[i]) << i;

    // A refresh lays the kept texts out again at the new width.
    memo->screenWidth = 40;
    memo->RefreshText();
    EXPECT_EQ(Texts(*memo), (Strings{"dots", "bond", "rod", "fat", "sob"}));
    memo->SetLinesColour(0x80FFFFFF);
    EXPECT_EQ(memo->lines[4].colour, 0x80FFFFFFu);
}

TEST_F(GuiMemoTest, UniformLinesScrollByTheWheelTheBarAndScrollTo) {
    GUIMemo* memo = AddMemo(200, 40);  // room for 4 lines of 10 pixels
    GUIScrollBar bar;
    bar.type = GUIScrollBar::kVertical;
    ASSERT_TRUE(memo->AttachScrollBar(&bar));
    EXPECT_EQ(bar.owner, memo);
    memo->SetText("0|1|2|3|4|5|6|7|8|9", 0, true);
    memo->Layout();
    EXPECT_EQ(memo->lineCapacity, 4);
    EXPECT_EQ(memo->shownLines, 4);
    EXPECT_EQ(memo->maxFirstLine, 6);
    EXPECT_TRUE(bar.visible);

    memo->OnWheelDown();
    EXPECT_EQ(memo->firstLine, 3);
    EXPECT_EQ(memo->ScrollUp(10), 3);
    EXPECT_EQ(memo->ScrollUp(1), 0);
    EXPECT_EQ(memo->ScrollDown(10), 6);
    EXPECT_FLOAT_EQ(bar.val, 1.0f);
    EXPECT_FLOAT_EQ(memo->ScrollTo(0.5f), 0.5f);
    EXPECT_EQ(memo->firstLine, 3);
    EXPECT_FLOAT_EQ(bar.val, 0.5f);

    // Lines are placed from the top, the first shown line highest; y is upwards from the screen's bottom.
    memo->Layout();
    ASSERT_EQ(memo->shownLines, 4);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(memo->lines[static_cast<size_t>(3 + i)].y, 600 - 200 - 10 * (i + 1));

    memo->ClearText();
    EXPECT_EQ(memo->firstLine, 0);
    EXPECT_FLOAT_EQ(bar.val, 0.0f);
    memo->screenHeight = 100;
    memo->SetText("0|1|2|3|4|5|6|7|8|9", 0, true);
    memo->Layout();
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(memo->ScrollDown(1), 0);
    GUIScrollBar none;
    EXPECT_FALSE(memo->AttachScrollBar(&none));
}

TEST_F(GuiMemoTest, MixedSizesShowWhatFitsAndDoNotScroll) {
    GUIMemo* memo = AddMemo(1000, 45);
    memo->SetText("a|b", 0, true);
    memo->AddText("big", 0, true, true, nullptr, 2.0f);  // 20 pixels high
    memo->AddText("c", 0, true, true, nullptr, 0);
    memo->AddText("d", 0, true, true, nullptr, 0);
    memo->Layout();
    EXPECT_TRUE(memo->mixedSizes);
    EXPECT_EQ(memo->shownLines, 3);  // 10 + 10 + 20 fit 45, another 10 does not
    EXPECT_EQ(memo->ScrollDown(1), 0);
    EXPECT_EQ(memo->ScrollTo(1.0f), 0.0f);
    EXPECT_EQ(memo->firstLine, 0);
    EXPECT_FLOAT_EQ(memo->lines[2].y, 600 - 240);
}

// Vertical alignments at two screen sizes, with a reference screen of 800 x 600.
TEST_F(GuiMemoTest, AlignmentsPlaceTheBlockAtEachScreenSize) {
    constexpr float H = 20;  // the demo font's glyph height
    font.cellHeight = static_cast<int32_t>(H);
    auto* memo = static_cast<GUIMemo*>(Load("(field MEMO (name m) (pos 100 300) (size 200 100) (lineSpace 5))"));
    ASSERT_NE(memo, nullptr);
    const struct {
        int32_t w, h;
    } screens[] = {{1024, 768}, {1280, 1024}};
    for (const auto& s : screens) {
        for (int32_t alignV : {0, GUIMemo::kAlignTop, GUIMemo::kAlignCentre, GUIMemo::kAlignBottom}) {
            SCOPED_TRACE(std::to_string(s.h) + " " + std::to_string(alignV));
            d.height = s.h;
            memo->alignV = alignV;
            memo->alignH = GUIMemo::kAlignRight;
            memo->SetScreenSize(s.w, s.h, 800, 600);
            memo->SetText("ab|ba", 0, true);
            memo->Layout();
            const float scale = s.h / 600.0f;
            const float gap = 5 * scale;
            const float T = 2 * H + gap + 2;
            const float top = static_cast<float>(memo->top);
            const float start = alignV == GUIMemo::kAlignCentre || alignV == GUIMemo::kAlignBottom
                                    ? top + (static_cast<float>(memo->bottom) - top - T) * 0.5f
                                    : top;
            EXPECT_FLOAT_EQ(memo->lines[0].y, std::ceil(s.h - (start + H)));
            EXPECT_FLOAT_EQ(memo->lines[1].y, std::ceil(s.h - (start + 2 * H + gap)));
            EXPECT_FLOAT_EQ(memo->lines[1].x, static_cast<float>(memo->right) - 12);
            EXPECT_NEAR(memo->screenHeight, 100 * scale, 0.01);
        }
    }
}

TEST_F(GuiMemoTest, KeysAndTheDefaultMemoLeaveWithTheMemo) {
    data.Write("data\\gui\\memo.txt", "ab ba|ab\nlast");
    auto* memo = static_cast<GUIMemo*>(
        Load("(field MEMO (name m) (pos 100 300) (size 200 100) (default) (alignH right) (alignV bottom) "
             "(fontColor 1 0 0) (roll [10 20] 2 0.5) (bkgCol 0xFF00FF00 30) (tabWidth 9) (file data\\gui\\memo.txt))"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(guiManager.defaultMemo, memo);
    EXPECT_EQ(memo->alignH, GUIMemo::kAlignRight);
    EXPECT_EQ(memo->alignV, GUIMemo::kAlignBottom);
    EXPECT_EQ(memo->fontColor, 0xFFFF0000u);
    EXPECT_EQ(memo->rollMin, 10);
    EXPECT_EQ(memo->rollMin2, 20);
    EXPECT_EQ(memo->rollTime, 2);
    EXPECT_EQ(memo->rollDelay, 0.5f);
    EXPECT_EQ(memo->bkgCol, 0xFF00FF00u);
    EXPECT_EQ(memo->bkgHeight2, 30);
    EXPECT_EQ(memo->tabWidth, 4);  // no key sets it
    EXPECT_EQ(memo->keptTexts.size(), 3u);
    ASSERT_GE(memo->lines.size(), 3u);
    EXPECT_EQ(memo->lines[0].text, "ab ba");
    EXPECT_EQ(memo->kindBits, 0x200Bu);

    auto copy = memo->Clone();
    auto* copied = static_cast<GUIMemo*>(copy.get());
    EXPECT_EQ(copied->alignH, GUIMemo::kAlignRight);
    EXPECT_EQ(copied->font, &font);
    EXPECT_TRUE(copied->lines.empty());
    EXPECT_EQ(copied->bkgCol, 0u);

    activeMemo = memo;
    window.widgets.DeleteAll();
    EXPECT_EQ(guiManager.defaultMemo, nullptr);
    EXPECT_EQ(activeMemo, nullptr);

    LogCapture log;
    auto* missing = static_cast<GUIMemo*>(Load("(field MEMO (name n) (size 200 100) (file data\\gui\\none.txt))"));
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->lines.empty());
    EXPECT_NE(LogCapture::Text().find("none.txt"), std::string::npos) << LogCapture::Text();
    EXPECT_EQ(guiManager.defaultMemo, nullptr);
}

// Channels from data that are not numbers or lie beyond the byte end at its limits.
TEST_F(GuiMemoTest, ColourChannelsOutsideTheByteAreHeldInIt) {
    const struct {
        const char* channels;
        uint32_t colour;
    } cases[] = {
        {"nan 0.5 inf 1e40", 0xFF007FFFu},
        {"-nan -inf -2 nan", 0x00000000u},
        {"1 nan 0", 0xFFFF0000u},
    };
    for (const auto& c : cases) {
        auto* memo =
            static_cast<GUIMemo*>(Load(std::string("(field MEMO (name c) (fontColor ") + c.channels + "))"));
        ASSERT_NE(memo, nullptr) << c.channels;
        EXPECT_EQ(memo->fontColor, c.colour) << c.channels;
    }
}

TEST_F(GuiMemoTest, NewTextJumpsUpAndClearingRollsDownAfterTheDelay) {
    ScopedValue keepFrameTime{frameTime};
    GUIMemo* memo = AddMemo(200, 100);
    memo->rollTime = 1;
    memo->rollDelay = 0.5f;
    memo->SetText("0|1|2|3|4|5|6|7|8|9|10", 0, true);
    memo->Layout();
    EXPECT_EQ(memo->rollHeight, 100);  // full: the whole box
    memo->ClearText();
    EXPECT_EQ(memo->rollTarget, 0);
    const struct {
        double dt;
        float height;
    } steps[] = {{0.3, 100}, {0.3, 90}, {0.5, 40}, {0.5, 0}};  // its height a second once 0.5 s have passed
    for (const auto& s : steps) {
        frameTime = s.dt;
        memo->UpdateRoll();
        EXPECT_FLOAT_EQ(memo->rollHeight, s.height) << s.dt;
    }
    EXPECT_FLOAT_EQ(memo->images.drawOffsetY, 100);
    memo->SetText("a|b", 0, true);
    memo->Layout();
    EXPECT_FLOAT_EQ(memo->rollHeight, 22);  // two lines and the 2-pixel margin, at once
    EXPECT_FLOAT_EQ(memo->rollDelayLeft, 0.5f);
    EXPECT_FLOAT_EQ(memo->lines[0].y, 600 - (200 + 78 + 10));  // the text moves down with the roll
}

TEST_F(GuiMemoTest, TheBackgroundBoxCoversTheVisibleHeightOrItsOwn) {
    ScopedValue keepView{background.viewVisible};
    const struct {
        float h1, h2;
        uint8_t viewVisible;
        float rolledTo;  // the visible height of a rolling memo; negative: not rolling
        float asked;     // the height given to the box
        float drawn;     // the height of the quad on the screen
    } cases[] = {
        {0, 0, 1, -1, 100, 100},   {30, 30, 1, -1, 30, 30},   {30, 50, 0, -1, 50, 50},
        {200, 200, 1, -1, 100, 100},
        {30, 30, 1, 60, 30, 30},   {0, 0, 1, 60, 60, 60},     // rolled half-way: the visible part
        {30, 30, 1, 0, 0, 100},    // rolled in all the way: a height of 0 is the box's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h1 << " " << c.h2 << " " << c.rolledTo);
        auto* memo = AddMemo<BoxMemo>(200, 100);
        memo->screenX = 100;
        memo->screenY = 300;
        memo->bkgCol = 0x80000000;
        memo->bkgHeight1 = c.h1;
        memo->bkgHeight2 = c.h2;
        if (c.rolledTo >= 0) {
            memo->rollTime = 1;
            memo->ResetRoll(c.rolledTo);
        }
        background.viewVisible = c.viewVisible;
        nd.backend->trace.clear();
        memo->Render();
        EXPECT_EQ(memo->boxes, std::vector<float>{c.asked});
        const std::vector<SharedVertex> quad = Last();
        ASSERT_EQ(quad.size(), 4u);
        const auto [low, high] = std::minmax({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
        EXPECT_FLOAT_EQ(high - low, c.drawn);
        EXPECT_FLOAT_EQ(low, 600 - 300);  // from the bottom edge upward
        window.widgets.DeleteAll();
    }
}

// A memo made from its keys on the 800 x 600 reference screen: its reference height is its own 100,
// not the screen's 600. Rolled down, it rolls by that height a second; the minimum the manager sets
// on its default memo when a window shows never lifts it above its rectangle.
TEST_F(GuiMemoTest, ARollingMemoRollsByItsOwnHeightAndStaysInsideItsRectangle) {
    ScopedValue keepFrameTime{frameTime};
    ScopedValue keepView{background.viewVisible};
    auto* memo = dynamic_cast<GUIMemo*>(Load("(field MEMO (name m) (pos 100 300) (size 200 100) (roll 0 1))"));
    ASSERT_NE(memo, nullptr);
    ASSERT_FLOAT_EQ(memo->screenHeight, 100);
    memo->SetText("0|1|2|3|4|5|6|7|8|9|10", 0, true);
    memo->Layout();
    EXPECT_FLOAT_EQ(memo->rollHeight, 100);
    memo->ClearText();
    frameTime = 0.25;
    memo->UpdateRoll();
    EXPECT_FLOAT_EQ(memo->rollHeight, 75) << "a quarter second rolls a quarter of the memo";

    ScopedValue<GUIMemo*> defaultMemo{guiManager.defaultMemo, memo};
    GUIWindow other;
    other.name = "other";
    const struct {
        uint8_t viewVisible;  // with the 3D view's margins the windows' lockDefMemo counts
        float lockDefMemo;
    } cases[] = {{0, 0}, {1, 300}, {1, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.viewVisible) << " " << c.lockDefMemo);
        background.viewVisible = c.viewVisible;
        other.lockDefMemo = c.lockDefMemo;
        ASSERT_TRUE(guiManager.ShowWindow(&other, true, 0, true));
        const float minimum = c.viewVisible ? std::min(c.lockDefMemo, 100.0f) : 100.0f;
        EXPECT_FLOAT_EQ(memo->rollMinScreen, minimum);
        EXPECT_LE(memo->rollHeight, memo->screenHeight);
        EXPECT_GE(memo->images.drawOffsetY, 0) << "the memo rose above its rectangle";
        ASSERT_TRUE(guiManager.ShowWindow(&other, false, 0, true));
    }
}

TEST_F(GuiMemoTest, TheShadowIsDrawnFirstWithTheLineAlphaAndTheTextAsShown) {
    GUIMemo* memo = AddMemo(200, 100);
    memo->fontShadow = true;
    memo->alignH = GUIMemo::kAlignRight;
    memo->AddText("5%%", 0x80FF0000, false, true, nullptr, 0);
    nd.backend->trace.clear();
    memo->Render();
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    const float x = 300 - 2 * kGlyphWidth, y = 600 - 210;  // measured as "5%"
    EXPECT_FLOAT_EQ(lines[0].x, x + 2);
    EXPECT_FLOAT_EQ(lines[0].y, y - 2);
    EXPECT_EQ(lines[0].colour, 0x4C000000u);  // 153 * 128 / 255
    EXPECT_FLOAT_EQ(lines[1].x, x);
    EXPECT_FLOAT_EQ(lines[1].y, y);
    EXPECT_EQ(lines[1].colour, 0x80FF0000u);
    EXPECT_EQ(Draws().size(), 2u);
}

}  // namespace
