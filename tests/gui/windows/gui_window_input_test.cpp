// The window on the screen: input, closing, drawing order, visibility changes and the item hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characters/objects/dynamic_object.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/places/gui_place.h"
#include "gui/gui_window_fixture.h"
#include "items/item.h"
#include "screens/widgets/gui_dynamic.h"
#include "support/stub_game_object.h"
#include "world/location/location.h"

namespace {

// Reference 400 x 300 on 800 x 600: the window covers x 200 .. 400 and y 399 .. 499 on the screen.
const char* const kBox = "(screenSize 400 300) (screenPos 100 50) (size 100 50) (onChangeVis OnVis) ";
// Both points are chosen against that rectangle: 300, 450 lies in its middle, 600, 100 to the
// right of it and above.
constexpr int32_t kInX = 300, kInY = 450;
constexpr int32_t kOutX = 600, kOutY = 100;

// A hero whose death a test can switch on and off; a window reaches it through the current
// location.
class TestHero : public StubObject<DynamicObject> {
public:
    bool IsDead() override { return dead; }
    bool dead = false;
};

// Writes the flags it is given into the memo, so a test can read there what the window passed on.
class TestItem : public StubObject<Item> {
public:
    void DescribeAllProperties(GUIMemo* memo, uint32_t flags) override {
        memo->AddText(("flags " + std::to_string(flags)).c_str(), 0, false, false, nullptr, 0);
    }
};

TEST_F(GuiWindowTest, TheMouseIsConsumedOverThePolygonAndTheCursorShows) {
    GUIWindow& w = LoadWindow(std::string(kBox) + "(cursor hand)");
    // The widget covers the whole screen, so a 0 in the trail means that the window withheld the
    // input, not that the pointer missed the widget.
    Cover(AddRecorder(w, "n"), 0, 0, 800, 600);
    const struct {
        int32_t mx, my;
        bool mouse, keys;
        bool consumed;
        // The first digit stands for the mouse and the second for the keyboard: "n:01" is a widget
        // that was given the keyboard alone.
        const char* heard;
    } cases[] = {
        {kInX, kInY, true, true, true, "n:11"},
        {kOutX, kOutY, true, true, false, "n:01"},  // outside: the widgets lose the mouse
        {kInX, kInY, false, true, false, "n:01"},
        {kInX, kInY, true, false, true, "n:10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        Trail().clear();
        guiManager.cursor.clear();
        w.keyboardLocked3D = true;
        MouseAt(c.mx, c.my);
        // The return value speaks of the mouse only. With the pointer outside, the widget still
        // gets the keyboard, yet the call returns false.
        EXPECT_EQ(w.HandleInput(c.mouse, c.keys), c.consumed);
        EXPECT_EQ(w.over, c.consumed);
        EXPECT_EQ(guiManager.cursor, c.consumed ? "hand" : "");
        EXPECT_EQ(Trail(), c.heard);
        EXPECT_FALSE(w.keyboardLocked3D);  // this frame's mark starts clear
    }
}

TEST_F(GuiWindowTest, AModalWindowTakesEverythingAndHidesTheStepAfterItsResult) {
    for (const auto& [result, outcome] : {std::pair{1, "ok"}, std::pair{2, "cancel"}}) {
        SCOPED_TRACE(outcome);
        GUIWindow& w = LoadWindow(kBox);
        ASSERT_TRUE(guiManager.ShowWindow(&w, true, 1, true));
        EXPECT_EQ(Global("vis"), "w 1 nil");
        // The pointer lies outside the window and the input is consumed all the same, so nothing
        // behind a modal window gets it.
        MouseAt(kOutX, kOutY);
        EXPECT_TRUE(w.HandleInput(true, true));
        EXPECT_TRUE(w.visible);
        // Setting the result does not hide the window by itself. The next HandleInput does, even
        // one that is offered neither mouse nor keyboard.
        w.modalResult = result;
        EXPECT_TRUE(w.HandleInput(false, false));
        EXPECT_FALSE(w.visible);
        EXPECT_EQ(Global("vis"), std::string("w nil ") + outcome);
        EXPECT_EQ(callbackWindow, &w);
    }
}

TEST_F(GuiWindowTest, TheLeftMarginSilencesABlockedWindowButNotADockedOne) {
    // Both windows have the same rectangle, so one pointer position serves both and the margin
    // keys alone make the difference.
    GUIWindow& blocked = LoadWindow(std::string(kBox) + "(blockByMargin L)");
    GUIWindow& docked = LoadWindow(std::string(kBox) + "(margin L 100)");
    AddRecorder(blocked, "blocked");
    AddRecorder(docked, "docked");
    MouseAt(kInX, kInY);
    // A window stays silent, without input or drawing, while this mask holds an edge named in its
    // blockByMargin. A window whose own margin is that edge goes on working.
    background.marginMask = Background::kLeftEdge;
    EXPECT_FALSE(blocked.HandleInput(true, true));
    blocked.Render();
    EXPECT_EQ(Trail(), "");
    EXPECT_TRUE(docked.HandleInput(true, true));
    docked.Render();
    EXPECT_EQ(Trail(), "docked:11 docked");

    Trail().clear();
    // Another edge in the mask does not match the window's left bit, so a margin as such is not
    // enough to silence it.
    background.marginMask = Background::kTopEdge;
    EXPECT_TRUE(blocked.HandleInput(true, true));
    blocked.Render();
    EXPECT_EQ(Trail(), "blocked:11 blocked");
}

TEST_F(GuiWindowTest, AnOpenDropDownTakesTheKeyboardAndTheMouseOverIt) {
    GUIWindow& w = LoadWindow(kBox);
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    Cover(AddRecorder(w, "n"), 0, 0, 800, 600);
    Recorder dropDown;
    dropDown.name = "o";
    Cover(&dropDown, 350, 400, 450, 600);
    // The window now points to a local object, so the drop-down has to be taken out again before
    // the test ends.
    w.AddOverlayWidget(&dropDown);
    const struct {
        int32_t mx, my;
        bool enabled;
        // The overlay is served first, so "o" leads the trail. The widgets' second digit is 0 in
        // each case: an overlay in the list keeps the keyboard from them even when it is disabled
        // and leaves them the mouse.
        const char* heard;
    } cases[] = {
        {360, 450, true, "o:11 n:00"},    // over the drop-down: the widgets lose the mouse too
        {kInX, kInY, true, "o:11 n:10"},  // elsewhere in the window: only the keyboard
        {kOutX, kOutY, true, "o:01 n:00"},
        {360, 450, false, "o:00 n:10"},  // a disabled drop-down takes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        Trail().clear();
        dropDown.enabled = c.enabled;
        MouseAt(c.mx, c.my);
        EXPECT_TRUE(w.HandleInput(true, true));  // a window with overlays always consumes
        EXPECT_EQ(Trail(), c.heard);
    }

    // One that hides the window ends the step there.
    Trail().clear();
    // Hides the window in the middle of its own input step. HandleInput has to notice this when
    // the drop-down returns; otherwise the widgets would be given input in a window that is
    // already closed.
    dropDown.afterInput = [](Recorder& r) { guiManager.ShowWindow(r.ownerWindow, false, 0, true); };
    // The hook above reaches the window through this pointer, so it must be set before the input
    // step.
    dropDown.ownerWindow = &w;
    // The drop-down is still disabled from the last case, which is why it reports "o:00", but its
    // hook runs nevertheless.
    EXPECT_TRUE(w.HandleInput(true, true));
    EXPECT_FALSE(w.visible);
    EXPECT_EQ(Trail(), "o:00 n:told1");  // the widget hears of the hiding, not of the input
    w.RemoveOverlayWidget(&dropDown);
    EXPECT_EQ(w.overlayWidgets.count, 0);
}

TEST_F(GuiWindowTest, AClickOutsideACloseOnClickWindowHidesItBeforeAnyWidgetHearsIt) {
    GUIWindow& w = LoadWindow(kBox);
    // A mask of mouse edges in which one shared bit is enough: left and right pressed together
    // still match, a left release does not.
    w.closeOnClick = GUIManager::kLeftPressed;
    Cover(AddRecorder(w, "n"), 0, 0, 800, 600);
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    const struct {
        int32_t mx, my;
        uint8_t edges;
        bool hides;
    } cases[] = {
        {kOutX, kOutY, GUIManager::kLeftReleased, false},
        {kInX, kInY, GUIManager::kLeftPressed, false},
        {kOutX, kOutY, GUIManager::kLeftPressed | GUIManager::kRightPressed, true},
    };
    // The cases build on each other. The window is shown once, before the loop, so the case that
    // hides it has to come last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edges);
        Trail().clear();
        MouseAt(c.mx, c.my, c.edges);
        w.HandleInput(true, true);
        EXPECT_EQ(w.visible, !c.hides);
        // Hiding leaves "n:told1" in the trail, so an empty trail cannot be the criterion. Input
        // is recognised by a digit right after the colon.
        const bool heard = Trail().find("n:0") != std::string::npos || Trail().find("n:1") != std::string::npos;
        EXPECT_EQ(heard, !c.hides) << Trail();
    }
    EXPECT_EQ(Global("vis"), "w nil nil");
}

TEST_F(GuiWindowTest, EscapeClosesAWindowThatSaysSoAndIsUsedUp) {
    GUIWindow& w = LoadWindow(kBox);
    w.closeOnEscape = true;
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    keyboard.snapshot.SetPressed(14, true);
    // Without the keyboard the key is not looked at: the window stays open and the press is kept
    // for the next call.
    w.HandleInput(true, false);
    EXPECT_TRUE(w.visible);
    // Closing uses up the press, so a window handled afterwards does not close on the same one.
    // The result is false although the key was used, since it does not report the keyboard.
    EXPECT_FALSE(w.HandleInput(true, true));
    EXPECT_FALSE(w.visible);
    EXPECT_FALSE(keyboard.WasPressed(14));
}

TEST_F(GuiWindowTest, DrawingOrder) {
    GUIWindow& w = LoadWindow(kBox);
    AddRecorder(w, "after");
    // Added second but drawn first: the flag moves a widget ahead of the window's pictures,
    // whatever the order of adding.
    AddRecorder(w, "before")->beforeBackground = true;
    AddRecorder(w, "hidden")->visible = false;
    Recorder* child = AddRecorder(w, "child");
    w.FindWidget("after", 0)->AddChild(child);  // drawn by its parent, which here draws nothing
    AddRecorder(w, "dyn", kGuiDynamicKind);
    AddRecorder(w, "dynBefore", kGuiDynamicKind)->beforeBackground = true;  // never drawn
    auto* picture = new RecordingImage;
    picture->name = "back";
    w.images.Insert(picture);
    w.screens = std::make_unique<GUIScreenList>(&w);
    w.screens->Insert(new RecordingScreen, true);
    Recorder dropDown;
    dropDown.name = "top";
    dropDown.visible = false;  // overlays draw whatever their flag
    w.AddOverlayWidget(&dropDown);
    w.Render();
    // The layers from back to front are the widgets marked beforeBackground, the pictures, the
    // other normal widgets, the screens, the dynamic widgets and the overlays. The hidden widget,
    // the child and the marked dynamic one leave no trace.
    EXPECT_EQ(Trail(), "before picture:back after screen dyn top");
    w.RemoveOverlayWidget(&dropDown);
}

TEST_F(GuiWindowTest, ShowingAndHidingTellTheScreensTheWidgetsAndTheScript) {
    GUIWindow& w = LoadWindow(
        std::string(kBox) +
        "(clearImgsOnClose 1) (img (name back) (def (screenSize 400 300) (fileName data\\gui\\btn)))\n"
        "(field OBJECT (name pic) (img (name face) (def (screenSize 400 300) (fileName data\\gui\\big))))");
    w.screens = std::make_unique<GUIScreenList>(&w);
    w.screens->Insert(new RecordingScreen, true);
    Recorder* normal = AddRecorder(w, "n");
    AddRecorder(w, "d", kGuiDynamicKind);
    const GUIImage* back = w.images.Find("back");
    const GUIImage* face = w.FindWidget("pic", 0)->images.Find("face");
    // With clearImgsOnClose a hidden window holds no textures, neither for its own pictures nor
    // for those of its widgets, so null is the starting state.
    EXPECT_EQ(back->texture, nullptr);
    EXPECT_EQ(face->texture, nullptr);

    GUIObject elsewhere;
    // Stands for a widget that is being handled elsewhere; showing the window must leave this
    // pointer as it was.
    activeWidget = &elsewhere;
    normal->over = true;
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    // The screens are told first, then the normal widgets, which also go through one input step
    // without mouse and keyboard, then the dynamic widgets, which get no such step.
    EXPECT_EQ(Trail(), "screen:shown n:told1 n:00 d:told1");
    EXPECT_FALSE(normal->over);  // the input step without mouse cleared it
    EXPECT_EQ(activeWidget, &elsewhere);
    EXPECT_EQ(callbackWindow, &w);
    EXPECT_EQ(Global("vis"), "w 1 nil");
    EXPECT_NE(back->texture, nullptr);
    EXPECT_NE(face->texture, nullptr);

    Trail().clear();
    ASSERT_TRUE(guiManager.ShowWindow(&w, false, 0, true));
    // The same order as for showing, but without the input step.
    EXPECT_EQ(Trail(), "screen:hidden n:told1 d:told1");
    EXPECT_EQ(Global("vis"), "w nil nil");
    // Only the textures are given back. The image objects stay, so the pointers taken before the
    // first show are still valid.
    EXPECT_EQ(back->texture, nullptr);
    EXPECT_EQ(face->texture, nullptr);

    // Without notify the script hears nothing.
    RunScript("vis = 'untouched'");
    Trail().clear();
    // Called directly to pass false for notify. The screens and widgets are told even so, and
    // "told0" shows that the flag reaches the widgets.
    w.OnVisibilityChanged(false);
    EXPECT_EQ(Trail(), "screen:hidden n:told0 d:told0");
    EXPECT_EQ(Global("vis"), "untouched");
    activeWidget = nullptr;
}

TEST_F(GuiWindowTest, ADeadBlokWindowRefusesToShowWhileTheHeroIsDead) {
    Location location;
    TestHero hero;
    // The global points to a local location, so it is set back to null at the end of the test.
    gameSession.currentLocation = &location;
    const struct {
        bool deadBlok, withHero, dead, shows;
    } cases[] = {
        {true, true, true, false},
        {true, true, false, true},
        {true, false, false, true},
        {false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deadBlok << c.withHero << c.dead);
        // A location without a hero counts like one whose hero is alive: the window may show.
        location.hero = c.withHero ? &hero : nullptr;
        hero.dead = c.dead;
        GUIWindow& w = LoadWindow(kBox);
        w.deadBlok = c.deadBlok;
        EXPECT_EQ(w.CanShow(), c.shows);
        // The manager has to follow CanShow, and a refused show must leave the window hidden.
        EXPECT_EQ(guiManager.ShowWindow(&w, true, 0, true), c.shows);
        EXPECT_EQ(w.visible, c.shows);
    }
    gameSession.currentLocation = nullptr;
}

TEST_F(GuiWindowTest, PickingUpMovesTheWidgetIntoTheDragWindow) {
    GUIWindow& w = LoadWindow(kBox);
    Recorder* plain = AddRecorder(w, "plain");
    // With true the widget stays where it is and the call returns false; the same call with false
    // moves it.
    EXPECT_FALSE(w.PickUp(plain, true));
    EXPECT_EQ(plain->ownerWindow, &w);
    EXPECT_TRUE(w.PickUp(plain, false));
    EXPECT_EQ(plain->ownerWindow, &guiManager.dragWindow);
    EXPECT_EQ(guiManager.dragWindow.FindWidget("plain", 0), plain);
    // The widget must be listed by one window at a time, or both would treat it as theirs.
    EXPECT_EQ(w.FindWidget("plain", 0), nullptr);

    // An item widget lying in a place leaves the place.
    auto* place = new GUIPlace;
    place->name = "bag";
    w.AddWidget(place);
    auto* item = new GUIDynamic;
    item->name = "sword";
    w.AddWidget(item);
    // The item and the place refer to each other. Picking up has to undo both directions, or the
    // place would keep a child that now lies in another window.
    item->place = place;
    place->AddChild(item);
    EXPECT_TRUE(w.PickUp(item, false));
    EXPECT_EQ(item->ownerWindow, &guiManager.dragWindow);
    EXPECT_EQ(guiManager.dragWindow.dynamicWidgets.Find("sword", 0), item);
    EXPECT_EQ(item->place, nullptr);
    EXPECT_EQ(item->parent, nullptr);
    EXPECT_EQ(place->children.count, 0);
}

TEST_F(GuiWindowTest, TheItemCursorFollowsTheCursorMode) {
    GUIWindow& w = LoadWindow(kBox);
    w.itemDescriptionFlags = 5;
    TestItem item;
    GUIDynamic cell;
    cell.item = &item;
    GUIObject plain;
    GUIMemo memo;
    // The old line shows that the memo is emptied before each description: seven cases write to it
    // and one line is left.
    memo.AddText("old", 0, false, false, nullptr, 0);
    // Points to a local memo and is therefore set back to null further down.
    guiManager.defaultMemo = &memo;
    const struct {
        // The mode is a set of bits and the lowest one set wins: 1 | 2 | 4 gives "repair", 2 | 4
        // "identify" and 4 | 8 "reserve". Only bit 4 looks at whether the item is reserved. A mode
        // of 16 falls back to "select", as 0 does.
        int32_t mode;
        bool reserved;
        const char* picture;
    } cases[] = {
        {0, false, "select"},     {1 | 2 | 4, false, "repair"}, {2 | 4, false, "identify"},
        {4 | 8, false, "reserve"}, {4, true, "unreserve"},        {8, true, "drag"},
        {16, false, "select"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        guiManager.cursorMode = c.mode;
        item.reserved = c.reserved;
        EXPECT_FALSE(w.OnItemAction(&cell, false));
        EXPECT_EQ(guiManager.cursor, c.picture);
    }
    // The default memo now describes the item, with the window's flags.
    ASSERT_EQ(memo.lines.size(), 1u);
    EXPECT_EQ(memo.lines[0].text, "flags 5");
    guiManager.cursorMode = 4;
    EXPECT_FALSE(w.OnItemAction(&plain, false));  // a widget without an item is no reserved one
    EXPECT_EQ(guiManager.cursor, "reserve");
    EXPECT_EQ(memo.lines.size(), 1u);
    guiManager.defaultMemo = nullptr;

    // The base's cursor-mode actions end the mode on a left click and act on nothing.
    guiManager.cursorMode = 2;
    // With true as the second argument the mode stays on; the call after it, with false, ends it.
    // Both return false, since the base window does nothing with the item.
    EXPECT_FALSE(w.IdentifyItem(&cell, true, false));
    EXPECT_EQ(guiManager.cursorMode, 2);
    EXPECT_FALSE(w.IdentifyItem(&cell, false, false));
    EXPECT_EQ(guiManager.cursorMode, 0);
    guiManager.cursorMode = 1;
    EXPECT_FALSE(w.RepairItem(&cell, false, false));
    EXPECT_EQ(guiManager.cursorMode, 0);
    EXPECT_FALSE(w.ReserveItem(&cell, false, false));
}

}  // namespace
