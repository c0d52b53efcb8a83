// The GUI manager's registry and gui.cfg, showing and hiding (the stack, the modal chain, docked
// windows and their margins, windows that go when hidden), the input locks, and clearing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/logging/exception.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/windows/gui_window_factory.h"
#include "gui/gui_manager_fixture.h"
#include "support/fatal_text.h"
#include "world/location/location.h"

namespace {

class ShopWindow : public GUIWindow {};
class MenuWindow : public GUIWindow {};

std::unique_ptr<GUIWindow> MakeShop() { return std::make_unique<ShopWindow>(); }
std::unique_ptr<GUIWindow> MakeMenu() { return std::make_unique<MenuWindow>(); }

TEST_F(GuiManagerTest, TheConfigurationRegistersWindowsByClassAndReadsTheSettings) {
    const GuiWindowMaker previousShop = SetGuiWindowMaker("GUIShop", MakeShop);
    const GuiWindowMaker previousMenu = SetGuiWindowMaker("GUIMenu", MakeMenu);
    data.Write("data\\gui\\zed.win", "(screenSize 400 300) (size 40 30)");
    data.Write("data\\gui\\v1.2\\stall.guishop", "(screenSize 800 600)");
    data.Write("data\\gui\\v1.guishop\\plain", "(screenSize 800 600) (name Alpha)");
    data.Write("data\\gui\\box.msg", "(screenSize 800 600)");
    data.Write("data\\gui\\first.menu", "(screenSize 800 600) (name first)");
    data.Write("data\\gui\\second.menu", "(screenSize 800 600) (name second)");
    data.Write("data\\gui\\info.win", "(screenSize 800 600)");
    data.Write("data\\gui\\gui.cfg",
               "(list data\\gui\\zed.win data\\gui\\v1.2\\stall.guishop data\\gui\\v1.guishop\\plain)\n"
               "(tmp data\\gui\\box.msg)\n"
               "(menu data\\gui\\first.menu) (menu data\\gui\\second.menu)\n"
               "(info data\\gui\\info.win) (textMsg data\\gui\\none.win) (unknown 1 2 3)\n"
               "(csMarginsSize 64) (csMarginsSpeed 2.5) (colorsUnderDyn 11223344 [1 0 0 0.5] [0 0 1] ff040506 7)\n");
    EXPECT_TRUE(guiManager.Init("data\\gui\\gui.cfg"));
    SetGuiWindowMaker("GUIShop", previousShop);
    SetGuiWindowMaker("GUIMenu", previousMenu);

    // Sorted by name whatever the file's order; the class comes from the file name's extension
    // only, so a dotted folder names none.
    ASSERT_EQ(guiManager.windows.count, 3);
    EXPECT_EQ(guiManager.windows[0]->name, "Alpha");
    EXPECT_EQ(guiManager.windows[1]->name, "stall");
    EXPECT_EQ(guiManager.windows[2]->name, "zed");
    EXPECT_STREQ(GuiWindowClassName(*guiManager.windows[0]), "GUIWindow");
    EXPECT_NE(dynamic_cast<ShopWindow*>(guiManager.windows[1]), nullptr);
    EXPECT_EQ(guiManager.windows[2]->scaledWidth, 80);  // scaled to the 800 x 600 screen when added
    EXPECT_EQ(guiManager.FindWindow("ZED", false), guiManager.windows[2]);
    EXPECT_EQ(guiManager.findCache, guiManager.windows[2]);
    EXPECT_EQ(guiManager.FindWindow("box", false), nullptr);
    ASSERT_NE(guiManager.FindWindow("box", true), nullptr);

    // The second menu replaced the first; the info window's class is not made yet.
    ASSERT_NE(dynamic_cast<MenuWindow*>(guiManager.menuWindow), nullptr);
    EXPECT_EQ(guiManager.menuWindow->name, "second");
    EXPECT_EQ(guiManager.infoWindow, nullptr);
    EXPECT_EQ(guiManager.csMarginsSize, 64.0f);
    EXPECT_EQ(guiManager.csMarginsSpeed, 2.5f);
    const uint32_t colours[5] = {0x11223344u, 0x7FFF0000u, 0xFF0000FFu, 0xFF040506u, 0x7u};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(guiManager.colorsUnderDyn[i], colours[i]) << i;

    // Clones are registered under their own name; a template that is not there gives none.
    GUIWindow* clone = guiManager.CloneWindow("BOX", "question", nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(guiManager.FindWindow("question", false), clone);
    EXPECT_EQ(clone->manager, &guiManager);
    EXPECT_EQ(guiManager.CloneWindow("none", nullptr, nullptr), nullptr);
}

TEST_F(GuiManagerTest, AConfigurationThatCannotBeReadChangesNothingOrNamesItsFile) {
    EXPECT_FALSE(guiManager.LoadConfig(nullptr));
    EXPECT_FALSE(guiManager.LoadConfig("data\\gui\\missing.cfg"));
    EXPECT_EQ(guiManager.windows.count, 0);

    data.Write("data\\gui\\bad.cfg", "(csMarginsSize 10)\n(csMarginsSpeed)\n");
    try {
        guiManager.LoadConfig("data\\gui\\bad.cfg");
        ADD_FAILURE() << "a missing value must be the reader's error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.text).find("bad.cfg"), std::string::npos) << e.text;
    }
    EXPECT_EQ(guiManager.csMarginsSize, 10.0f);
}

// Every top-level list names a setting: a word between them is passed by, and the lists after it
// are read, a damaged one with the file and its line named.
TEST_F(GuiManagerTest, AStrayWordInTheConfigurationCutsNoListOff) {
    data.Write("data\\gui\\zed.win", "(screenSize 800 600)");
    data.Write("data\\gui\\box.msg", "(screenSize 800 600)");
    data.Write("data\\gui\\gui.cfg",
               "(csMarginsSize 64) stray\n(list data\\gui\\zed.win) 12 (tmp data\\gui\\box.msg)\n(csMarginsSpeed 2.5)\n");
    EXPECT_TRUE(guiManager.LoadConfig("data\\gui\\gui.cfg"));
    EXPECT_EQ(guiManager.csMarginsSize, 64.0f);
    EXPECT_NE(guiManager.FindWindow("zed", false), nullptr);
    EXPECT_NE(guiManager.FindWindow("box", true), nullptr);
    EXPECT_EQ(guiManager.csMarginsSpeed, 2.5f);

    data.Write("data\\gui\\bad.cfg", "stray\n(csMarginsSize)\n");
    const std::string text = FatalText([&] { guiManager.LoadConfig("data\\gui\\bad.cfg"); });
    EXPECT_NE(text.find("data\\gui\\bad.cfg"), std::string::npos) << text;
    EXPECT_NE(text.find("Linia: 2"), std::string::npos) << text;
}

TEST_F(GuiManagerTest, TheStackOrdersByRenderLevelAndEqualLevelsLandBelowTheOneMet) {
    GUIWindow& a = Make("a", "(renderLevel 1)");
    GUIWindow& b = Make("b", "(renderLevel 1)");
    GUIWindow& c = Make("c", "(renderLevel 0)");
    GUIWindow& d = Make("d", "(renderLevel 2)");
    GUIWindow& e = Make("e", "(renderLevel 1)");
    for (GUIWindow* w : {&a, &b, &c, &d, &e}) ASSERT_TRUE(Show(*w));
    EXPECT_EQ(Stack(), "c e b a d");
    EXPECT_FALSE(Show(a));  // unchanged visibility
    EXPECT_FALSE(guiManager.ShowWindow(nullptr, true, 0, true));
    EXPECT_FALSE(guiManager.ShowWindowByName("nobody", true, 0, true));

    // Moved to its new level, above the others of it.
    e.renderLevel = 3;
    guiManager.ReorderWindow(&e);
    EXPECT_EQ(Stack(), "c b a d e");
    ASSERT_TRUE(guiManager.ShowWindowByName("B", false, 0, true));
    EXPECT_EQ(Stack(), "c a d e");
    EXPECT_FALSE(guiManager.mouseFree);
    EXPECT_FALSE(guiManager.keysFree);
}

TEST_F(GuiManagerTest, ModalWindowsChainNewestFirst) {
    GUIWindow& plain = Make("plain");
    GUIWindow& first = Make("first", "(renderLevel 1)");
    GUIWindow& second = Make("second", "(renderLevel 1)");
    GUIWindow& third = Make("third", "(renderLevel 1)");
    ASSERT_TRUE(Show(plain));
    for (GUIWindow* w : {&first, &second, &third}) ASSERT_TRUE(Show(*w, 1));
    EXPECT_EQ(guiManager.modalHead, &third);

    // Only the head gets input; the other modal windows are not drawn, the plain one is.
    EXPECT_EQ(Pass(kInX, kInY), "third:11");
    EXPECT_EQ(Drawn(), "plain third");

    // Out of the middle: the neighbours join up.
    ASSERT_TRUE(Hide(second));
    EXPECT_EQ(third.modalNext, &first);
    EXPECT_EQ(first.modalPrevious, &third);
    EXPECT_EQ(second.modalNext, nullptr);
    ASSERT_TRUE(Hide(third));
    EXPECT_EQ(guiManager.modalHead, &first);
    EXPECT_EQ(first.modalPrevious, nullptr);
    EXPECT_EQ(Pass(kInX, kInY), "first:11");
    ASSERT_TRUE(Hide(first));
    EXPECT_EQ(guiManager.modalHead, nullptr);
    EXPECT_EQ(Pass(kInX, kInY), "plain:11");
}

// The result is cleared when the window is shown, after its onChangeVis has run: the callback of the
// showing still hears the last ok or cancel, the next hide no longer does.
TEST_F(GuiManagerTest, AModalWindowShownAgainHearsItsLastOutcomeOnceAsItShows) {
    GUIWindow& box = Make("box");
    ASSERT_TRUE(Show(box, 1));
    box.modalResult = 1;
    Pass(kInX, kInY);  // hides itself with its result
    EXPECT_FALSE(box.visible);
    EXPECT_EQ(Global("vis"), "box nil ok");
    ASSERT_TRUE(Show(box, 1));
    EXPECT_EQ(Global("vis"), "box 1 ok");
    EXPECT_EQ(box.modalResult, 0);
    ASSERT_TRUE(Hide(box));
    EXPECT_EQ(Global("vis"), "box nil nil");
}

TEST_F(GuiManagerTest, DockedWindowsTakeTheirEdgeAndGiveItUpUnderTheCutSceneBars) {
    Location location;
    gameSession.currentLocation = &location;
    // Reference 400 x 300 on 800 x 600: every margin counts twice.
    GUIWindow& pinned = Make("pinned", "(screenSize 400 300) (margin L 25) (alwaysVisible 1)");
    GUIWindow& bag = Make("bag", "(screenSize 400 300) (margin L 50) (renderLevel 1)");
    GUIWindow& map = Make("map", "(screenSize 400 300) (margin L 75) (renderLevel 1)");
    GUIWindow& bar = Make("bar", "(screenSize 400 300) (margin T 20)");
    ASSERT_TRUE(Show(pinned));
    EXPECT_EQ(background.leftMargin, 50);
    ASSERT_TRUE(Show(bag));
    ASSERT_TRUE(Show(bar));
    EXPECT_TRUE(pinned.visible);
    EXPECT_EQ(background.leftMargin, 100);
    EXPECT_EQ(background.topMargin, 40);

    // Another left window hides the first (not the pinned one) before its own margin applies.
    location.viewChanged = 0;
    ASSERT_TRUE(Show(map));
    EXPECT_FALSE(bag.visible);
    EXPECT_TRUE(pinned.visible);
    EXPECT_EQ(location.viewChanged, 1);
    EXPECT_EQ(background.leftMargin, 150);

    // Under the bars no margin changes; when they go, the docked visible windows set them again.
    guiManager.SetCutSceneBars(0.5f);
    EXPECT_EQ(background.leftMargin, 0);
    EXPECT_EQ(background.topMargin, 0);
    ASSERT_TRUE(Hide(map));
    ASSERT_TRUE(Show(bag));
    EXPECT_EQ(background.leftMargin, 0);
    guiManager.SetCutSceneBars(0.0f);
    EXPECT_EQ(background.leftMargin, 100);
    EXPECT_EQ(background.topMargin, 40);

    // Hiding at an exact edge: only the top window goes.
    EXPECT_EQ(guiManager.HideWindowsAtEdge(GUIWindow::kTopEdge, true), 1);
    EXPECT_EQ(guiManager.HideWindowsAtEdge(0, false), 0);
    EXPECT_EQ(Stack(), "pinned bag");
    EXPECT_EQ(background.topMargin, 0);
}

TEST_F(GuiManagerTest, AHiddenBoxLeavesTheRegistryAndIsDeletedInTheNextInputPass) {
    bool gone = false;
    Watched* box = MakeWatched("box", &gone);
    box->destroyFlags = 1;
    box->renderLevel = 1;
    GUIWindow& below = Make("below");
    ASSERT_TRUE(Show(below));
    ASSERT_TRUE(Show(*box, 1));

    // The box hides itself on its result during the pass (a hide takes the mouse and the keys for
    // the rest of the pass), the window below then has its turn, and the box goes at the end of it.
    box->modalResult = 2;
    EXPECT_EQ(Pass(kInX, kInY), "box:11 box:told1 below:00");
    EXPECT_TRUE(gone);
    EXPECT_EQ(guiManager.FindWindow("box", false), nullptr);
    EXPECT_EQ(guiManager.modalHead, nullptr);
    EXPECT_EQ(Pass(kInX, kInY), "below:11");
}

TEST_F(GuiManagerTest, AWindowThatGoesLeavesNothingOfItInTheManager) {
    GUIWindow& plain = Make("plain");
    GUIWindow& modal = Make("modal");
    ASSERT_TRUE(Show(plain));
    ASSERT_TRUE(Show(modal, 1));
    EXPECT_EQ(guiManager.FindWindow("modal", false), &modal);
    guiManager.capturedWidget = modal.FindWidget("modal", 0);
    guiManager.hoveredWidgets.Append(guiManager.capturedWidget);
    guiManager.infoWindow = &modal;
    delete &modal;
    EXPECT_EQ(Stack(), "plain");
    EXPECT_EQ(guiManager.modalHead, nullptr);
    EXPECT_EQ(guiManager.findCache, nullptr);
    EXPECT_EQ(guiManager.capturedWidget, nullptr);
    EXPECT_EQ(guiManager.hoveredWidgets.count, 0);
    EXPECT_EQ(guiManager.infoWindow, nullptr);
    EXPECT_EQ(guiManager.FindWindow("modal", false), nullptr);
    EXPECT_EQ(Pass(kInX, kInY), "plain:11");

    // Clear leaves no reference either, and the passes after it find nothing to walk.
    guiManager.capturedWidget = plain.FindWidget("plain", 0);
    guiManager.activeMenu = guiManager.infoWindow = &plain;
    guiManager.savedVisibleStack.Append(&plain);
    guiManager.Clear();
    EXPECT_EQ(guiManager.windows.count, 0);
    EXPECT_EQ(guiManager.visibleStack.count, 0);
    EXPECT_EQ(guiManager.savedVisibleStack.count, 0);
    EXPECT_EQ(guiManager.capturedWidget, nullptr);
    EXPECT_EQ(guiManager.activeMenu, nullptr);
    EXPECT_EQ(guiManager.infoWindow, nullptr);
    EXPECT_EQ(Pass(kInX, kInY), "");
    EXPECT_EQ(Drawn(), "");
}

int closeRuns = 0;

TEST_F(GuiManagerTest, HideAllResetsTheVisibleWindowsWithoutCallingAnything) {
    GUIWindow& docked = Make("docked", "(margin L 100)");
    GUIWindow& box = Make("box");
    box.destroyFlags = 1;
    ASSERT_TRUE(Show(docked));
    int deleted = 0;
    closeRuns = 0;
    const GUICloseFunction count = [](void*) { ++closeRuns; };
    ASSERT_TRUE(guiManager.ShowWindow(&box, true, 1, true, count, OwnedCloseObject(new CloseToken(&deleted))));
    RunScript("vis = 'untouched'");
    guiManager.cursorMode = 4;
    EXPECT_EQ(background.leftMargin, 100);

    guiManager.HideAll();
    EXPECT_EQ(Global("vis"), "untouched");
    EXPECT_EQ(closeRuns, 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(docked.visible);
    EXPECT_FALSE(box.visible);
    EXPECT_EQ(Stack(), "");
    EXPECT_EQ(guiManager.modalHead, nullptr);
    EXPECT_EQ(guiManager.cursorMode, 0);
    EXPECT_EQ(background.leftMargin, 0);
    EXPECT_EQ(guiManager.FindWindow("box", false), nullptr);
    ASSERT_EQ(guiManager.deferredDeletes.count, 1);
    EXPECT_EQ(guiManager.deferredDeletes[0], &box);
}

TEST_F(GuiManagerTest, TheKeyboardGoesToAnEditFieldOrAModalWindow) {
    GUIWindow& low = Make("low");
    GUIWindow& form = Make("form", "(renderLevel 1)");
    GUIWindow& high = Make("high", "(renderLevel 2)");
    form.defaultWidget = AddRecorder(form, "field", kGuiEditKind);
    ASSERT_TRUE(Show(low));
    ASSERT_TRUE(Show(high));
    EXPECT_FALSE(guiManager.keyboardCaptured);
    high.keyboardLocked3D = true;  // a widget's mark from its input step
    guiManager.UpdateInputLocks();
    EXPECT_TRUE(guiManager.keyboardLocked3D);
    high.keyboardLocked3D = false;

    // A focused edit field takes the keyboard for every visited window, above it and below.
    ASSERT_TRUE(Show(form));
    EXPECT_TRUE(guiManager.keyboardCaptured);
    EXPECT_TRUE(guiManager.keyboardLocked3D);
    for (const GUIWindow* w : {&low, &form, &high}) EXPECT_TRUE(w->keyboardCaptured) << w->name;
    ASSERT_TRUE(Hide(form));

    // A modal window holds the keyboard for the 3D view, yet its own buttons keep their keys; the
    // windows below are not visited.
    GUIWindow& box = Make("box", "(renderLevel 3)");
    low.keyboardCaptured = true;
    ASSERT_TRUE(Show(box, 1));
    EXPECT_TRUE(guiManager.keyboardCaptured);
    EXPECT_FALSE(box.keyboardCaptured);
    EXPECT_TRUE(low.keyboardCaptured);  // not visited: kept

    // The queries other subsystems ask of the visible windows.
    box.lockUpdate = true;
    high.csLock = low.csLock = true;
    EXPECT_TRUE(guiManager.IsAnyWindowBlocking());
    EXPECT_FALSE(guiManager.IsAiLocked());
    EXPECT_EQ(guiManager.FindTopLockWindow(), &high);
    ASSERT_TRUE(Hide(box));
    EXPECT_FALSE(guiManager.IsAnyWindowBlocking());
}

}  // namespace
