// Tabs: one active tab shows its page, presses switch through the control, copies keep their links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/option_widgets_fixture.h"
#include "screens/widgets/gui_tab_control.h"

namespace {

// Tests the tabs through whole windows: Tabs builds one, Click presses at a point inside a tab,
// and States sums up each tab's flag, page and pictures in one letter, so a switch carried out
// only in part is noticed.
class GuiTabControlTest : public OptionWidgetsTest {
protected:
    // Two tabs at (10..110) and (120..220), bottom edge 30, each with its page label, and a tab
    // button of no control at (300..400).
    GUIWindow& Tabs(const std::string& controlKeys) {
        const std::string pictures = Picture("active", 0, 100, 20) + " " + Picture("inactive", 6, 100, 20);
        // The tabs are defined inside the control, while the pages are fields of the window that
        // name their tab as parent.
        return Shown("(field TAB_CONTROL (name tabs) " + controlKeys + "\n" +
                     " (tab (name t0) (pos 10 30) (size 100 20) " + pictures + ")\n" +
                     " (tab (name t1) (pos 120 30) (size 100 20) " + pictures + "))\n" +
                     "(field LABEL (name p0) (parent t0) (pos 10 100) (size 50 20))\n"
                     "(field LABEL (name p1) (parent t1) (pos 10 100) (size 50 20))\n"
                     "(field TAB_BUTTON (name loose) (pos 300 30) (size 100 20))");
    }
    static GUITabButton* Tab(GUIWindow& w, const char* tabName) {
        return dynamic_cast<GUITabButton*>(w.FindWidget(tabName, kGuiTabButtonKind));
    }
    static GUITabControl* Control(GUIWindow& w) {
        return dynamic_cast<GUITabControl*>(w.FindWidget("tabs", kGuiTabControlKind));
    }
    // Per tab: 'A' active (page shown, picture "active"), 'i' inactive; then the pages' parents.
    static std::string States(GUIWindow& w) {
        std::string out;
        for (const char* tabName : {"t0", "t1"}) {
            const GUITabButton* tab = Tab(w, tabName);
            const bool looksActive = tab->images.Find("active")->targetAlpha == 255 &&
                                     tab->images.Find("inactive")->targetAlpha == 0;
            const bool looksInactive = tab->images.Find("active")->targetAlpha == 0 &&
                                       tab->images.Find("inactive")->targetAlpha == 255;
            // A letter needs the flag, the page and both pictures to agree; a half-made switch
            // gives '?', which no expected string contains. Both pictures must exist, since their
            // alphas are read directly.
            out += tab->active && tab->childrenShown && looksActive       ? 'A'
                   : !tab->active && !tab->childrenShown && looksInactive ? 'i'
                                                                          : '?';
        }
        return out;
    }
};

TEST_F(GuiTabControlTest, TheActiveTabAtLoadShowsItsPageOnlyAndATabOutsideShowsNone) {
    const struct {
        const char* keys;
        const char* states;
    } cases[] = {{"", "Ai"}, {"(activeTab 1)", "iA"}, {"(activeTab 5)", "ii"}, {"(activeTab -1)", "ii"}};
    // The index is not clamped to the nearest tab: 5 and -1 lie outside the two tabs and leave
    // both inactive.
    for (const auto& c : cases) {
        GUIWindow& w = Tabs(c.keys);
        EXPECT_EQ(States(w), c.states) << c.keys;
        ASSERT_EQ(Control(w)->tabs.count, 2);
        EXPECT_EQ(w.FindWidget("p0", 0)->parent, Tab(w, "t0"));
        // The window leaves the manager before the last entry of windows is dropped, so the next
        // case starts without it.
        guiManager.RemoveWindow(&w);
        windows.pop_back();
    }
}

TEST_F(GuiTabControlTest, PressingATabSelectsItAndALooseTabNeverBecomesActive) {
    // Index 7 leaves no tab active, so the first click has to switch from none.
    GUIWindow& w = Tabs("(activeTab 7)");
    Click(w, 150, 20);
    EXPECT_EQ(States(w), "iA");
    EXPECT_EQ(Control(w)->activeTab, 1);
    Click(w, 50, 20);
    EXPECT_EQ(States(w), "Ai");

    GUITabButton* loose = Tab(w, "loose");
    Click(w, 350, 20);
    EXPECT_FALSE(loose->active);
    // SelectTab returns the tab's index in this control, or -1 for a tab the control does not
    // hold; the active tab then stays as it was.
    EXPECT_EQ(Control(w)->SelectTab(loose), -1);
    EXPECT_EQ(States(w), "Ai");
    // Code switches by index too, also to none.
    Control(w)->SetActiveTab(2);
    EXPECT_EQ(States(w), "ii");
}

// A tab shows the picture of its state and hides every other; a tab without an "inactive" picture
// shows none while another tab is chosen.
TEST_F(GuiTabControlTest, ATabShowsOnlyThePictureOfItsStateAndNoneWithoutOne) {
    GUIWindow& w = Shown("(field TAB_CONTROL (name tabs)\n"
                         " (tab (name t0) (pos 10 30) (size 100 20) " +
                         Picture("active", 0, 100, 20) + " " + Picture("back", 12, 100, 20) + ")\n" +
                         " (tab (name t1) (pos 120 30) (size 100 20) " + Picture("active", 0, 100, 20) + " " +
                         Picture("inactive", 6, 100, 20) + "))");
    GUITabButton* t0 = Tab(w, "t0");
    // Builds the text afresh at each call, because the clicks between calls change the alphas.
    // States does not suit t0, which has no "inactive" picture.
    const auto alphas = [&] {
        return std::to_string(t0->images.Find("active")->targetAlpha) + " " +
               std::to_string(t0->images.Find("back")->targetAlpha);
    };
    EXPECT_EQ(alphas(), "255 0");
    Click(w, 150, 20);
    ASSERT_FALSE(t0->active);
    EXPECT_EQ(alphas(), "0 0");
    Click(w, 50, 20);
    ASSERT_TRUE(t0->active);
    EXPECT_EQ(alphas(), "255 0");
}

TEST_F(GuiTabControlTest, ACarriedItemBlocksTheChangeOnlyWhenTheControlSaysSo) {
    for (const bool canChange : {true, false}) {
        GUIWindow& w = Tabs(canChange ? "" : "(canChangeIfMoving 0)");
        // A widget placed in dragWindow counts as carried, so no real drag is needed.
        AddRecorder(guiManager.dragWindow, "held", kGuiDynamicKind);
        ASSERT_NE(guiManager.GetDraggedWidget(), nullptr);
        EXPECT_EQ(Control(w)->AcceptsSelection(), canChange);
        Click(w, 150, 20);
        EXPECT_EQ(States(w), canChange ? "iA" : "Ai") << canChange;
        // With nothing carried, even a control with canChangeIfMoving 0 accepts the tab. Where the
        // click was allowed, t1 is already active and SelectTab still returns its index.
        guiManager.dragWindow.Clear();
        EXPECT_EQ(Control(w)->SelectTab(Tab(w, "t1")), 1);
        guiManager.RemoveWindow(&w);
        windows.pop_back();
    }
}

TEST_F(GuiTabControlTest, CaptionColoursAreClampedBytesAndZeroTakesTheFontColour) {
    GUIWindow& w = Shown("(field TAB_BUTTON (name a) (fontColor 0 0 1 1) (fontColorSelect 1 0 0 1)"
                         " (fontColorInactive 2 0.5 -1 1))\n"
                         "(field TAB_BUTTON (name b) (fontColor 0 0 1 1))");
    // The bytes run alpha, red, green, blue. For the inactive colour, 2 is cut to 1 and gives FF,
    // 0.5 * 255 = 127.5 drops to 7F, and -1 gives 00.
    EXPECT_EQ(Tab(w, "a")->fontColorSelect, 0xFFFF0000u);
    EXPECT_EQ(Tab(w, "a")->fontColorInactive, 0xFFFF7F00u);
    // Tab b names only fontColor, so both of its other colours take that one.
    EXPECT_EQ(Tab(w, "b")->fontColorSelect, 0xFF0000FFu);
    EXPECT_EQ(Tab(w, "b")->fontColorInactive, 0xFF0000FFu);
}

TEST_F(GuiTabControlTest, ACopiedWindowLinksItsTabsToItsOwnControl) {
    // Both keys differ from the defaults, so a copy that lost them would be noticed.
    GUIWindow& source = Tabs("(activeTab 1) (canChangeIfMoving 0)");
    std::unique_ptr<GUIWindow> copy = source.Clone();
    GUITabControl* control = Control(*copy);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control, Control(source));
    EXPECT_EQ(control->activeTab, 1);
    EXPECT_FALSE(control->canChangeIfMoving);
    ASSERT_EQ(control->tabs.count, 2);
    EXPECT_EQ(control->tabs[0], Tab(*copy, "t0"));
    EXPECT_EQ(Tab(*copy, "t1")->tabControl, control);
    EXPECT_EQ(control->SelectTab(Tab(*copy, "t0")), 0);
    // The source's t0 has the same name but is another object, so the copy's control refuses it.
    EXPECT_EQ(control->SelectTab(Tab(source, "t0")), -1);
}

// Tabs are widgets of the window and may outlive their control, or go before it.
TEST_F(GuiTabControlTest, AControlAndItsTabsForgetEachOtherWhenEitherGoes) {
    GUIWindow& w = Tabs("");
    GUITabControl* control = Control(w);
    GUITabButton* t0 = Tab(w, "t0");
    // RemoveWidget takes the widget out of the window without freeing it, so the test deletes it.
    // Once t0 is gone, t1 moves down to index 0.
    ASSERT_TRUE(w.RemoveWidget(t0));
    delete t0;
    ASSERT_EQ(control->tabs.count, 1);
    EXPECT_EQ(control->tabs[0], Tab(w, "t1"));

    ASSERT_TRUE(w.RemoveWidget(control));
    delete control;
    // Deleting the control clears the link in the tab that remains, so the click below finds no
    // control to switch through and t1 stays inactive.
    EXPECT_EQ(Tab(w, "t1")->tabControl, nullptr);
    Click(w, 150, 20);
    EXPECT_FALSE(Tab(w, "t1")->active);
}

}  // namespace
