// The drop-down button: its list under the button in the window's overlay, choosing and closing,
// and the option selectors' choices and live settings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/display_mode.h"
#include "app/shell/shell_state.h"
#include "app/textures/texture_manager.h"
#include "foundation/text/localisation.h"
#include "screens/option_widgets_fixture.h"
#include "screens/hud/gui_button_drop_down_game.h"
#include "screens/widgets/gui_button_drop_down.h"
#include "screens/windows/display_mode_screen.h"

namespace {

// Texture columns of the pictures: the rows' and the widget drawn after the button.
constexpr int kRowColumn = 12;
constexpr int kBehindColumn = 18;

// Builds the choices as a window field, so Items(3) gives "(items c0 c1 c2)" and the caption of
// row n is "c" followed by n.
std::string Items(int count) {
    std::string text = "(items";
    for (int i = 0; i < count; ++i) text += " c" + std::to_string(i);
    return text + ")";
}

class GuiButtonDropDownTest : public OptionWidgetsTest {
protected:
    void SetUp() override {
        OptionWidgetsTest::SetUp();
        // Index -1 stands for windowed mode, and a maximum of 0 leaves no anisotropy degree to
        // offer. Tests that need a device with more set these before they load a window.
        d.modeIndex = -1;
        d.maxAnisotropy = 0;
    }
    void TearDown() override {
        // These settings are globals that the selectors read and write, so values left by one test
        // would change the starting selection in the next.
        noHardwareTnL = false;
        textureManager.mipSkip = 0;
        waterReflection = true;
        mouseWheelSetting = screenEdgesSetting = 0;
        gameDifficulty = 2;
        anisotropyLevel = 0;
        OptionWidgetsTest::TearDown();
    }

    // The list's rows are 200 x 20 and its arrows 200 x 10. The button spans x 100..300 and y
    // 80..100; the widget "zz" lies where the list opens.
    static std::string ListKeys() {
        // buttonTmp is the template for the rows, and without it the list cannot be prepared. The
        // arrows have no picture, so the rows alone carry the column that the drawing test looks
        // for.
        return "(list (name ddl) (buttonTmp (size 200 20) " + Picture("face", kRowColumn, 200, 20) +
               ") (arrowUp (size 200 10)) (arrowDown (size 200 10)))";
    }
    // Loads a new window holding the button and points window at it, so IsOpen and the clicks act
    // on the latest button. Button must be the class that kind creates, or the cast finds nothing.
    template <class Button = GUIButtonDropDown>
    Button& DropDown(const std::string& keys, const char* kind = "BUTTON_DROP_DOWN", const std::string& windowKeys = "") {
        // The position gives the bottom edge: 100 with a height of 20 spans y 80..100. The label
        // zz comes after the button, so it is normally drawn over it, and it spans y 100..300,
        // where the list opens.
        GUIWindow& w = Shown(windowKeys + "(field " + kind + " (name dd) (pos 100 100) (size 200 20) " + keys + ")\n" +
                             "(field LABEL (name zz) (pos 100 300) (size 200 200) " +
                             Picture("face", kBehindColumn, 200, 200) + ")");
        window = &w;
        auto* button = dynamic_cast<Button*>(w.FindWidget("dd", kGuiButtonDropDownKind));
        EXPECT_NE(button, nullptr);
        return *button;
    }
    // The list is in the window's overlay only while it is open, and these tests put nothing else
    // there.
    bool IsOpen() const { return window->overlayWidgets.count == 1; }

