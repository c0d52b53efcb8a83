// The scroll bar: its definition, where the owner's position puts the thumb, and the requests that
// pressed and held arrows and a dragged thumb send to the owner.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "foundation/system/mouse.h"
#include "gui/manager/gui_manager.h"
#include "gui/gui_window_fixture.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_list.h"
#include "screens/widgets/gui_scrollable.h"
#include "support/scoped_value.h"

namespace {

// Keeps every request it gets: +n for ScrollDown (n), -n for ScrollUp (n).
class RequestRecorder : public GUIScrollable {
public:
    int32_t ScrollUp(int32_t steps) override {
        steps_.push_back(-steps);
        return steps;
    }
    int32_t ScrollDown(int32_t steps) override {
        steps_.push_back(steps);
        return steps;
    }
    float ScrollTo(float fraction) override {
        fractions.push_back(fraction);
        return fraction;
    }
    int32_t StepsSent() const {
        int32_t total = 0;
        for (int32_t s : steps_) total += s;
        return total;
    }
    std::vector<int32_t> steps_;
    std::vector<float> fractions;
};

// A bar whose track runs from y 121 to 480 at x 300 .. 319, with the up arrow above it, the down
// arrow below it and a 20-pixel thumb; the bar covers both arrows and the track.
std::string Bar(const std::string& keys, int thumbHeight = 20) {
    const auto picture = [](const char* pictureName) {
        return std::string("\n (img (name ") + pictureName + ") (alpha 0) (def (coords 0 0 4 4) (fileName data\\gui\\btn)))";
    };
    const std::string pictures = picture("off") + picture("selected") + picture("pushed");
    return "(field SCROLL_BAR (name bar) (pos 300 500) (size 20 400) (posA 300 480) (sizeA 20 360)\n"
           " (button_up (pos 300 120) (size 20 20)" + pictures + ")\n"
           " (button_down (pos 300 500) (size 20 20)" + pictures + ")\n"
           " (indicator (pos 300 " + std::to_string(120 + thumbHeight) + ") (size 20 " + std::to_string(thumbHeight) + ")" +
           pictures + ")\n " + keys + ")";
}

class GuiScrollBarTest : public GuiWindowTest {
protected:
    void SetUp() override {
        GuiWindowTest::SetUp();
        RegisterGameScreenClasses();
        mouse.Reset();
    }
    void TearDown() override {
        mouse.Reset();
        GuiWindowTest::TearDown();
    }

    GUIScrollBar& LoadBar(const std::string& fields) {
        GUIWindow& w = LoadWindow("(name w) (screenSize 800 600) (size 800 600)\n" + fields);
        auto* bar = dynamic_cast<GUIScrollBar*>(w.FindWidget("bar", kGuiScrollBarKind));
        EXPECT_NE(bar, nullptr);
        return *bar;
    }

    // One frame of the bar's input with the mouse at (x, y) and the left button down or up.
    static void Frame(GUIScrollBar& bar, int32_t x, int32_t y, bool down) {
        MouseAt(x, y);
        mouse.pressed = down && !mouse.IsDown(GUIButton::kLeftButton) ? GUIButton::kLeftButton : 0;
        mouse.buttons = down ? GUIButton::kLeftButton : 0;
        bar.HandleInput(true, true);
    }

    static uint8_t Alpha(const GUIObject& element, const char* pictureName) {
        const GUIImage* picture = element.images.Find(pictureName);
        return picture ? picture->alpha : 0;
    }

