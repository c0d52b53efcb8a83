// The text element inside its label: keys, layout beside the inner picture, colours and the
// shadow, as the Null trace shows them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/fatal_text.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/gui_text_fixture.h"

namespace {

// The device is 600 high; the rectangle 100,200 .. 300,240 centres a 10-high text with its
// bottom at 600 - 225 = 375.
constexpr float kCentredY = 375;

// One row per label: the align and shift values go on the text, scale goes on the label, and x and
// y are the text position expected afterwards. y counts up from the bottom of the device, so a
// larger y is higher on the screen.
struct LayoutCase {
    const char* name;
    int32_t align;
    int32_t innerAlign;  // 0: no inner picture
    int32_t shiftX, shiftY;
    float scale;
    float x, y;
};

// Without a picture the x values come from the rectangle and the 12-wide text: 300 - 12 = 288 on
// the right, and 100 + (200 - 12) / 2 = 194 in the centre. Shifts are multiplied by the label's
// scale, so 3 and 5 at scale 2 give 100 + 6 = 106 and 375 + 10.
TEST_F(GuiTextTest, TheTextIsPlacedBesideTheInnerPictureAndShifted) {
    // "ab" is 12 wide. The inner picture: edge 4, width 20, margin 6, height 16 (G = 26).
    const LayoutCase cases[] = {
        {"left", GUIText::kAlignLeft, 0, 0, 0, 1, 100, kCentredY},
        {"right", GUIText::kAlignRight, 0, 0, 0, 1, 288, kCentredY},
        {"centre", GUIText::kAlignCentre, 0, 0, 0, 1, 194, kCentredY},
        {"left beside a left picture", GUIText::kAlignLeft, GUIMarginImage::kLeft, 0, 0, 1, 130, kCentredY},
        {"left ignores a right picture", GUIText::kAlignLeft, GUIMarginImage::kRight, 0, 0, 1, 100, kCentredY},
        {"right beside a right picture", GUIText::kAlignRight, GUIMarginImage::kRight, 0, 0, 1, 258, kCentredY},
        // Centred in the 14 pixels the picture leaves free, whatever the alignment.
        {"under a top picture", GUIText::kAlignRight, GUIMarginImage::kTop, 0, 0, 1, 288, 362},
        {"over a bottom picture", GUIText::kAlignLeft, GUIMarginImage::kBottom, 0, 0, 1, 100, 388},
        {"shifted on a double-height screen", GUIText::kAlignLeft, 0, 3, 5, 2, 106, kCentredY + 10},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        GUILabel* label = AddLabel(100, 200, 300, 240);
        label->scaleX = label->scaleY = c.scale;
        if (c.innerAlign) {
            label->innerImage = std::make_unique<GUIMarginImage>();
            label->innerImage->align = c.innerAlign;
            // Beside the text the picture takes 4 + 20 + 6 = 30, hence 100 + 30 = 130 and 300 - 30
            // - 12 = 258. Above or below it takes 4 + 16 + 6 = 26 of the 40 rows. The text centred
            // in the other 14 then ends at row 238 or 212, which is 600 - 238 = 362 or 600 - 212 =
            // 388.
            label->innerImage->screenMarginEdge = 4;
            label->innerImage->screenWidth = 20;
            label->innerImage->screenMargin = 6;
            label->innerImage->screenHeight = 16;
        }
        label->text.align = c.align;
        label->text.shiftX = c.shiftX;
        label->text.shiftY = c.shiftY;
        // The position is read straight after this call, so the scale, picture, alignment and
        // shifts must all be set before it.
        label->SetText("ab");
        EXPECT_FLOAT_EQ(label->text.x, c.x);
        EXPECT_FLOAT_EQ(label->text.y, c.y);
    }
}

TEST_F(GuiTextTest, KeysOverrideTheWindowsFontDefaults) {
    window.fontColor = 0xFF112233u;
    window.fontColorDisable = 0xFF445566u;
    window.fontSize = 2;
    window.fontOffset = 1;
    localStrings.Set("demo.caption", "Local");
    auto* plain = static_cast<GUILabel*>(Load("(field LABEL (name a) (text x))"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->text.fontColour, 0xFF112233u);
    EXPECT_EQ(plain->text.disabledColour, 0xFF445566u);
    EXPECT_FLOAT_EQ(plain->text.size, 2);
    EXPECT_FLOAT_EQ(plain->text.spacing, 1);
    EXPECT_TRUE(plain->text.shadow);

    auto* own = static_cast<GUILabel*>(Load(
        "(field LABEL (name b) (localText demo.caption) (fontColor 1 0.5 2 -1) (fontColorOver 0 0 1 1)"
        " (fontSize 1.5) (fontOffset 0) (fontShadow 0) (align CENTER) (shiftText -2 7))"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(*own->text.text, "Local");
    // The components are red, green, blue, alpha, while the packed value has alpha on top: 1 gives
    // FF, 0.5 * 255 = 127.5 is cut to 7F, 2 is held at FF and -1 at 00.
    EXPECT_EQ(own->text.fontColour, 0x00FF7FFFu);  // clamped and truncated
    EXPECT_EQ(own->text.overColour, 0xFF0000FFu);
    // This definition has no key for the disabled colour, so the window's default still applies.
    EXPECT_EQ(own->text.disabledColour, 0xFF445566u);
    EXPECT_FLOAT_EQ(own->text.size, 1.5f);
    EXPECT_FALSE(own->text.shadow);
    EXPECT_EQ(own->text.align, GUIText::kAlignCentre);
    EXPECT_EQ(own->text.shiftX, -2);
    EXPECT_EQ(own->text.shiftY, 7);

    auto* missing = static_cast<GUILabel*>(Load("(field LABEL (name c) (localText no.such.key) (align middle))"));
    ASSERT_NE(missing, nullptr);
    // An unknown key gives a visible placeholder that names it, rather than an empty label or an
    // error.
    EXPECT_EQ(*missing->text.text, "-- not found --: no.such.key");
    // "middle" is not an alignment word, and the text stays at the left.
    EXPECT_EQ(missing->text.align, GUIText::kAlignLeft);
}

TEST_F(GuiTextTest, AColourNeedsAllFourComponents) {
    const std::string error = FatalText([&] { Load("(field LABEL (name a) (fontColor 1 1 1))"); });
    EXPECT_NE(error.find("test.def"), std::string::npos) << error;
    // The error comes before the widget joins the window, so no half-read label is left in the
    // list.
    EXPECT_EQ(window.widgets.Find("a", 0), nullptr);
}

// The two-unit shadow offset is scaled per axis: 2 * 1.5 = 3 to the right and 2 * 2 = 4 down. Each
// pass draws shadow then text, so even entries are shadows and odd ones are text.
TEST_F(GuiTextTest, TheShadowIsDrawnFirstTwoUnitsRightAndDownAndTheTextTwice) {
    GUILabel* label = AddLabel(100, 200, 300, 240);
    label->scaleX = 1.5f;
    label->scaleY = 2;
    label->text.fontColour = 0x00FFFFFFu;  // even a transparent text has its shadow
    label->SetText("ab");
    nd.backend->trace.clear();
    label->Render();
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (size_t pass = 0; pass < 2; ++pass) {
        EXPECT_FLOAT_EQ(lines[2 * pass].x, 103);
        EXPECT_FLOAT_EQ(lines[2 * pass].y, kCentredY - 4);
        EXPECT_EQ(lines[2 * pass].colour, GUIText::kShadowColour);
        EXPECT_FLOAT_EQ(lines[2 * pass + 1].x, 100);
        EXPECT_FLOAT_EQ(lines[2 * pass + 1].y, kCentredY);
        EXPECT_EQ(lines[2 * pass + 1].colour, 0x00FFFFFFu);
    }

    // Moved by the picture pass's offset; without a shadow only the text.
    label->text.shadow = false;
    nd.backend->trace.clear();
    // The vertices written so far stay in the buffer when the trace is cleared, so this count is
    // the index of the first vertex the next call writes.
    const size_t before = Written().size();
    label->DrawImages(10, 20, 0.5f);
    const std::vector<SharedVertex> after = Written();
    ASSERT_EQ(Draws().size(), 1u);
    // The offset of 10 is added to the text's own x: 100 + 10 = 110.
    EXPECT_FLOAT_EQ(after[before + 1].x, 110);
    EXPECT_EQ(after[before].colour, 0x00FFFFFFu);
}

// A widget class that picks its own text colour.
class Coloured : public GUILabel {
public:
    uint32_t GetTextColor() override { return 0xFF00FF00u; }
};

// The class's own colour wins even on a disabled label. Next comes the disabled colour, if the
// label is disabled and that colour is not 0, and otherwise the font colour is used.
TEST_F(GuiTextTest, DisabledAndOwnColoursReplaceTheFontColour) {
    const struct {
        const char* name;
        bool enabled;
        uint32_t disabledColour;
        bool ownColour;
        uint32_t expected;
    } cases[] = {
        {"enabled", true, 0xFF0000FFu, false, 0xFFFFFFFFu},
        {"disabled without a colour", false, 0, false, 0xFFFFFFFFu},
        {"disabled", false, 0xFF0000FFu, false, 0xFF0000FFu},
        {"the class's colour", false, 0xFF0000FFu, true, 0xFF00FF00u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GUILabel* label = c.ownColour ? AddLabel<Coloured>(0, 0, 100, 20) : AddLabel(0, 0, 100, 20);
        label->enabled = c.enabled;
        label->text.disabledColour = c.disabledColour;
        // No row expects this colour, so a label that wrongly took its over colour would fail.
        label->text.overColour = 0xFFFF0000u;
        label->text.shadow = false;
        label->SetText("a");
        nd.backend->trace.clear();
        label->DrawText(0, 0);
        const std::vector<Line> lines = Lines();
        // Calling back() on an empty vector is undefined, so the test has to stop here if nothing
        // was drawn.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().colour, c.expected);
    }
}

// A doubled percent sign is shown as one, while a single one and anything that looks like a
// conversion are shown as written.
TEST_F(GuiTextTest, PercentSignsAreShownAndMeasuredAsTheCheckedTextHasThem) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"100%%", "100%"},
        {"50% off", "50% off"},
        {"%s%d%n", "%s%d%n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GUILabel* label = AddLabel(100, 200, 300, 240);
        label->text.align = GUIText::kAlignRight;
        label->SetText(c.text);
        EXPECT_EQ(label->text.ShownText(), c.shown);
        // Right alignment exposes the measured width. "100%%" is shown as four glyphs, so x is 300
        // - 4 * 6 = 276; measuring the raw five characters would give 270.
        EXPECT_FLOAT_EQ(label->text.x, 300 - kGlyphWidth * static_cast<float>(std::strlen(c.shown)));
    }
}

// With no font SetText leaves x at 0 and Render draws nothing, but the text itself is kept.
// UpdateScreen then places it once a font is there, without another SetText.
TEST_F(GuiTextTest, WithoutTheFontTheTextWaitsForTheNextScreenSize) {
    guiFont = nullptr;
    GUILabel* label = AddLabel(100, 200, 300, 240);
    label->SetText("ab");
    EXPECT_FLOAT_EQ(label->text.x, 0);
    label->Render();
    EXPECT_TRUE(Draws().empty());
    guiFont = &font;
    font.designWidth = 400;  // drawn at twice its size on the 800-wide screen
    label->text.UpdateScreen(*label);
    EXPECT_FLOAT_EQ(label->text.x, 100);
    EXPECT_TRUE(label->text.filter);
}

}  // namespace
