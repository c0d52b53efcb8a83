// The label's numbers, its second text and its copies.
#include <gtest/gtest.h>

#include <string>

#include "gui/widgets/gui_label.h"
#include "gui/gui_text_fixture.h"

namespace {

// Checks a label through the text it ends up holding, which this helper reads, giving "(none)"
// while no text has been set. The number and range tests each drive one label through a sequence,
// so a step's result depends on what earlier steps left cached. The last test loads labels from
// field scripts and clones one.
std::string TextOf(const GUILabel& label) { return label.text.text ? *label.text.text : "(none)"; }

TEST_F(GuiTextTest, NumbersChangeTheTextOnlyWhenTheyChangeOrAreForced) {
    GUILabel label;
    label.SetNumber(0, false);  // the cached number starts at 0
    EXPECT_EQ(TextOf(label), "(none)");
    label.SetNumber(-12, false);
    EXPECT_EQ(TextOf(label), "-12");
    // SetText leaves the cached number at -12, so the unforced call below sees no change and "x"
    // stays.
    label.SetText("x");
    label.SetNumber(-12, false);
    EXPECT_EQ(TextOf(label), "x");
    label.SetNumber(-12, true);
    EXPECT_EQ(TextOf(label), "-12");
    label.SetTextF("%d%%", 50);
    EXPECT_EQ(TextOf(label), "50%");
    // 2000 characters exceed the formatting limit, so the result is cut to exactly
    // kMaxFormattedLabel.
    label.SetTextF("%s", std::string(2000, 'a').c_str());
    EXPECT_EQ(label.text.text->size(), GUILabel::kMaxFormattedLabel);
}

TEST_F(GuiTextTest, RangesKeepTheirHalvesAsSixteenBitNumbers) {
    const struct {
        int32_t a, b;
        bool collapse, force;
        // "x" in this column means SetRange left the text alone.
        const char* shown;  // after the text was set to "x"
    } steps[] = {
        {3, 3, true, false, "3"},
        {3, 3, false, false, "x"},  // the same pair: nothing
        {3, 3, false, true, "3-3"},
        {-5, 70000, true, false, "-5-4464"},
        {-5, 4464, true, false, "x"},  // 70000 was kept as its low 16 bits
        {0, 0, true, false, "0"},
    };
    // One label serves all steps, so their order matters: 70000 - 65536 = 4464, which makes the
    // fifth pair equal to the fourth.
    GUILabel label;
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.a) + " " + std::to_string(s.b));
        label.SetText("x");
        label.SetRange(s.a, s.b, s.collapse, s.force);
        EXPECT_EQ(TextOf(label), s.shown);
    }
}

TEST_F(GuiTextTest, ASecondTextIsKeptOnlyWithAText) {
    auto* label = static_cast<GUILabel*>(
        Load("(field LABEL (name a) (text main) (fontShadow 0) (addText (text extra) (align right) (bogus 1)))"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->secondText, nullptr);
    EXPECT_EQ(*label->secondText->text, "extra");
    EXPECT_EQ(label->secondText->align, GUIText::kAlignRight);
    EXPECT_EQ(TextOf(*label), "main");

    // An addText block with an alignment but no text creates no second text.
    auto* empty = static_cast<GUILabel*>(Load("(field LABEL (name b) (addText (align right)))"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->secondText, nullptr);

    // A copy takes both texts but not the missing shadow.
    std::unique_ptr<GUIObject> clone = label->Clone();
    auto* copy = dynamic_cast<GUILabel*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TextOf(*copy), "main");
    EXPECT_TRUE(copy->text.shadow);
    ASSERT_NE(copy->secondText, nullptr);
    EXPECT_EQ(*copy->secondText->text, "extra");
    // The clone holds a second text object of its own, not a shared pointer.
    EXPECT_NE(copy->secondText.get(), label->secondText.get());
}

}  // namespace
