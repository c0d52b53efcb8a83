// The slider: bounds at load, the value following the mouse through the indicator's centre, and the
// option sliders reading and writing their live settings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/view/background.h"
#include "gui/widgets/gui_widget_factory.h"
#include "screens/option_widgets_fixture.h"
#include "screens/hud/gui_slide_bar_game.h"
#include "screens/widgets/gui_slide_bar.h"
#include "sound/sound3d.h"

namespace {

// Counts reports rather than changes of value: a held mouse that stays still leaves the value as
// it was but still adds to changes.
class CountingSlideBar : public GUISlideBar {
public:
    void OnValueChanged() override { ++changes; }
    int changes = 0;
};

std::unique_ptr<GUIObject> MakeCountingSlideBar(const char*) { return std::make_unique<CountingSlideBar>(); }

class GuiSlideBarTest : public OptionWidgetsTest {
protected:
    void SetUp() override {
        OptionWidgetsTest::SetUp();
        // From here on a SLIDE_BAR field in a window definition builds the counting slider, which
        // Slide looks for by default.
        SetGuiObjectMaker("SLIDE_BAR", MakeCountingSlideBar);
        // The option sliders write to the global sound3D and background, so the volume is kept
        // here and put back in TearDown; the gamma ramp returns to a default-built one instead.
        savedVolume = sound3D.GetVolume();
    }
    void TearDown() override {
        sound3D.SetVolume(savedVolume);
        background.gamma = GammaRamp();
        OptionWidgetsTest::TearDown();
    }

    // A slider from x 100 to 300 with its bottom edge at 320; the indicator is 20 wide unless
    // indicatorWidth is 0 (none).
    template <class Slider = CountingSlideBar>
    Slider& Slide(const std::string& keys, int indicatorWidth = 20, const char* kind = "SLIDE_BAR") {
        const std::string indicator =
            indicatorWidth ? "(indicator ind (size " + std::to_string(indicatorWidth) + " 20) (alpha 255) [0 0 4 8] .\\btn)"
                           : "";
        // The kind stands right after the word field, so a two-word kind such as SLIDE_BAR_GAME
        // SOUNDS_3D names both the widget and the setting it controls.
        GUIWindow& w = Shown(std::string("(field ") + kind + " (name s) (pos 100 320) (size 200 20) " + indicator +
                             " " + keys + ")");
        window = &w;
        auto* slider = dynamic_cast<Slider*>(w.FindWidget("s", kGuiSlideBarKind));
        EXPECT_NE(slider, nullptr);
        return *slider;
    }