    ScopedValue<double> frameStep{frameTime, 0.05};
};

TEST_F(GuiScrollBarTest, ADefinitionIsReadAndItsValueClamped) {
    const struct {
        const char* keys;
        int32_t type;
        float val, valMin, valMax;
    } cases[] = {
        {"(type VERTICAL) (val 0.5)", GUIScrollBar::kVertical, 0.5f, 0.0f, 1.0f},
        {"(type horizontal) (val 7)", GUIScrollBar::kHorizontal, 1.0f, 0.0f, 1.0f},
        {"(type diagonal) (val -2) (valMin 1) (valMax 3)", 0, 1.0f, 1.0f, 3.0f},
        {"(valMin 4) (valMax 2) (val 9)", 0, 4.0f, 4.0f, 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        GUIScrollBar& bar = LoadBar(Bar(c.keys));
        EXPECT_EQ(bar.type, c.type);
        EXPECT_FLOAT_EQ(bar.val, c.val);
        EXPECT_FLOAT_EQ(bar.valMin, c.valMin);
        EXPECT_FLOAT_EQ(bar.valMax, c.valMax);
        ASSERT_NE(bar.indicator, nullptr);
        EXPECT_EQ(bar.indicator->bar, &bar);
        EXPECT_EQ(bar.trackRect[0], 300);
        EXPECT_EQ(bar.trackRect[1], 121);
        EXPECT_EQ(bar.trackRect[2], 319);
        EXPECT_EQ(bar.trackRect[3], 480);
    }
}

TEST_F(GuiScrollBarTest, TheOwnerKeyLinksTheBarOnlyWhenItHasAType) {
    const std::string list = "(field LIST (name list) (pos 100 500) (size 200 400))\n";
    GUIScrollBar& vertical = LoadBar(list + Bar("(type VERTICAL) (owner list)"));
    auto* owner = dynamic_cast<GUIList*>(vertical.ownerWindow->FindWidget("list", kGuiListKind));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(vertical.owner, owner);
    EXPECT_EQ(owner->verticalBar, &vertical);

    // Without a type the bar keeps its owner, the owner does not know it, and nothing is sent.
    GUIScrollBar& untyped = LoadBar(list + Bar("(owner list)"));
    auto* other = dynamic_cast<GUIList*>(untyped.ownerWindow->FindWidget("list", kGuiListKind));
    EXPECT_EQ(untyped.owner, other);
    EXPECT_EQ(other->verticalBar, nullptr);
    EXPECT_EQ(other->horizontalBar, nullptr);
}

TEST_F(GuiScrollBarTest, TheOwnersPositionPlacesTheThumb) {
    GUIScrollBar& bar = LoadBar(Bar("(type VERTICAL) (valMin 2) (valMax 4)"));
    const struct {
        float first, last, current;
        float val;
        int32_t thumbBottom;
    } cases[] = {
        {0, 49, 0, 2.0f, 140},    // the top of the track
        {0, 49, 49, 4.0f, 480},   // its bottom
        {0, 49, 99, 4.0f, 480},   // beyond the last position counts as the last
        {0, 4, 1, 2.5f, 225},     // a quarter of the way: 140 + 340 / 4
        {0, 0, 0, 2.0f, 140},     // a single position: the start, not a division by zero
        {3, 1, 2, 2.0f, 140},     // a reversed range: the start as well
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " at " << c.current);
        bar.SetFromRange(c.first, c.last, c.current);
        EXPECT_FLOAT_EQ(bar.val, c.val);
        EXPECT_EQ(bar.indicator->bottom, c.thumbBottom);
    }

    // An empty value range never moves the thumb.
    bar.valMax = bar.valMin;
    bar.SetFromRange(0, 49, 20);
    EXPECT_EQ(bar.indicator->bottom, 140);
}

TEST_F(GuiScrollBarTest, AHeldArrowStepsOnceThenRepeats) {
    // Each case presses the arrow in one frame, holds it for a number of frames and releases it.
    const struct {
        double frameSeconds;
        int heldFrames;
        int32_t steps;
    } cases[] = {
        {0.05, 0, 1},   // pressed and released at once
        {0.05, 6, 1},   // 0.3 s: before the first repeat at 0.35 s
        {0.05, 10, 3},  // 0.5 s: the press, 0.35 s and 0.45 s
        {0.02, 25, 3},  // the same half second in shorter frames
        {0.5, 1, 3},    // and in one long frame
        {0.05, 20, 8},  // a second: seven repeats after the press
    };
    for (const bool up : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (up ? "up " : "down ") << c.heldFrames << " x " << c.frameSeconds);
            GUIScrollBar& bar = LoadBar(Bar("(type VERTICAL)"));
            RequestRecorder owner;
            ASSERT_TRUE(owner.AttachScrollBar(&bar));
            frameTime = c.frameSeconds;
            GUIScrollBarElement& arrow = up ? *bar.buttonUp : *bar.buttonDown;
            const int32_t x = arrow.left + 5, y = arrow.bottom - 5;
            Frame(bar, x, y, true);
            EXPECT_EQ(bar.pressedElement, &arrow);
            EXPECT_EQ(Alpha(arrow, "pushed"), 255);
            EXPECT_EQ(Alpha(*bar.indicator, "off"), 255);
            for (int i = 0; i < c.heldFrames; ++i) Frame(bar, x, y, true);
            Frame(bar, x, y, false);
            EXPECT_EQ(bar.pressedElement, nullptr);
            EXPECT_EQ(owner.StepsSent(), up ? -c.steps : c.steps);
            EXPECT_EQ(Alpha(arrow, "selected"), 255);  // the mouse is still over it
            EXPECT_TRUE(owner.fractions.empty());
            // The owner moved nothing, so neither did the thumb.
            EXPECT_EQ(bar.indicator->bottom, 140);
        }
    }
}