    GUIWindow* window = nullptr;
};

TEST_F(GuiButtonDropDownTest, TheListHangsUnderTheButtonWithArrowsOnlyWhenTheChoicesOverflow) {
    // Eight rows of 20 are the most shown at once. Exactly 8 choices still fit without arrows at
    // 160; 12 choices show 8 rows and two arrows of 10, giving 160 + 20 = 180.
    const struct {
        int items;
        int shown;
        bool arrows;
        float height;  // rows, plus the arrows
    } cases[] = {{3, 3, false, 60}, {8, 8, false, 160}, {12, 8, true, 180}};
    for (const auto& c : cases) {
        GUIButtonDropDown& dd = DropDown(Items(c.items) + " " + ListKeys());
        EXPECT_FALSE(IsOpen());
        Click(*window, 150, 90);
        ASSERT_TRUE(IsOpen()) << c.items;
        GUIDropDownList& list = *dd.list;
        EXPECT_EQ(list.state, GUIDropDownList::kOpen);
        EXPECT_EQ(list.Count(), c.items);
        EXPECT_EQ(list.visibleCount, c.shown) << c.items;
        EXPECT_EQ(list.arrowsActive, c.arrows);
        EXPECT_EQ(list.headWidget, c.arrows ? static_cast<GUIObject*>(list.arrowUp.get()) : nullptr);
        EXPECT_EQ(list.height, c.height);
        // Its top row lies on the button's bottom row.
        EXPECT_EQ(list.screenY - list.screenHeight, dd.screenY - 1);
        EXPECT_EQ(list.screenWidth, dd.screenWidth);
        // An open list is not marked visible; whether it is open is told by its state and its
        // place in the overlay.
        EXPECT_FALSE(list.visible);
    }
}

TEST_F(GuiButtonDropDownTest, WithoutListOrRowTemplateTheButtonNeverOpensButItsCaptionFollows) {
    // The first round has no list at all, the second a list without the row template; both must
    // refuse to open.
    for (const std::string& listKeys : {std::string(), std::string("(list (name ddl))")}) {
        GUIButtonDropDown& dd = DropDown(Items(3) + " " + listKeys);
        // The second press shows that a failed attempt leaves nothing behind that would let the
        // next one open the list.
        for (int press = 0; press < 2; ++press) Click(*window, 150, 90);
        EXPECT_FALSE(IsOpen());
        EXPECT_FALSE(dd.PreparePopup());
        if (dd.list) {
            EXPECT_EQ(dd.list->state, GUIDropDownList::kNeverPrepared);
        }
        dd.Select(2);
        EXPECT_EQ(dd.text.ShownText(), "c2");
    }
}

TEST_F(GuiButtonDropDownTest, AnIndexPastTheChoicesSelectsNoneAndKeepsTheCaption) {
    localStrings.Set("test.dd.a", "Alpha");
    localStrings.Set("test.dd.b", "Beta");
    // The key test.dd.none has no string, so it is dropped and the later choices move up: Beta
    // gets index 1, not 2.
    GUIButtonDropDown& dd = DropDown("(localItems test.dd.a test.dd.none test.dd.b)");
    EXPECT_EQ(dd.items, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(dd.text.ShownText(), "Alpha");
    dd.Select(1);
    // With two choices the valid indices are 0 and 1, so 2 clears the selection while the caption
    // stays at Beta.
    dd.Select(2);
    EXPECT_EQ(dd.selected, -1);
    EXPECT_EQ(dd.text.ShownText(), "Beta");
}

TEST_F(GuiButtonDropDownTest, ChoosingARowSetsTheCaptionAndPressesElsewhereOrEscapeClose) {
    GUIButtonDropDown& dd = DropDown(Items(3) + " " + ListKeys());
    Click(*window, 150, 90);
    ASSERT_TRUE(IsOpen());
    // Rows: y 99..119, 119..139, 139..159.
    Click(*window, 150, 150);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(dd.selected, 2);
    EXPECT_EQ(dd.text.ShownText(), "c2");
    EXPECT_EQ(dd.list->state, GUIDropDownList::kClosed);

    Click(*window, 150, 90);
    ASSERT_TRUE(IsOpen());
    // A reopened list takes over the button's current selection.
    EXPECT_EQ(dd.list->selected, 2);
    Click(*window, 150, 90);  // the button again
    EXPECT_FALSE(IsOpen());

    Click(*window, 150, 90);
    Click(*window, 600, 500, GUIButton::kRightButton);  // outside both
    EXPECT_FALSE(IsOpen());

    Click(*window, 150, 90);
    // Strike moves the mouse to the far corner with no button held, so the key alone closes the
    // list.
    Strike(*window, KeyEscape);
    EXPECT_FALSE(IsOpen());
    // None of the three ways of closing without a choice changes the selection.
    EXPECT_EQ(dd.selected, 2);
}

// The open list is drawn last, over the widget behind it.
TEST_F(GuiButtonDropDownTest, TheOpenListIsDrawnAfterEveryOtherWidget) {
    DropDown(Items(3) + " " + ListKeys());
    // Renders one frame on an emptied trace and returns the number of draws and the texture column
    // of the last one. The texture is 64 pixels wide, so u * 64 gives the column back, and
    // rounding absorbs float error; -1 means that nothing was drawn.
    const auto drawnColumns = [this] {
        nd.backend->trace.clear();
        window->Render();
        const std::vector<SharedVertex> last = Last();
        return std::make_pair(Draws().size(), last.empty() ? -1 : static_cast<int>(std::lround(last[0].u * 64)));
    };
    const auto [closedDraws, closedLast] = drawnColumns();
    EXPECT_EQ(closedLast, kBehindColumn);
    Click(*window, 150, 90);
    ASSERT_TRUE(IsOpen());
    const auto [openDraws, openLast] = drawnColumns();
    // One draw is added for each of the three rows; the arrows are inactive with so few choices.
    EXPECT_EQ(openDraws, closedDraws + 3);
    EXPECT_EQ(openLast, kRowColumn);
}

// Adds a display mode screen to the window, because some selectors leave their choice there as a
// pending value instead of changing the live setting.
class GuiOptionSelectorTest : public GuiButtonDropDownTest {
protected:
    GUIButtonDropDownGame& Selector(const char* word, const std::string& keys) {
        // The word after the kind picks the setting. The action dm in the selector's keys names
        // the screen declared in the window's keys, which is how the choice reaches it. Empty keys
        // leave the selector to fill in its own choices.
        auto& selector = DropDown<GUIButtonDropDownGame>(keys + " (action dm) " + ListKeys(),
                                                         (std::string("BUTTON_DROP_DOWN_GAME ") + word).c_str(),
                                                         "(action DISPLAY_MODE dm)\n");
        screen = dynamic_cast<DisplayModeScreen*>(window->screens->Find("dm", 1));
        EXPECT_NE(screen, nullptr);
        return selector;
    }
    // Opens the list and clicks its row.
    void Choose(int row) {
        Click(*window, 150, 90);
        ASSERT_TRUE(IsOpen());
        // Row 0 spans y 99..119, so 109 is its middle and each further row lies 20 lower; row 2 is
        // clicked at 149. This holds only for lists without arrows.
        Click(*window, 150, 109 + 20 * row);
        EXPECT_FALSE(IsOpen());
    }

    DisplayModeScreen* screen = nullptr;
};

TEST_F(GuiOptionSelectorTest, EachSettingSelectsItsLiveValueAndTakesTheChoice) {
    // Rows need not equal the stored values. T&L is inverted: noHardwareTnL selects row 1, and row
    // 0 asks for hardware. TXR_QUALITY counts down, so a mipSkip of 2 is row 0. Row 4 of
    // DIFFICULTY stores 3. ANTYALIASING and SHADOWS change only the caption here: the pending
    // values stay at -1, and two of them add up to -2.
    const struct {
        const char* word;
        int items;
        std::function<void()> setLive;
        int selected;
        int chosen;
        std::function<int(const DisplayModeScreen&)> result;
        int expected;
    } cases[] = {
        {"T&L", 2, [] { noHardwareTnL = true; }, 1, 0, [](auto& s) { return s.pendingHardwareTL; }, 1},
        {"T&L", 2, [] { noHardwareTnL = false; }, 0, 1, [](auto& s) { return s.pendingHardwareTL; }, 0},
        {"TXR_QUALITY", 3, [] { textureManager.mipSkip = 2; }, 0, 1, [](auto& s) { return s.pendingMipSkip; }, 1},
        {"WATER", 2, [] { waterReflection = true; }, 1, 0, [](auto&) { return int{waterReflection}; }, 0},
        {"MOUSE_WHEEL", 3, [] { mouseWheelSetting = 2; }, 2, 1, [](auto&) { return int{mouseWheelSetting}; }, 1},
        {"SCREEN_EDGES", 2, [] { screenEdgesSetting = 1; }, 1, 0, [](auto&) { return int{screenEdgesSetting}; }, 0},
        {"DIFFICULTY", 5, [] { gameDifficulty = 1; }, 1, 4, [](auto&) { return int{gameDifficulty}; }, 3},
        {"ANTYALIASING", 2, [] {}, 0, 1, [](auto& s) { return s.pendingMode + s.pendingMipSkip; }, -2},
        {"SHADOWS", 3, [] {}, 0, 2, [](auto& s) { return s.pendingHardwareTL; }, -1},
    };
    for (const auto& c : cases) {
        // The live value must be set before the window is loaded, since the selector takes its
        // starting row from it then.
        c.setLive();
        GUIButtonDropDownGame& selector = Selector(c.word, Items(c.items));
        EXPECT_EQ(selector.selected, c.selected) << c.word;
        Choose(c.chosen);
        EXPECT_EQ(selector.text.ShownText(), "c" + std::to_string(c.chosen)) << c.word;
        EXPECT_EQ(c.result(*screen), c.expected) << c.word;
    }
}

TEST_F(GuiOptionSelectorTest, AnisotropyOffersTheDegreesOfTheDevice) {
    const struct {
        uint32_t maximum;
        std::vector<std::string> choices;
        bool enabled;
    } cases[] = {{0, {"OFF"}, false},
                 {1, {"OFF"}, false},
                 {2, {"OFF", "x2"}, true},
                 {16, {"OFF", "x2", "x4", "x8", "x16"}, true}};
    for (const auto& c : cases) {
        d.maxAnisotropy = c.maximum;
        anisotropyLevel = 2;
        GUIButtonDropDownGame& selector = Selector("TXR_ANISOTROPY", "");
        EXPECT_EQ(selector.items, c.choices) << c.maximum;
        EXPECT_EQ(selector.enabled, c.enabled) << c.maximum;
        // A live degree the device does not offer selects none.
        EXPECT_EQ(selector.selected, c.maximum >= 2 ? 1 : -1);
    }
    // window still holds the last case, a maximum of 16, so row 3 is x8 and stores the degree 8,
    // not the row number.
    GUIButtonDropDownGame& selector = *dynamic_cast<GUIButtonDropDownGame*>(window->FindWidget("dd", 0));
    Choose(3);
    EXPECT_EQ(anisotropyLevel, 8);
    Choose(0);
    EXPECT_EQ(anisotropyLevel, 0);
    EXPECT_EQ(selector.text.ShownText(), "OFF");
}

TEST_F(GuiOptionSelectorTest, VideoModesAreListedFullScreenAndTheWindowSizeShownWindowed) {
    // SetUp left modeIndex at -1, so the selector is disabled and shows the current size and depth
    // instead of a list.
    GUIButtonDropDownGame& windowed = Selector("VIDEO_MODE", "");
    EXPECT_FALSE(windowed.enabled);
    EXPECT_TRUE(windowed.items.empty());
    EXPECT_EQ(windowed.text.ShownText(), std::to_string(d.width) + " x " + std::to_string(d.height) + " x " +
                                             std::to_string(d.bitsPerPixel));

    std::vector<DisplayModeEntry> modes;
    // These limits must give the same modes in the same order as the selector's own list, because
    // the rows are compared by position.
    ListDisplayModes(&modes, nullptr, 800, 600, 1600, 1200, 16, 32);
    // Two modes are needed: entry 1 is the live one and entry 0 is then chosen.
    ASSERT_GE(modes.size(), 2u);
    d.modeIndex = modes[1].index;
    GUIButtonDropDownGame& full = Selector("VIDEO_MODE", "");
    EXPECT_TRUE(full.enabled);
    ASSERT_EQ(full.items.size(), modes.size());
    EXPECT_EQ(full.items[0], std::to_string(modes[0].width) + " x " + std::to_string(modes[0].height) + " x " +
                                 std::to_string(modes[0].bits));
    EXPECT_EQ(full.selected, 1);
    Choose(0);
    // The pending value is the mode's own index, which can differ from its row in the filtered
    // list.
    EXPECT_EQ(screen->pendingMode, modes[0].index);
    EXPECT_EQ(full.text.ShownText(), full.items[0]);
}

TEST(OptionSelectorWords, AreExact) {
    // The order matters: each word's position, counted from 1, is the setting code that its
    // selector must carry.
    const char* const words[] = {"VIDEO_MODE", "T&L",   "TXR_QUALITY", "TXR_ANISOTROPY", "ANTYALIASING",
                                 "SHADOWS",    "WATER", "MOUSE_WHEEL", "SCREEN_EDGES",   "DIFFICULTY"};
    for (int code = 1; code <= 10; ++code) {
        std::unique_ptr<GUIObject> made = CreateButtonDropDownGame(words[code - 1]);
        auto* selector = dynamic_cast<GUIButtonDropDownGame*>(made.get());
        ASSERT_NE(selector, nullptr) << words[code - 1];
        EXPECT_EQ(selector->setting, code);
    }
    // Wrong case, an empty word, a mere beginning of a word and null all create nothing. The cast
    // gives the null the same type as the literals, without which the list's element type could
    // not be deduced.
    for (const char* word : {"water", "", "VIDEO", static_cast<const char*>(nullptr)})
        EXPECT_EQ(CreateButtonDropDownGame(word), nullptr);
}

}  // namespace
