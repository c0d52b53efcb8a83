// The window base: its definition, geometry, hit polygon, copies, links and close callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/logging/debug_log.h"
#include "gui/manager/gui_manager.h"
#include "gui/gui_widget_fixture.h"
#include "gui/gui_window_fixture.h"
#include "support/fatal_text.h"

namespace {

// Pairs can be compared with ==, so a whole polygon, including the order of its points, is checked
// in one expectation.
std::vector<std::pair<float, float>> Corners(const std::vector<GUIPoint>& points) {
    std::vector<std::pair<float, float>> out;
    for (const GUIPoint& p : points) out.emplace_back(p.x, p.y);
    return out;
}

TEST_F(GuiWindowTest, DefinitionKeys) {
    // The last line also holds two keys that must have no effect, "Size" and "unknown"; neither of
    // them stops the load.
    GUIWindow& w = LoadWindow(
        "(screenSize 400 300) (screenPos 10 20) (size 200 100) (renderLevel 3) (onChangeVis OnVis)\n"
        "(fontOffset 1.5) (fontSize 0.8) (fontColor 1 0.5 0 1) (fontColorDisable 2 -1 0.25 0.5)\n"
        "(renderOnSaving 0) (renderOnCutScene 1) (alwaysUpdate 1) (alwaysVisible 1) (activeHiTech 1)\n"
        "(clearImgsOnClose 1) (disableEdit 1) (objScrCoords 1) (lockDefMemo 40.5) (cursor hand)\n"
        "(csLock 1) (lockUpdate 1) (lockAi 1) (deadBlok 1) (neighbours b a) (neighbours b c)\n"
        "(img (name back) (def (screenSize 400 300) (fileName data\\gui\\btn)))\n"
        "(field OBJECT (name first) (default 1)) (Size 1 1) (unknown 5)\n",
        "panel.win");
    EXPECT_EQ(w.name, "panel");  // the file's name without folder and extension
    EXPECT_EQ(w.referenceWidth, 400);
    EXPECT_EQ(w.referenceHeight, 300);
    EXPECT_FLOAT_EQ(w.x, 10);
    EXPECT_FLOAT_EQ(w.y, 20);
    EXPECT_FLOAT_EQ(w.width, 200);  // keys are case-sensitive: "Size" is not "size"
    EXPECT_FLOAT_EQ(w.height, 100);
    EXPECT_EQ(w.renderLevel, 3);
    EXPECT_STREQ(w.onChangeVis.Name(), "OnVis");
    EXPECT_FLOAT_EQ(w.fontOffset, 1.5f);
    EXPECT_FLOAT_EQ(w.fontSize, 0.8f);
    // The file gives red, green, blue, alpha. 0.5 * 255 = 127.5 is cut to 127, which is 7F, and
    // alpha moves to the top byte: FF FF 7F 00.
    EXPECT_EQ(w.fontColor, 0xFFFF7F00u);         // truncated, packed A R G B
    // 2 is clamped to FF and -1 to 00; 0.25 * 255 = 63.75 is cut to 3F, and the alpha of 0.5
    // becomes 7F.
    EXPECT_EQ(w.fontColorDisable, 0x7FFF003Fu);  // clamped to 0 .. 255
    EXPECT_FALSE(w.renderOnSaving);
    EXPECT_TRUE(w.renderOnCutScene && w.alwaysUpdate && w.alwaysVisible && w.activeHiTech && w.clearImgsOnClose);
    EXPECT_TRUE(w.disableEdit && w.objScrCoords && w.csLock && w.lockUpdate && w.lockAi && w.deadBlok);
    EXPECT_FLOAT_EQ(w.GetLockDefMemo(), 40.5f);
    EXPECT_EQ(w.cursor, "hand");
    // Both neighbours keys add to one list, so the b that each of them names is kept once.
    EXPECT_EQ(w.neighbourNames, (std::vector<std::string>{"a", "b", "c"}));  // sorted, each once
    EXPECT_NE(w.images.Find("back"), nullptr);
    GUIObject* first = w.FindWidget("first", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ownerWindow, &w);
    EXPECT_EQ(w.defaultWidget, first);
    // No action and no screens in the definition means no list at all, so code that uses it has to
    // expect null.
    EXPECT_EQ(w.screens.get(), nullptr);

    // Untouched defaults, and a "name" key that overrides the file's name.
    GUIWindow& plain = LoadWindow("(name Inventory) (screenSize 800 600)");
    EXPECT_EQ(plain.name, "Inventory");
    EXPECT_TRUE(plain.renderOnSaving && plain.drawn);
    EXPECT_EQ(plain.fontColor, 0xFFFFFFFFu);
    EXPECT_EQ(plain.itemDescriptionFlags, 31);
    EXPECT_EQ(plain.kindBits, kGuiWindowKind);

    // An action declares the screen list even when its kind makes no screen; its flag is optional.
    GUIWindow& acting = LoadWindow("(screenSize 800 600) (action DISPLAY_MODE modes 1) (action NEW_GAME start)");
    EXPECT_NE(acting.screens.get(), nullptr);
}

TEST_F(GuiWindowTest, MarginEdgesAreWholeLetters) {
    // Each edge is one bit, the same for both keys: L 1, T 2, R 4, B 8. In the last case the first
    // margin sets edge 1 and size 5; the second, with an unknown letter, puts the edge back to 0
    // but reads no size, so the 5 stays.
    const struct {
        const char* text;
        uint32_t edge;
        int32_t size;
        uint8_t blocked;
    } cases[] = {
        {"(margin L 120) (blockByMargin B)", 1, 120, 8},
        {"(margin T 40) (blockByMargin R)", 2, 40, 4},
        {"(margin R 7) (blockByMargin T)", 4, 7, 2},
        {"(margin B 9) (blockByMargin L)", 8, 9, 1},
        {"(margin X) (blockByMargin l)", 0, 0, 0},  // the size is not read, so none is missing
        {"(margin Left 5) (blockByMargin LT)", 0, 0, 0},
        {"(margin L 5) (margin Q) (blockByMargin L) (blockByMargin Q)", 0, 5, 0},  // each key resets the edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GUIWindow& w = LoadWindow(std::string("(screenSize 800 600) ") + c.text);
        EXPECT_EQ(w.marginEdge, c.edge);
        EXPECT_EQ(w.marginSize, c.size);
        EXPECT_EQ(w.blockByMargin, c.blocked);
    }
}

TEST_F(GuiWindowTest, AMissingFileLeavesTheWindowAloneAndAMalformedOneNamesItself) {
    GUIWindow window;
    // A missing file is answered with false and not with a fatal error. Nothing may be changed by
    // then, not even the name, which would otherwise come from the file.
    EXPECT_FALSE(window.LoadFile("data\\gui\\none.win"));
    EXPECT_TRUE(window.name.empty());
    EXPECT_EQ(window.widgets.widgets.count, 0);

    // The second point has one number where two are needed, which makes the load fatal.
    data.Write("data\\gui\\bad.win", "(screenSize 800 600)\n(points [1 2] [3])\n");
    const std::string text = FatalText([&] { window.LoadFile("data\\gui\\bad.win"); });
    EXPECT_NE(text.find("data\\gui\\bad.win"), std::string::npos) << text;
}

// Every list of the file is a key: a word between them is passed by, and the keys after it are
// read, a damaged one with the file and its line named.
TEST_F(GuiWindowTest, AStrayWordBetweenTheKeysCutsNoneOff) {
    GUIWindow& w = LoadWindow("(screenSize 400 300) stray\n(size 200 100) 7 (field OBJECT (name last))\n");
    EXPECT_EQ(w.referenceWidth, 400);
    EXPECT_FLOAT_EQ(w.width, 200);
    EXPECT_NE(w.FindWidget("last", 0), nullptr);

    data.Write("data\\gui\\stray.win", "(screenSize 800 600) stray\n\n(size 10)\n");
    GUIWindow window;
    const std::string text = FatalText([&] { window.LoadFile("data\\gui\\stray.win"); });
    EXPECT_NE(text.find("data\\gui\\stray.win"), std::string::npos) << text;
    EXPECT_NE(text.find("Linia: 3"), std::string::npos) << text;
}

// Positions and sizes that are no usable numbers are said with the file and line; the field keeps
// the value it had.
TEST_F(GuiWindowTest, UnusableNumbersAreLoggedAndTheFieldKeepsItsValue) {
    // Has to exist before the window is loaded, since the messages are written during the load.
    LogCapture log;
    // Each key comes first with good numbers and then with bad ones, so a value that was kept
    // differs from one that was never read.
    GUIWindow& w = LoadWindow(
        "(screenSize 800 600)\n(size 200 100) (screenPos 10 20)\n(size abc -5)\n(screenPos 99999999999 [7])\n"
        "(field OBJECT (name a) (pos 4 5) (size 6 7)\n  (pos 1e400 nan) (size -1 .5))\n",
        "bad.win");
    EXPECT_FLOAT_EQ(w.width, 200);
    EXPECT_FLOAT_EQ(w.height, 100);
    EXPECT_FLOAT_EQ(w.x, 10);
    EXPECT_FLOAT_EQ(w.y, 20);
    GUIObject* a = w.FindWidget("a", 0);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->x, 4);
    EXPECT_FLOAT_EQ(a->y, 5);
    EXPECT_FLOAT_EQ(a->width, 6);
    // The two numbers of a key are judged separately: -1 leaves the width at 6, while .5 is taken
    // as the height.
    EXPECT_FLOAT_EQ(a->height, 0.5f);
    const std::string& text = LogCapture::Text();
    for (const char* said : {
             "GUI: data\\gui\\bad.win, line 3: \"size\": the value \"abc\" is no number; the field keeps its value\n",
             "line 3: \"size\": the value \"-5\" is below 0",
             "line 4: \"screenPos\": the value \"99999999999\" lies outside the int range",
             "line 4: \"screenPos\": the value (a list) is no number",
             "line 6: \"pos\": the value \"1e400\" is not finite",
             "line 6: \"pos\": the value \"nan\" is no number",
             "line 6: \"size\": the value \"-1\" is below 0",
         })
        EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
    // Seven bad numbers give seven lines, so nothing is reported twice and the good .5 is not
    // reported at all.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << text;
}