TEST_F(GuiScrollBarTest, TheThumbFollowsTheMouseAsAShareOfTheTrack) {
    GUIScrollBar& bar = LoadBar(Bar("(type VERTICAL)"));
    RequestRecorder owner;
    ASSERT_TRUE(owner.AttachScrollBar(&bar));
    // A press in the track grabs the thumb wherever it is: the hover frame finds the track first.
    Frame(bar, 310, 300, false);
    EXPECT_TRUE(bar.mouseInTrack);
    EXPECT_EQ(Alpha(*bar.indicator, "selected"), 255);
    Frame(bar, 310, 300, true);
    EXPECT_EQ(bar.pressedElement, bar.indicator.get());
    // The thumb's centre under the mouse: (y - 121 - 10) / (360 - 1 - 20).
    const struct {
        int32_t mouseY;
        float fraction;
    } moves[] = {{131, 0.0f}, {470, 1.0f}, {50, -81.0f / 339.0f}, {560, 429.0f / 339.0f}};
    for (const auto& m : moves) {
        owner.fractions.clear();
        Frame(bar, 310, m.mouseY, true);
        ASSERT_EQ(owner.fractions.size(), 1u) << m.mouseY;
        EXPECT_NEAR(owner.fractions[0], m.fraction, 1e-5f) << m.mouseY;
    }
    Frame(bar, 310, 470, false);
    EXPECT_EQ(bar.pressedElement, nullptr);
    EXPECT_TRUE(owner.steps_.empty());
}

TEST_F(GuiScrollBarTest, AThumbThatFillsTheTrackSendsTheStart) {
    GUIScrollBar& bar = LoadBar("(field LIST (name list) (pos 100 500) (size 200 400))\n" +
                                Bar("(type VERTICAL) (owner list)", 360));
    auto& list = *static_cast<GUIList*>(bar.owner);
    for (int i = 0; i < 5; ++i) list.AddItem(new GUIObject);
    list.SetSelected(3);
    bar.OnElementDown(bar.indicator.get());
    EXPECT_EQ(list.selected, 0);
    EXPECT_FLOAT_EQ(bar.val, 0.0f);
}

TEST_F(GuiScrollBarTest, AHorizontalBarSendsNothing) {
    GUIScrollBar& bar = LoadBar(Bar("(type HORIZONTAL)"));
    RequestRecorder owner;
    ASSERT_TRUE(owner.AttachScrollBar(&bar));
    EXPECT_EQ(owner.horizontalBar, &bar);
    for (GUIScrollBarElement* element : {bar.buttonUp.get(), bar.buttonDown.get(), bar.indicator.get()}) {
        bar.OnElementDown(element);
        bar.Scroll(1.0f);
        bar.OnElementUp(element);
    }
    EXPECT_TRUE(owner.steps_.empty());
    EXPECT_TRUE(owner.fractions.empty());
}

TEST_F(GuiScrollBarTest, TheListsArrowsMoveItsSelection) {
    GUIScrollBar& bar = LoadBar("(field LIST (name list) (pos 100 500) (size 200 400))\n" +
                                Bar("(type VERTICAL) (owner list)"));
    auto& list = *static_cast<GUIList*>(bar.owner);
    for (int i = 0; i < 50; ++i) {
        auto* row = new GUIObject;
        row->width = row->height = 20;
        list.AddItem(row);
    }
    list.SetScreenSize(800, 600, 800, 600);
    const GUIScrollBarElement& down = *bar.buttonDown;
    Frame(bar, down.left + 5, down.bottom - 5, true);
    Frame(bar, down.left + 5, down.bottom - 5, false);
    EXPECT_EQ(list.selected, 0);  // from no selection to the first row
    for (int i = 0; i < 3; ++i) {
        Frame(bar, down.left + 5, down.bottom - 5, true);
        Frame(bar, down.left + 5, down.bottom - 5, false);
    }
    EXPECT_EQ(list.selected, 3);
    EXPECT_TRUE(list.IsScrollBarHeld() == false);
    bar.OnElementDown(bar.buttonUp.get());
    EXPECT_TRUE(list.IsScrollBarHeld());
    EXPECT_EQ(list.selected, 2);
    EXPECT_NEAR(bar.val, 2.0f / 49.0f, 1e-6f);
}

}  // namespace