    GUIWindow* window = nullptr;
    float savedVolume = 1.0f;
};

TEST_F(GuiSlideBarTest, LoadingOrdersTheBoundsAndClampsTheValue) {
    // Without keys the range is 0 to 1 and the value 0. A valMax below valMin is raised to it, so
    // 2 and 1 become 2 and 2, and the value is clamped into the resulting range: 0 becomes 2.
    const struct {
        const char* keys;
        float value, valMin, valMax;
    } cases[] = {
        {"", 0, 0, 1},
        {"(valMin 2) (valMax 1)", 2, 2, 2},
        {"(val 5) (valMin -1) (valMax 3)", 3, -1, 3},
        {"(val -4) (valMax 3)", 0, 0, 3},
    };
    for (const auto& c : cases) {
        CountingSlideBar& s = Slide(c.keys);
        EXPECT_EQ(s.value, c.value) << c.keys;
        EXPECT_EQ(s.valMin, c.valMin) << c.keys;
        EXPECT_EQ(s.valMax, c.valMax) << c.keys;
    }
}

TEST_F(GuiSlideBarTest, TheIndicatorCentreFollowsTheMouseAndEveryHeldFrameReports) {
    // The centre travels from 110 to 290.
    CountingSlideBar& s = Slide("(valMin 0) (valMax 2)");
    // The travel is 200 - 20 = 180. At 245 the share is (245 - 110) / 180 = 0.75, which gives the
    // value 0.75 * 2 = 1.5 and the left edge 100 + 0.75 * 180 = 235. The positions 20 and 700 lie
    // outside the slider: the drag goes on there and stops at the ends.
    const struct {
        int mouseX;
        float value;
        float indicatorLeft;
    } frames[] = {{110, 0, 100}, {200, 1, 190}, {200, 1, 190}, {20, 0, 100}, {700, 2, 280}, {245, 1.5f, 235}};
    Frame(*window, 110, 310, true);
    int held = 0;
    for (const auto& f : frames) {
        Frame(*window, f.mouseX, 310, true);
        ++held;
        EXPECT_FLOAT_EQ(s.value, f.value) << f.mouseX;
        EXPECT_FLOAT_EQ(s.indicator->screenX, f.indicatorLeft) << f.mouseX;
        EXPECT_EQ(s.indicator->screenY, s.screenY);
    }
    // The extra report comes from the pressing frame before the loop. The repeated 200 counts as
    // well, so a report does not depend on the value changing.
    EXPECT_EQ(s.changes, held + 1);
    Frame(*window, 150, 310, false);
    Frame(*window, 150, 310, false);
    EXPECT_EQ(s.changes, held + 1);
    EXPECT_FLOAT_EQ(s.value, 1.5f);
}

TEST_F(GuiSlideBarTest, WithoutIndicatorTheWholeWidthIsTheTravel) {
    CountingSlideBar& s = Slide("", 0);
    // With no indicator the share is measured from the slider's own edge: (150 - 100) / 200 =
    // 0.25.
    Frame(*window, 150, 310, true);
    EXPECT_FLOAT_EQ(s.value, 0.25f);
    EXPECT_EQ(s.indicator, nullptr);
}

TEST_F(GuiSlideBarTest, EqualBoundsNeverMoveTheIndicator) {
    CountingSlideBar& s = Slide("(valMin 0.5) (valMax 0.5)");
    const float left = s.indicator->screenX;
    Frame(*window, 250, 310, true);
    s.SetValue(3);
    EXPECT_EQ(s.value, 0.5f);
    EXPECT_EQ(s.indicator->screenX, left);
}

// A slider no wider than its indicator has no travel: the value stays a number, and so does the
// live setting an option slider writes.
TEST_F(GuiSlideBarTest, NoTravelGivesTheLowerBoundNotNaN) {
    // Indicator and slider are both 200 wide, so the travel is 0 and the mouse's share of it would
    // be 0 / 0.
    auto& s = Slide<GUISlideBarGame>("(valMin 0.25) (valMax 1)", 200, "SLIDE_BAR_GAME SOUNDS_3D");
    Frame(*window, 200, 310, true);
    EXPECT_EQ(s.value, 0.25f);
    EXPECT_EQ(sound3D.GetVolume(), 0.25f);
    EXPECT_FALSE(std::isnan(s.indicator->screenX));
}

TEST_F(GuiSlideBarTest, OptionSliderWordsAreExact) {
    const struct {
        const char* word;
        int setting;
    } cases[] = {{"GAMMA", 1},     {"BRIGHT", 2}, {"FOG", 3},     {"SOUNDS_3D", 4}, {"SOUNDS_GUI", 5},
                 {"MUSIC", 6},     {"gamma", 0},  {"", 0},        {nullptr, 0},     {"MUSIC2", 0}};
    for (const auto& c : cases) {
        std::unique_ptr<GUIObject> made = CreateSlideBarGame(c.word);
        auto* slider = dynamic_cast<GUISlideBarGame*>(made.get());
        // A missing slider and one whose setting is 0 pass alike, so the zero cases show only that
        // the word picks no option.
        EXPECT_EQ(slider ? slider->setting : 0, c.setting) << (c.word ? c.word : "null");
    }
}

TEST_F(GuiSlideBarTest, ShowingTheWindowReadsTheSettingAndOnlyDraggingWritesIt) {
    auto& s = Slide<GUISlideBarGame>("(valMin 0) (valMax 1)", 20, "SLIDE_BAR_GAME SOUNDS_3D");
    sound3D.SetVolume(0.5f);
    // Hiding first makes the second call a real change from hidden to shown, which is when the
    // slider reads the volume. The value 0.5 puts the left edge at 100 + 0.5 * 180 = 190.
    guiManager.ShowWindow(window, false, 0, true);
    guiManager.ShowWindow(window, true, 0, true);
    EXPECT_FLOAT_EQ(s.value, 0.5f);
    EXPECT_FLOAT_EQ(s.indicator->screenX, 190);

    // Above the slider's range: the indicator rests at the end, the setting is left alone.
    sound3D.SetVolume(1.5f);
    guiManager.ShowWindow(window, false, 0, true);
    guiManager.ShowWindow(window, true, 0, true);
    EXPECT_FLOAT_EQ(s.value, 1.0f);
    EXPECT_FLOAT_EQ(sound3D.GetVolume(), 1.5f);
    Frame(*window, 110, 310, true);
    EXPECT_FLOAT_EQ(sound3D.GetVolume(), 0.0f);
    Frame(*window, 110, 310, false);

    // Menu pages are shown without telling the scripts; the slider reads the setting all the same.
    sound3D.SetVolume(0.75f);
    window->OnVisibilityChanged(false);
    EXPECT_FLOAT_EQ(s.value, 0.75f);
}

TEST_F(GuiSlideBarTest, GammaAndBrightnessSlidersChangeTheirOwnChannel) {
    // The two levels differ, so a slider that touched the wrong channel would show: current[0]
    // holds gamma and current[1] brightness.
    background.SetGammaLevels(1.0f, 0.2f);
    auto& gamma = Slide<GUISlideBarGame>("(valMin 0.5) (valMax 2.5)", 20, "SLIDE_BAR_GAME GAMMA");
    // The mouse is halfway along the travel: 0.5 + 0.5 * (2.5 - 0.5) = 1.5.
    Frame(*window, 200, 310, true);
    EXPECT_FLOAT_EQ(gamma.value, 1.5f);
    EXPECT_FLOAT_EQ(background.gamma.current[0], 1.5f);
    EXPECT_FLOAT_EQ(background.gamma.current[1], 0.2f);
    Frame(*window, 200, 310, false);

    auto& bright = Slide<GUISlideBarGame>("(valMin 0) (valMax 1)", 20, "SLIDE_BAR_GAME BRIGHT");
    EXPECT_FLOAT_EQ(bright.value, 0.2f);
    Frame(*window, 290, 310, true);
    EXPECT_FLOAT_EQ(background.gamma.current[0], 1.5f);
    EXPECT_FLOAT_EQ(background.gamma.current[1], 1.0f);
}

}  // namespace