TEST_F(GuiWindowTest, AWindowWithoutScreenSizeTakesTheGuiScreenAndSaysSo) {
    LogCapture log;
    GUIWindow& w = LoadWindow("(screenPos 512 384) (size 64 32)", "loose.win");
    EXPECT_EQ(w.referenceWidth, 1024);
    EXPECT_EQ(w.referenceHeight, 768);
    EXPECT_NE(log.Text().find("data\\gui\\loose.win"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("screenSize"), std::string::npos) << log.Text();
    // Twice the assumed 1024 x 768, so the values double: x goes from 512 to 1024 and the height
    // from 32 to 64.
    w.SetScreenSize(2048, 1536, true);
    EXPECT_FLOAT_EQ(w.scaledX, 1024);
    EXPECT_FLOAT_EQ(w.scaledHeight, 64);
}

TEST_F(GuiWindowTest, HitPolygonFromPointsOrTheRectangle) {
    // Reference 400 x 300 on 800 x 600: two pixels a unit; the window's corner is at (100, 50).
    const std::string head = "(screenSize 400 300) (screenPos 100 50) (size 100 50) ";
    // No points or two points enclose no area, so the corners of the window's rectangle take their
    // place; three are used as given.
    const struct {
        const char* points;
        std::vector<std::pair<float, float>> expected;
    } cases[] = {
        {"", {{0, 0}, {0, 50}, {100, 50}, {100, 0}}},
        {"(points [0 0] [10 10])", {{0, 0}, {0, 50}, {100, 50}, {100, 0}}},
        {"(points [0 0] word [0 50]) (points [100 0])", {{0, 0}, {0, 50}, {100, 0}}},  // words skipped, keys append
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        GUIWindow& w = LoadWindow(head + c.points);
        EXPECT_EQ(Corners(w.points), c.expected);
    }
    // The triangle's screen copy: x scaled, y flipped to the device's rows.
    GUIWindow& triangle = *windows[2];
    // The windows are kept in the order of the cases, so index 2 is the triangle. Its point 0, 0
    // lies at 100 * 2 = 200 across and 600 - 1 - 50 * 2 = 499 down; the point 0, 50 is 100 pixels
    // higher, at 399.
    EXPECT_EQ(Corners(triangle.screenPoints), (std::vector<std::pair<float, float>>{{200, 499}, {200, 399}, {400, 499}}));
    // The sloping side runs from 200, 399 to 400, 499. At x 300 it is at y 449, so 300, 460 lies
    // below it and inside; at x 390 it is at y 494, so 390, 410 is outside the triangle though
    // within the rectangle.
    for (const auto& [mx, my, hit] : {std::tuple{210, 490, true}, std::tuple{390, 410, false},
                                      std::tuple{190, 490, false}, std::tuple{300, 460, true}}) {
        MouseAt(mx, my);
        EXPECT_EQ(triangle.HitTest(), hit) << mx << "," << my;
    }
    // The rectangle of a window of two points covers what the triangle leaves out.
    GUIWindow& rectangle = *windows[1];
    MouseAt(390, 410);
    EXPECT_TRUE(rectangle.HitTest());
    // HitTest has no fallback of its own. The rectangle was put into the point lists before, so a
    // list cut down to two points hits nothing.
    rectangle.screenPoints.resize(2);
    EXPECT_FALSE(rectangle.HitTest());
}

TEST_F(GuiWindowTest, ScalingAndMovingCarryPicturesWidgetsAndTheHitArea) {
    GUIWindow& w = LoadWindow(
        "(screenSize 400 300) (screenPos 100 50) (size 100 50)\n"
        "(img (name back) (def (screenSize 400 300) (fileName data\\gui\\btn)))\n"
        "(field OBJECT (name inner) (pos 10 20) (size 20 10))");
    // 800 pixels over 400 reference units give a factor of 2, which the positions and sizes below
    // follow.
    EXPECT_FLOAT_EQ(w.scaleX, 2);
    EXPECT_FLOAT_EQ(w.scaledX, 200);
    EXPECT_FLOAT_EQ(w.scaledY, 100);
    EXPECT_FLOAT_EQ(w.scaledWidth, 200);
    EXPECT_FLOAT_EQ(w.scaledHeight, 100);
    const GUIImage* back = w.images.Find("back");
    const GUIObject* inner = w.FindWidget("inner", 0);
    ASSERT_TRUE(back && inner);
    // The window's top edge is at 600 - (100 + 100) = 400 on the screen.
    EXPECT_FLOAT_EQ(back->screenX, 200);
    EXPECT_FLOAT_EQ(inner->screenX, 220);
    // Inside the window y counts down from its top edge, 400 + 20 * 2 = 440, while the window's
    // own y counts up from the bottom of the screen.
    EXPECT_FLOAT_EQ(inner->screenY, 440);

    // Takes screen pixels; x and y follow in reference units, 300 / 2 = 150. The new top edge is
    // at 600 - (200 + 100) = 300, which puts the inner widget at 300 + 40 = 340.
    w.MoveTo(300, 200);
    EXPECT_FLOAT_EQ(w.x, 150);
    EXPECT_FLOAT_EQ(w.y, 100);
    EXPECT_FLOAT_EQ(back->screenX, 300);
    EXPECT_FLOAT_EQ(inner->screenX, 320);
    EXPECT_FLOAT_EQ(inner->screenY, 340);
    MouseAt(310, 350);
    EXPECT_TRUE(w.HitTest());
    MouseAt(210, 490);  // inside where the window was
    EXPECT_FALSE(w.HitTest());

    // A hidden window that gives its textures back on closing does not fetch them to rescale.
    GUIWindow& hidden = LoadWindow(
        "(screenSize 400 300) (clearImgsOnClose 1) (img (name back) (def (screenSize 400 300) (fileName "
        "data\\gui\\btn)))");
    EXPECT_EQ(hidden.images.Find("back")->texture, nullptr);
    // The first window lacks clearImgsOnClose and therefore holds its texture.
    EXPECT_NE(back->texture, nullptr);
}

TEST_F(GuiWindowTest, ACopyTakesTheListedFieldsAndClonesTheNormalWidgets) {
    GUIWindow& source = LoadWindow(
        "(screenSize 400 300) (screenPos 10 20) (size 200 100) (renderLevel 2) (fontColor 1 0 0 1)\n"
        "(cursor hand) (margin R 30) (blockByMargin L) (neighbours n1) (onChangeVis OnVis) (deadBlok 1)\n"
        "(lockDefMemo 3) (points [0 0] [5 5] [9 0]) (action DISPLAY_MODE modes)\n"
        "(img (name back) (def (screenSize 400 300) (fileName data\\gui\\btn)))\n"
        "(field OBJECT (name box) (default 1)) (field OBJECT (name lid) (parent box))");
    // Set by hand after loading, so that these fields too hold values that the copy can be checked
    // against.
    source.modalKind = 1;
    source.modalResult = 2;
    source.closeOnClick = 4;
    source.itemDescriptionFlags = 7;
    AddRecorder(source, "dyn", kGuiDynamicKind);
    source.AddOverlayWidget(source.FindWidget("box", 0));
    GUIWindow elsewhere;
    // A link in one direction only. The copy must not take it over, as the empty linkedWindows
    // below shows.
    source.AddNeighbour(&elsewhere, false);

    // The target's own normal widgets go, and nothing of it keeps referring to them.
    GUIWindow copy;
    Recorder* stale = AddRecorder(copy, "stale");
    // The widget is now referred to as default and focus, and next from two lists as well.
    // CopyFrom disposes of it, so one reference left behind would dangle; the test must not touch
    // it afterwards either.
    copy.defaultWidget = copy.focusWidget = stale;
    copy.AddOverlayWidget(stale);
    copy.visibilityWatchWidgets.Append(stale);
    copy.CopyFrom(source);

    EXPECT_EQ(copy.name, source.name);
    EXPECT_EQ(copy.renderLevel, 2);
    EXPECT_EQ(copy.fontColor, 0xFFFF0000u);
    // 10 * 2: the scaled values come over as they are, although the copy takes no screen size and
    // its screenWidth stays 0.
    EXPECT_FLOAT_EQ(copy.scaledX, 20);
    EXPECT_FLOAT_EQ(copy.scaleX, 2);
    EXPECT_EQ(copy.cursor, "hand");
    EXPECT_EQ(copy.marginEdge, 4u);
    EXPECT_EQ(copy.marginSize, 30);
    EXPECT_EQ(copy.modalKind, 1);
    EXPECT_EQ(copy.modalResult, 2);
    EXPECT_EQ(copy.closeOnClick, 4);
    EXPECT_EQ(copy.itemDescriptionFlags, 7);
    EXPECT_TRUE(copy.deadBlok);
    EXPECT_FLOAT_EQ(copy.lockDefMemo, 3);
    EXPECT_EQ(copy.neighbourNames, source.neighbourNames);
    EXPECT_EQ(Corners(copy.points), Corners(source.points));
    EXPECT_EQ(Corners(copy.screenPoints), Corners(source.screenPoints));
    ASSERT_NE(copy.images.Find("back"), nullptr);
    // A picture of its own and not a shared pointer, so either window can go before the other.
    EXPECT_NE(copy.images.Find("back"), source.images.Find("back"));
    // Not copied.
    EXPECT_EQ(copy.blockByMargin, 0);
    // Without a name the copy's callback calls no script, even though the source has one.
    EXPECT_EQ(copy.onChangeVis.Name(), nullptr);
    EXPECT_EQ(copy.screens.get(), nullptr);
    EXPECT_EQ(copy.dynamicWidgets.widgets.count, 0);
    EXPECT_EQ(copy.overlayWidgets.count, 0);
    EXPECT_EQ(copy.linkedWindows.count, 0);
    // Copying does not register the window: it belongs to no manager afterwards.
    EXPECT_EQ(copy.manager, nullptr);
    EXPECT_EQ(copy.screenWidth, 0);
    // The widgets are new ones of the copy, linked as the template's are.
    ASSERT_EQ(copy.widgets.widgets.count, 2);
    EXPECT_EQ(copy.FindWidget("stale", 0), nullptr);
    GUIObject* box = copy.FindWidget("box", 0);
    GUIObject* lid = copy.FindWidget("lid", 0);
    ASSERT_TRUE(box && lid);
    EXPECT_NE(box, source.FindWidget("box", 0));
    EXPECT_EQ(box->ownerWindow, &copy);
    // The parent has to be the copy's own box. The source's pointer taken over as it stands would
    // tie the lid to a widget of another window and dangle once that window is gone.
    EXPECT_EQ(lid->parent, box);
    EXPECT_EQ(copy.defaultWidget, box);
    EXPECT_EQ(copy.focusWidget, nullptr);
    // The source watches no widgets, so an empty list here means that the deleted one has been
    // dropped.
    EXPECT_EQ(copy.visibilityWatchWidgets.count, 0);

    // Clone makes a plain window the same way.
    std::unique_ptr<GUIWindow> clone = source.Clone();
    EXPECT_EQ(clone->name, source.name);
    EXPECT_EQ(clone->widgets.widgets.count, 2);
    EXPECT_EQ(clone->FindWidget("box", 0)->ownerWindow, clone.get());
}

TEST_F(GuiWindowTest, ATemplateGivesGeometryAndFonts) {
    GUIWindow& source = LoadWindow(
        "(screenSize 400 300) (screenPos 10 20) (size 200 100) (renderLevel 2) (renderOnSaving 0)\n"
        "(fontOffset 2) (fontSize 3) (fontColor 1 0 0 1) (fontColorDisable 0 1 0 1) (cursor hand)");
    GUIWindow page;
    // Copies the geometry, the render settings and the fonts at this moment and remembers the
    // source. Other fields, such as the cursor, keep their own values.
    page.SetTemplate(&source);
    EXPECT_EQ(page.templateWindow, &source);
    EXPECT_EQ(page.referenceWidth, 400);
    EXPECT_EQ(page.referenceHeight, 300);
    EXPECT_FLOAT_EQ(page.x, 10);
    EXPECT_FLOAT_EQ(page.y, 20);
    EXPECT_FLOAT_EQ(page.width, 200);
    EXPECT_FLOAT_EQ(page.height, 100);
    EXPECT_EQ(page.renderLevel, 2);
    EXPECT_FALSE(page.renderOnSaving);
    EXPECT_FLOAT_EQ(page.fontOffset, 2);
    EXPECT_FLOAT_EQ(page.fontSize, 3);
    EXPECT_EQ(page.fontColor, 0xFFFF0000u);
    EXPECT_EQ(page.fontColorDisable, 0xFF00FF00u);
    EXPECT_TRUE(page.cursor.empty());
    // Null cuts the link but takes nothing back: the reference width is still the one that came
    // from the template.
    page.SetTemplate(nullptr);
    EXPECT_EQ(page.templateWindow, nullptr);
    EXPECT_EQ(page.referenceWidth, 400);
}

TEST_F(GuiWindowTest, ClearAndRemovingWidgetsLeaveNoReferencesToThem) {
    GUIWindow& w = LoadWindow("(screenSize 800 600) (field OBJECT (name a) (default 1)) (field OBJECT (name b))");
    GUIObject* a = w.FindWidget("a", 0);
    GUIObject* b = w.FindWidget("b", 0);
    // Together with the default set by the definition and the overlay added below, three places
    // now refer to this widget.
    w.focusWidget = a;
    w.AddOverlayWidget(b);
    w.AddOverlayWidget(a);
    w.AddOverlayWidget(b);  // moves to the end, once
    ASSERT_EQ(w.overlayWidgets.count, 2);
    EXPECT_EQ(w.overlayWidgets[1], b);

    // Removal clears all three references and hands the widget to the caller, who has to delete
    // it, as happens below.
    ASSERT_TRUE(w.RemoveWidget(a));
    EXPECT_EQ(a->ownerWindow, nullptr);
    EXPECT_EQ(w.defaultWidget, nullptr);
    EXPECT_EQ(w.focusWidget, nullptr);
    EXPECT_EQ(w.overlayWidgets.count, 1);
    // The widget still exists at this point, so this asks about one that is no longer in the
    // window and gets false.
    EXPECT_FALSE(w.RemoveWidget(a));
    delete a;

    w.focusWidget = w.defaultWidget = b;
    // The test does not delete b, unlike a: it is still the window's own and goes with the rest.
    // The pointer must not be used after this line.
    w.Clear();
    EXPECT_EQ(w.widgets.widgets.count, 0);
    EXPECT_EQ(w.overlayWidgets.count, 0);
    EXPECT_EQ(w.focusWidget, nullptr);
    EXPECT_EQ(w.defaultWidget, nullptr);
    EXPECT_TRUE(w.name.empty());
    EXPECT_TRUE(w.points.empty());
    w.Render();  // nothing left to draw, nothing dangling
}

TEST_F(GuiWindowTest, LinkedWindowsAndNamedNeighbours) {
    // Names a window that is loaded only after it, so a neighbour's name is looked up when the
    // window is shown and not when it is loaded.
    GUIWindow& bag = LoadWindow("(screenSize 800 600) (neighbours belt belt)", "bag.win");
    GUIWindow& belt = LoadWindow("(screenSize 800 600)", "belt.win");
    GUIWindow& shop = LoadWindow("(screenSize 800 600)", "shop.win");
    GUIWindow& chest = LoadWindow("(screenSize 800 600)", "chest.win");

    // Named neighbours follow the window's visibility.
    ASSERT_TRUE(guiManager.ShowWindow(&bag, true, 0, true));
    EXPECT_TRUE(belt.visible);
    ASSERT_TRUE(guiManager.ShowWindow(&bag, false, 0, true));
    EXPECT_FALSE(belt.visible);

    // Hiding a window hides its linked windows and unlinks them both ways.
    ASSERT_TRUE(guiManager.ShowWindow(&shop, true, 0, true));
    ASSERT_TRUE(guiManager.ShowWindow(&chest, true, 0, true));
    // With true both windows list each other. Repeating the call adds nothing, so each count stays
    // at 1.
    shop.AddNeighbour(&chest, true);
    shop.AddNeighbour(&chest, true);
    ASSERT_EQ(shop.linkedWindows.count, 1);
    ASSERT_EQ(chest.linkedWindows.count, 1);
    ASSERT_TRUE(guiManager.ShowWindow(&shop, false, 0, true));
    EXPECT_FALSE(chest.visible);
    // The links last for one hide; shown again, the shop starts without linked windows.
    EXPECT_EQ(shop.linkedWindows.count, 0);
    EXPECT_EQ(chest.linkedWindows.count, 0);

    // A window that goes takes its links with it, whichever way they point, and the references the
    // callbacks and the scripts keep to it.
    auto doomed = std::make_unique<GUIWindow>();
    doomed->AddNeighbour(&shop, true);
    // The chest lists the doomed window, but not the other way round. When that window goes, its
    // own list is therefore not enough to find who still refers to it.
    chest.AddNeighbour(doomed.get(), false);
    callbackWindow = activeWindow = doomed.get();
    doomed.reset();
    EXPECT_EQ(shop.linkedWindows.count, 0);
    EXPECT_EQ(chest.linkedWindows.count, 0);
    EXPECT_EQ(callbackWindow, nullptr);
    EXPECT_EQ(activeWindow, nullptr);
}

// A global because the lambda that counts captures nothing; the test sets it to 0 itself.
int closeRuns = 0;

TEST_F(GuiWindowTest, TheCloseFunctionRunsOnceAtTheNextChangeAndOwnedObjectsGo) {
    GUIWindow& w = LoadWindow("(screenSize 800 600)");
    // Goes up by one with each token that is deleted, which makes the moment of deletion visible.
    int deleted = 0;
    closeRuns = 0;
    const GUICloseFunction count = [](void*) { ++closeRuns; };

    // Replaced before it ran: the owned object goes unrun.
    w.SetOnClose(count, OwnedCloseObject(new CloseToken(&deleted)));
    w.SetOnClose(count, OwnedCloseObject(new CloseToken(&deleted)));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(closeRuns, 0);

    // The manager's show runs it with its object, then deletes the object.
    static void* seen = nullptr;
    // An unowned object is only lent: the function gets its address, but nobody deletes it. The
    // count of 2 below comes from the token that this call replaces.
    w.SetOnClose([](void* object) { seen = object; }, UnownedCloseObject(&deleted));
    EXPECT_EQ(deleted, 2);
    // Two close functions meet here. The one set before runs at this change, while the one passed
    // in waits for the next, so the object has been seen but closeRuns is still 0.
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true, count, OwnedCloseObject(new CloseToken(&deleted))));
    EXPECT_EQ(seen, &deleted);
    EXPECT_EQ(closeRuns, 0);
    // This is the next change: the waiting function runs once, and its token is the third to be
    // deleted.
    ASSERT_TRUE(guiManager.ShowWindow(&w, false, 0, true));
    EXPECT_EQ(closeRuns, 1);
    EXPECT_EQ(deleted, 3);
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    // Still 1, because the function was dropped after its run and showing the window again finds
    // none.
    EXPECT_EQ(closeRuns, 1);

    w.SetOnClose(count, OwnedCloseObject(new CloseToken(&deleted)));
    // Drops the function without running it but still deletes the owned object: the fourth
    // deletion, with closeRuns unchanged.
    w.ResetOnClose();
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(closeRuns, 1);
}

}  // namespace
