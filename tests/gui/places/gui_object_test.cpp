/*
 * Loads widgets from short field definitions, or builds Probe widgets by hand, and checks what
 * becomes of them: parsed keys, screen rectangles, bindings, the parent tree, copies, input and
 * drawing. The usual path runs from Load, which parses the text and adds the widget to the
 * fixture's window, through one step such as SetScreenSize, UpdateBinding or HandleInput, to the
 * widget's fields, a Probe's log or the trace of the drawing backend. The window's list holds the
 * widgets, so tables that load one widget per row empty the list before the next row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "characters/companions/hero_tag.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/text/text_helpers.h"
#include "gui/gui_widget_fixture.h"
#include "support/log_capture.h"

namespace {

// One definition mixes known keys, an unknown key and a bare word. The second name stands at the
// very end and still takes effect, so neither unknownKey nor word stops the reading of what
// follows.
TEST_F(GuiWidgetTest, DefinitionKeys) {
    GUIObject* w = Load(
        "(field OBJECT (name ok) (pos 10.5 20) (size 30 40) (onChangeOver OnChange) (onOver OnHover)\n"
        "  (default 1) (beforeBkg 1) (lockKeyb3D 2) (lockMouse3D 1) (enable 0) (lifeObject) (bateryObject)\n"
        "  (unknownKey 7) word\n"
        "  (img (name a)) (img (name b)) (imgBase base) (imgTmp (name t))\n"
        "  (imgIn (align RIGHT) (marginEdge 3)) (name okay))",
        true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->name, "okay");  // the last "name" wins
    EXPECT_EQ(w->ownerWindow, &window);
    EXPECT_FLOAT_EQ(w->x, 10.5f);
    EXPECT_FLOAT_EQ(w->y, 20);
    EXPECT_FLOAT_EQ(w->width, 30);
    EXPECT_FLOAT_EQ(w->height, 40);
    EXPECT_STREQ(w->onChangeOver.Name(), "OnChange");
    EXPECT_STREQ(w->onOver.Name(), "OnHover");
    EXPECT_EQ(window.defaultWidget, w);
    EXPECT_TRUE(w->beforeBackground);
    // The definition gives 2 here, so a flag counts as set for a value other than 1 as well.
    EXPECT_TRUE(w->keyboardLock3D);
    EXPECT_FALSE(w->enabled);
    EXPECT_TRUE(w->visible);
    // The two img lists and the imgBase word go into the same list, 2 + 1 = 3, while imgTmp is
    // kept apart in templateImages.
    EXPECT_EQ(w->images.images.count, 3);
    EXPECT_NE(w->images.Find("a"), nullptr);
    EXPECT_NE(w->images.Find("base"), nullptr);
    EXPECT_EQ(w->templateImages.images.count, 1);
    ASSERT_NE(w->innerImage, nullptr);
    EXPECT_EQ(w->innerImage->align, GUIMarginImage::kRight);
    EXPECT_FLOAT_EQ(w->innerImage->marginEdge, 3);
    EXPECT_EQ(w->kindBits, 0u);
    // The list must answer to the final name, although the widget was called ok earlier in the
    // same definition.
    EXPECT_EQ(window.widgets.Find("okay", 0), w);

    // Keys are case-sensitive; "default" 0 leaves the default widget alone.
    GUIObject* other = Load("(field OBJECT (Name x) (ENABLE 0) (default 0))", true);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->name.empty());
    EXPECT_TRUE(other->enabled);
    EXPECT_EQ(window.defaultWidget, w);
}

// The broken texts lack the second number of pos, the tag of heroCtrl, the second number of an
// inner widget's size, and the kind of the field itself. In the first one the default key is read
// before pos fails, so a pointer left in defaultWidget would lead to a widget the window did not
// keep.
TEST_F(GuiWidgetTest, MissingValueIsTheParconErrorAndTheWindowKeepsNothingOfTheWidget) {
    Load("(field OBJECT (name first))");
    for (const char* text : {"(field OBJECT (name second) (default 1) (pos 5))", "(field OBJECT (heroCtrl))",
                             "(field OBJECT (field OBJECT (name inner) (size 1)))", "(field)"}) {
        SCOPED_TRACE(text);
        try {
            Load(text);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // strstr compares bytes, so the message must carry its Polish letters in the same
            // encoding as this source.
            EXPECT_NE(std::strstr(e.text, "Spodziewałem się większej ilości danych"), nullptr) << e.text;
            EXPECT_NE(std::strstr(e.text, "Plik: data\\gui\\test.def"), nullptr) << e.text;
        }
        // The one widget is "first" from before the loop. For the third text this also means that
        // neither the outer nor the inner widget stayed in the list.
        EXPECT_EQ(window.widgets.widgets.count, 1);
        EXPECT_EQ(window.defaultWidget, nullptr);
    }
}

// One row: the window's name and the widget's keys go in, key is stored in the strings table with
// the text "Press", and hint is what GetHint must return, nullptr where no hint may be found.
struct HintCase {
    const char* what;
    const char* windowName;
    std::string definition;
    std::string key;  // the strings table's one entry
    const char* hint;
};

TEST_F(GuiWidgetTest, HintsComeFromTheKeyOrFromTheWindowAndWidgetNames) {
    const std::string name51(51, 'n');  // "guiHint.win." and 51 characters make 63
    // The last two rows stand on either side of the length limit: 12 + 51 = 63 characters are
    // still looked up, and one x more gives no hint although the table holds exactly that key. In
    // the "no name" row the bare prefix is in the table too, and a widget without a name must
    // still not find it.
    const HintCase cases[] = {
        {"window and widget", "win", "(name ok)", "guiHint.win.ok", "Press"},
        {"no window name", "", "(name ok)", "guiHint.ok", "Press"},
        {"given key", "win", "(name ok) (hint myKey)", "myKey", "Press"},
        {"missing key leaves the lookup", "win", "(hint nope) (name ok)", "guiHint.win.ok", "Press"},
        {"no name", "win", "(pos 1 1)", "guiHint.win.", nullptr},
        {"63 characters", "win", "(name " + name51 + ")", "guiHint.win." + name51, "Press"},
        {"64 characters", "win", "(name " + name51 + "x)", "guiHint.win." + name51 + "x", nullptr},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the table keeps the key of the row before from answering for this one. Table
        // and window name are both set before Load, so they are in place whether the hint is
        // resolved there or in GetHint.
        localStrings.Clear();
        localStrings.Set(c.key.c_str(), "Press");
        window.name = c.windowName;
        GUIObject* w = Load("(field OBJECT " + c.definition + ")");
        ASSERT_NE(w, nullptr);
        if (c.hint) {
            EXPECT_STREQ(w->GetHint(), c.hint);
        } else {
            EXPECT_EQ(w->GetHint(), nullptr);
        }
        // Deletes the row's widget, so w must not be used after this line.
        window.widgets.DeleteAll();
    }
}

// With objScrCoords set, pos counts from the corner of the screen and is converted to the window's
// units on loading: x becomes 100 - 50 = 50. The window's y is its bottom edge measured up from
// the screen's bottom, so its top edge lies 768 - 500 - 100 = 168 down, and y becomes 200 - 168 =
// 32.
TEST_F(GuiWidgetTest, AbsolutePositionsInAWindowThatSaysSo) {
    window.objScrCoords = true;
    window.referenceHeight = 768;
    window.x = 50;
    window.y = 500;
    window.width = 200;
    window.height = 100;
    GUIObject* w = Load("(field OBJECT (pos 100 200))", true);
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->x, 50);
    EXPECT_FLOAT_EQ(w->y, 32);  // the window's top edge lies 168 units below the screen's top
    // A value that is no number leaves its coordinate as it was, not moved a second time.
    GUIObject* kept = Load("(field OBJECT (pos 100 200) (pos nan 300))", true);
    ASSERT_NE(kept, nullptr);
    // The first pos has already turned 100 into 50. Taking the window's x off once more for the
    // nan would give 0.
    EXPECT_FLOAT_EQ(kept->x, 50);
    EXPECT_FLOAT_EQ(kept->y, 132);
}

// A window of 400 x 300 units at (100, 50) on an 800 x 600 reference screen shown at 1600 x 1200.
class GuiPlacementTest : public GuiWidgetTest {
protected:
    // The scaled members are the window's units times 2, set by hand and not computed. They stay
    // as they are when a test scales a widget by another factor.
    void SetUp() override {
        GuiWidgetTest::SetUp();
        window.x = 100;
        window.y = 50;
        window.width = 400;
        window.height = 300;
        window.scaledX = 200;
        window.scaledY = 100;
        window.scaledWidth = 800;
        window.scaledHeight = 600;
    }
};

TEST_F(GuiPlacementTest, ScalingGivesTheScreenRectangle) {
    GUIObject* w = Load("(field OBJECT (pos 10 120) (size 30 20))", true);
    ASSERT_NE(w, nullptr);
    // Widget y runs down from the window's top to the widget's bottom edge, window y runs up from
    // the screen's bottom, and screenY runs down from the screen's top. The window's top is 100 +
    // 600 = 700 pixels up and the widget's bottom 120 * 2 = 240 below that, so 460 up or 740 down.
    w->SetScreenSize(1600, 1200, 800, 600);
    EXPECT_FLOAT_EQ(w->scaleX, 2);
    EXPECT_FLOAT_EQ(w->screenX, 220);
    EXPECT_FLOAT_EQ(w->screenY, 740);  // 1200 - (100 + 600 - 240)
    EXPECT_FLOAT_EQ(w->screenWidth, 60);
    EXPECT_FLOAT_EQ(w->screenHeight, 40);
    // The integer edges are inclusive, hence the one pixel less than position plus size: right is
    // 220 + 60 - 1 = 279 and top is 740 - 40 + 1 = 701.
    EXPECT_EQ(w->left, 220);
    EXPECT_EQ(w->right, 279);
    EXPECT_EQ(w->bottom, 740);
    EXPECT_EQ(w->top, 701);

    // Two opposite corner pixels and one inside hit. The other four points lie one pixel beyond
    // the right, left, top and bottom edge.
    const struct {
        int32_t mx, my;
        bool hit;
    } points[] = {{220, 701, true}, {279, 740, true}, {250, 720, true}, {280, 740, false},
                  {219, 720, false}, {220, 700, false}, {220, 741, false}};
    for (const auto& p : points) {
        MouseAt(p.mx, p.my);
        EXPECT_EQ(w->HitTest(), p.hit) << p.mx << " " << p.my;
    }

    // Fractions truncate.
    w->SetScreenSize(1000, 750, 800, 600);  // scale 1.25
    // 200 + 10 * 1.25: the new scale applies to the widget's own offset, while the window's
    // scaledX is still the fixture's 200.
    EXPECT_FLOAT_EQ(w->screenX, 212.5f);
    EXPECT_EQ(w->left, 212);
    // The right edge is built on the truncated left one: 248.5 becomes 248, whereas starting from
    // 212.5 would give 249.
    EXPECT_EQ(w->right, 248);  // 212 + 37.5 - 1
}

TEST_F(GuiPlacementTest, MovingOnTheScreenAndIntoAnotherWindow) {
    auto* w = new Probe;
    w->x = 10;
    w->y = 120;
    w->width = 30;
    w->height = 20;
    window.AddWidget(w);
    w->SetScreenSize(1600, 1200, 800, 600);

    // MoveTo takes device pixels and carries the shift back into window units. From (220, 740) to
    // (300, 800) it is 80 and 60 pixels, which at scale 2 adds 40 and 30 units.
    w->MoveTo(300, 800);
    EXPECT_FLOAT_EQ(w->x, 50);   // 10 + 80 / 2
    EXPECT_FLOAT_EQ(w->y, 150);  // 120 + 60 / 2
    EXPECT_EQ(w->left, 300);
    EXPECT_EQ(w->bottom, 800);
    // A scale of 0 cannot turn pixels back into units, so the call must leave the widget where it
    // is. The scale is put back to 2 afterwards because the steps below depend on it.
    w->scaleY = 0;
    w->MoveTo(0, 0);
    EXPECT_FLOAT_EQ(w->screenX, 300);
    w->scaleY = 2;

    // The widget keeps its place on the reference screen: 100 + 50 = 150 from the left and
    // 600 - 350 + 150 = 400 from the top.
    GUIWindow other;
    other.width = 800;
    other.height = 600;
    w->MoveToWindow(&other);
    EXPECT_FLOAT_EQ(w->x, 150);
    EXPECT_FLOAT_EQ(w->y, 400);
    EXPECT_EQ(w->ownerWindow, &other);
    EXPECT_EQ(window.widgets.widgets.count, 0);
    EXPECT_EQ(other.widgets.widgets.count, 1);
    // The log holds this single entry, so AddWidget, SetScreenSize and MoveTo wrote nothing to it,
    // and moving to the window the widget is already in adds nothing either.
    EXPECT_EQ(w->log, "owner");
    w->MoveToWindow(&other);  // already there
    EXPECT_EQ(w->log, "owner");

    // After the window moved on the screen, the device height places the widget.
    other.scaledX = 40;
    other.scaledY = 0;
    other.scaledHeight = 600;
    // The units are the input here and the pixels the result: x and y stay 150 and 400, the scale
    // of 2 is kept from before, and the bottom edge comes to 600 - (0 + 600 - 800) = 800.
    w->RepositionInWindow();
    EXPECT_FLOAT_EQ(w->screenX, 150 * 2 + 40);
    EXPECT_FLOAT_EQ(w->screenY, 600 - (600 - 400 * 2));
    EXPECT_EQ(w->left, 340);
    other.widgets.DeleteAll();
}

// The widget covers x 100 to 180 and y 160 to 200, as pos gives its bottom-left corner, and the
// picture's own position is its bottom-left corner too. Centred across is 100 + (80 - 10) / 2 =
// 135 and centred down is 200 - (40 - 6) / 2 = 183. TOP gives y 160 + 4 + 6 = 170, RIGHT gives x
// 180 - 4 - 10 = 166.
TEST_F(GuiWidgetTest, TheInnerPictureIsAlignedInsideTheWidget) {
    const struct {
        const char* align;
        float x, y;
    } cases[] = {
        {"TOP", 135, 170},     // centred across; its top 4 below the widget's top (y 160)
        {"BOTTOM", 135, 196},  // its bottom 4 above the widget's bottom
        {"RIGHT", 166, 183},   // centred down; its right edge 4 inside
        {"LEFT", 104, 183},
        {"middle", 104, 183},  // any other word is left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        // Placed as it is loaded; fitting would give it the widget's corner.
        GUIObject* w = Load(std::string("(field OBJECT (pos 100 200) (size 80 40) (imgIn (align ") + c.align +
                                ") (marginEdge 4) (size 10 6)))",
                            true);
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(w->innerImage->x, c.x);
        EXPECT_FLOAT_EQ(w->innerImage->y, c.y);
        window.widgets.DeleteAll();
    }
}

TEST_F(GuiWidgetTest, BindingWordsSetTheirBits) {
    // ENEBLE is bit 1 and its inversion adds 2, VISIBLE is bit 4 and its inversion adds 8, so
    // "ENEBLE VISIBLE_INV" gives 1 + 4 + 8 = 13. Words add up in any position, and a word inside a
    // list of its own does not count.
    const struct {
        const char* words;
        uint8_t flags;
    } cases[] = {
        {"ENEBLE", 1},
        {"ENEBLE_INV", 3},
        {"VISIBLE", 4},
        {"VISIBLE_INV", 12},
        {"other ENEBLE", 1},
        {"ENEBLE VISIBLE_INV", 13},
        {"ENABLE", 0},  // only the data's spelling
        {"enEBLE visible", 0},
        {"(ENEBLE) VISIBLE", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        // Both keys get the same words and must read them alike. heroCtrl takes its first value as
        // the hero's tag, which must not be mistaken for a binding word.
        GUIObject* w = Load(std::string("(field OBJECT (actionCtrl ") + c.words + ") (heroCtrl KESH " + c.words + "))");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->actionFlags, c.flags);
        EXPECT_EQ(w->heroFlags, c.flags);
        EXPECT_EQ(w->heroTag, MakeTag4("KESH"));
        window.widgets.DeleteAll();
    }
    // A word that binds nothing is told with the file and the line it stands on.
    LogCapture log;
    Load("(field OBJECT (name play)\n    (actionCtrl enable)\n    (heroCtrl VELT VISIBLE visable))");
    EXPECT_NE(log.Text().find("test.def, line 2: actionCtrl: \"enable\" is no binding word"), std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find("test.def, line 3: heroCtrl: \"visable\" is no binding word"), std::string::npos)
        << log.Text();
    EXPECT_EQ(log.Text().find("VELT"), std::string::npos) << "the hero's tag is no binding word";
}

TEST_F(GuiWidgetTest, ActionBindsToANamedScreenOfTheWindow) {
    // The screen's name is looked up while the widget loads. This one comes before the screen
    // exists and is not bound later: the screen's list at the end holds only b.
    GUIObject* unbound = Load("(field OBJECT (name a) (action menu PLAY))");
    EXPECT_EQ(unbound->actionScreen, nullptr);  // no screens

    FakeScreen* menu = AddScreen("menu");
    GUIObject* bound = Load("(field OBJECT (name b) (action menu PLAYING))");
    EXPECT_EQ(bound->actionScreen, menu);
    // Only the first four characters of PLAYING go into the tag.
    EXPECT_EQ(bound->actionTag, MakeTag4("PLAY"));
    // A list in the place of the tag is not read as one. The widget still gets its screen, but
    // with tag 0 it does not enter the screen's bound list.
    GUIObject* untagged = Load("(field OBJECT (name c) (action menu (size 1 1)))");
    EXPECT_EQ(untagged->actionScreen, menu);
    EXPECT_EQ(untagged->actionTag, 0u);
    GUIObject* elsewhere = Load("(field OBJECT (name d) (action Menu PLAY))");  // screen names are exact
    EXPECT_EQ(elsewhere->actionScreen, nullptr);
    ASSERT_EQ(menu->bound.count, 1);
    EXPECT_EQ(menu->bound[0], bound);
}

// One row: keys is the widget's definition, screenState the value the fake screen reports, hero
// the tag of the active hero, and the last two are the flags expected after UpdateBinding.
struct BindingCase {
    const char* what;
    const char* keys;
    uint8_t screenState;
    uint32_t hero;
    bool enabled, visible;
};

TEST_F(GuiWidgetTest, BindingsFollowTheScreenAndTheHero) {
    FakeScreen* screen = AddScreen("s");
    const uint32_t velt = MakeTag4("VELT");
    const uint32_t kesh = MakeTag4("KESH");
    // The screen's state counts as on when it is not 0, and an _INV word turns the result round.
    // The last two rows show the order: the hero's binding is applied after the screen's, so kesh
    // hides what state 1 would show, and velt shows what state 0 would hide. Where the screen was
    // not found, the flags stay as loaded even though binding words are set.
    const BindingCase cases[] = {
        {"enabled by state", "(action s) (actionCtrl ENEBLE)", 1, 0, true, true},
        {"disabled without", "(action s) (actionCtrl ENEBLE)", 0, 0, false, true},
        {"any value counts", "(action s) (actionCtrl ENEBLE)", 7, 0, true, true},
        {"inverted", "(action s) (actionCtrl ENEBLE_INV VISIBLE)", 1, 0, false, true},
        {"visible", "(action s) (actionCtrl VISIBLE)", 0, 0, true, false},
        {"visible inverted", "(action s) (actionCtrl VISIBLE_INV)", 0, 0, true, true},
        {"no screen: no change", "(action gone) (actionCtrl ENEBLE VISIBLE)", 0, 0, true, true},
        {"hero shown", "(heroCtrl VELT VISIBLE)", 0, velt, true, true},
        {"other hero hidden", "(heroCtrl VELT VISIBLE)", 0, kesh, true, false},
        {"every other hero", "(heroCtrl VELT VISIBLE_INV)", 0, kesh, true, true},
        {"not for the named one", "(heroCtrl VELT VISIBLE_INV)", 0, velt, true, false},
        {"the hero wins", "(action s) (actionCtrl VISIBLE) (heroCtrl VELT VISIBLE)", 1, kesh, true, false},
        {"the hero wins back", "(action s) (actionCtrl VISIBLE) (heroCtrl VELT VISIBLE)", 0, velt, true, true},
    };
    for (const BindingCase& c : cases) {
        SCOPED_TRACE(c.what);
        screen->state = c.screenState;
        activeHeroTag = c.hero;
        GUIObject* w = Load(std::string("(field OBJECT ") + c.keys + ")");
        ASSERT_NE(w, nullptr);
        w->UpdateBinding();
        EXPECT_EQ(w->enabled, c.enabled);
        EXPECT_EQ(w->visible, c.visible);
        window.widgets.DeleteAll();
    }
    // Set back to 0, so that a hero binding tested elsewhere does not meet the last row's velt.
    activeHeroTag = 0;
}

// UpdateBinding runs four times in a row of states 1, 0, 0, and the log must show one enable
// entry, at the change from 1 to 0. The digit in enable1 is not the new state, since the widget
// ends up disabled.
TEST_F(GuiWidgetTest, ABindingChangesEnabledOnlyWhenItDiffers) {
    FakeScreen* screen = AddScreen("s");
    auto* w = new Probe;
    w->actionScreen = screen;
    w->actionFlags = GUIObject::kBindEnabled;
    window.AddWidget(w);
    screen->state = 1;
    w->UpdateBinding();
    EXPECT_EQ(w->log, "bind");
    screen->state = 0;
    w->UpdateBinding();
    w->UpdateBinding();
    EXPECT_EQ(w->log, "bind bind enable1 bind");
    EXPECT_FALSE(w->enabled);
}

TEST_F(GuiWidgetTest, InputHooksAndTheOverState) {
    Probe* w = AddProbe("w", 10, 10, 20, 20);
    MouseAt(15, 15);
    // The two arguments allow the mouse and the keyboard. The first call inside logs enter and
    // over, the second just over, the first one outside logs leave and the second nothing.
    w->HandleInput(true, true);
    w->HandleInput(true, true);
    MouseAt(50, 50);
    w->HandleInput(true, true);
    w->HandleInput(true, true);
    EXPECT_EQ(w->log, "enter over over leave");
    // Leaving does not clear activeWidget; it still names the widget entered last.
    EXPECT_EQ(activeWidget, w);

    // Edges reach the widget wherever the mouse is; a release beats a press of the same button.
    const struct {
        int32_t mx;
        // Bit 1 is the left button's release, 2 the right one's, 4 the left press and 8 the right
        // press. In heard, L or R is the button, U or D its direction, and the digit tells whether
        // the widget was over. With 5 = 1 + 4 the release alone is heard, while 8 | 4 reports both
        // buttons.
        uint8_t edges;
        bool mouseAllowed;
        const char* heard;
    } cases[] = {
        {50, 1, true, "LU0"},  // released outside
        {15, 1, true, "enter over LU1"},
        {15, 4, true, "enter over LD1"},
        {15, 5, true, "enter over LU1"},
        {15, 2 | 8, true, "enter over RU1"},
        {15, 8 | 4, true, "enter over LD1 RD1"},
        {15, 1, false, "LU0"},  // no mouse for the widget: never over, still hears the edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        // The state left by the row before would otherwise swallow this row's enter or add a
        // leave.
        w->over = false;
        w->log.clear();
        MouseAt(c.mx, 15, c.edges);
        w->HandleInput(c.mouseAllowed, true);
        EXPECT_EQ(w->log, c.heard);
    }
}

TEST_F(GuiWidgetTest, TheWindowListDrivesWidgetsWithoutParent) {
    Probe* a = AddProbe("a", 0, 0, 100, 100);
    Probe* b = AddProbe("b", 50, 50, 150, 150);  // overlaps a
    Probe* off = AddProbe("off", 0, 0, 100, 100);
    off->enabled = false;
    Probe* hidden = AddProbe("hidden", 0, 0, 100, 100);
    hidden->visible = false;
    // The point lies inside all four rectangles. Overlapping widgets do not shield each other, so
    // a and b are both over, and the press shows the difference between a disabled widget, which
    // still hears it, and a hidden one, which does not.
    MouseAt(60, 60, GUIManager::kLeftPressed);
    window.widgets.HandleInput(true, true);
    EXPECT_TRUE(a->over);
    EXPECT_TRUE(b->over);
    EXPECT_EQ(a->log, "bind enter over LD1");
    EXPECT_EQ(off->log, "bind LD0");  // disabled: not over, but its binding and the edges
    EXPECT_FALSE(off->over);
    EXPECT_EQ(hidden->log, "bind");
}

TEST_F(GuiWidgetTest, ParentsDriveTheirChildren) {
    Probe* parent = AddProbe("parent", 0, 0, 100, 100);
    Probe* child = AddProbe("child", 10, 10, 20, 20);
    Probe* off = AddProbe("off", 10, 10, 20, 20);
    Probe* hidden = AddProbe("hidden", 10, 10, 20, 20);
    ASSERT_TRUE(parent->AddChild(child));
    ASSERT_TRUE(parent->AddChild(off));
    ASSERT_TRUE(parent->AddChild(hidden));
    off->enabled = false;
    hidden->visible = false;
    child->keyboardLock3D = true;

    MouseAt(15, 15);
    window.widgets.HandleInput(true, false);
    // The entry child:child shows that the parent is told when its child is entered.
    EXPECT_EQ(parent->log, "bind enter over child:child");
    EXPECT_EQ(child->log, "bind enter over");  // the list updates its binding, its parent its input
    EXPECT_EQ(off->log, "bind");
    EXPECT_EQ(hidden->log, "bind");
    EXPECT_FALSE(window.keyboardLocked3D);  // keyboard not allowed

    // Called on the parent, not on the list, so the child is reached through the tree. With the
    // keyboard allowed this time, the lock of the child under the mouse passes to the window.
    parent->HandleInput(true, true);
    EXPECT_TRUE(window.keyboardLocked3D);

    child->log.clear();
    // The mouse has not moved and the child was still over, yet once its parent hides it, it hears
    // nothing, not even a leave.
    parent->SetChildrenShown(false);
    parent->HandleInput(true, true);
    EXPECT_EQ(child->log, "");

    // Enabling passes down the tree.
    parent->SetEnabled(true, false);
    // The children are still not shown at this point, which does not keep SetEnabled from reaching
    // them.
    EXPECT_EQ(child->log, "enable0");
}

TEST_F(GuiWidgetTest, AWidgetNeverBecomesItsOwnAncestor) {
    LogCapture log;
    GUIObject* a = Load("(field OBJECT (name a))");
    GUIObject* b = Load("(field OBJECT (name b) (parent a))");
    // The second parent key names no widget, so the link to b made by the first one must stay.
    GUIObject* c = Load("(field OBJECT (name c) (parent b) (parent nobody))");
    ASSERT_EQ(b->parent, a);
    ASSERT_EQ(c->parent, b);
    // Either call would close a ring, the first through b and the second at once. Both are refused
    // before anything is changed, so a keeps no parent and its single child.
    EXPECT_FALSE(c->AddChild(a));
    EXPECT_FALSE(a->AddChild(a));
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->children.count, 1);
    EXPECT_NE(log.Text().find("\"a\" cannot become a child of \"c\""), std::string::npos) << log.Text();

    // A template whose duplicate names would make a clone its own grandparent.
    GUIWindow templ;
    templ.referenceWidth = 800;
    templ.referenceHeight = 600;
    // While this text loads, b finds just the first dup, and the second dup then goes below b, a
    // plain chain of three. In a copy that finds parents by name, both dups answer to the same
    // one, so b would be sent below the dup that is its own child.
    data.Write("data\\gui\\t.def",
               "(field OBJECT (name dup))\n"
               "(field OBJECT (name b) (parent dup))\n"
               "(field OBJECT (name dup) (parent b))\n");
    Parcon file;
    ASSERT_TRUE(file.Load("data\\gui\\t.def", true));
    ParconCursor root(file.root);
    while (root.NextList()) {
        ParconCursor entry(root.CurrentList());
        templ.CreateWidget(entry, nullptr);
    }
    GUIWindow copy;
    copy.widgets.CloneFrom(templ.widgets, &copy);
    GUIObject* b2 = copy.FindWidget("b", 0);
    ASSERT_NE(b2, nullptr);
    ASSERT_EQ(b2->children.count, 1);
    EXPECT_EQ(b2->parent, nullptr);  // refused: its child is named like its template's parent
    EXPECT_NE(log.Text().find("\"b\" cannot become a child of \"dup\""), std::string::npos) << log.Text();
    // Visibility passes down the tree and not up: hiding the child leaves b2 visible.
    b2->children[0]->visible = false;
    EXPECT_TRUE(b2->IsVisibleInTree());
    EXPECT_FALSE(b2->children[0]->IsVisibleInTree());
    // Drawing follows the children, so it comes to an end only if the copy's tree has no ring.
    copy.widgets.Render(false);
}

TEST_F(GuiWidgetTest, DeletingAWidgetUnlinksItsTree) {
    GUIObject* a = Load("(field OBJECT (name a))");
    GUIObject* b = Load("(field OBJECT (name b) (parent a))");
    GUIObject* c = Load("(field OBJECT (name c) (parent b))");
    a->visible = false;
    EXPECT_FALSE(c->IsVisibleInTree());
    a->visible = true;
    a->SetChildrenShown(false);  // a tab that hides its page: the visible flags alone count
    EXPECT_TRUE(a->IsVisibleInTree());
    EXPECT_TRUE(c->IsVisibleInTree());
    a->SetChildrenShown(true);
    // Set directly and not through SetEnabled, so c's own flag stays true and the answer has to
    // come from walking up the parents.
    a->enabled = false;
    EXPECT_FALSE(c->IsEnabledInTree());
    // A second parent takes the widget from the first.
    GUIObject* d = Load("(field OBJECT (name d) (parent a) (parent c))");
    EXPECT_EQ(d->parent, c);
    ASSERT_EQ(a->children.count, 1);
    EXPECT_EQ(a->children[0], b);

    // Remove takes the widget out of the list and leaves the deletion to the caller. Deleting b
    // must then cut both links, the one in a's children and the one in c's parent, without
    // deleting c, which is still in the list.
    ASSERT_TRUE(window.widgets.Remove(b));
    delete b;
    EXPECT_EQ(a->children.count, 0);
    EXPECT_EQ(c->parent, nullptr);
    ASSERT_TRUE(window.widgets.Remove(c));
    delete c;
    EXPECT_EQ(d->parent, nullptr);
}

TEST_F(GuiWidgetTest, FieldsBecomeChildrenAndListsAreParentsOnlyWhenTheyAreLists) {
    GUIObject* w = Load("(field OBJECT (name box) (field OBJECT (name inner) (pos 5 6)) (field label (name x)))");
    ASSERT_NE(w, nullptr);
    GUIObject* inner = window.FindWidget("inner", 0);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(w->children.count, 1);
    EXPECT_EQ(w->children[0], inner);
    EXPECT_EQ(inner->parent, w);
    EXPECT_FLOAT_EQ(inner->x, 5);  // relative to the window
    // These are box and inner. The field of kind label makes no widget and does not disturb its
    // neighbours.
    EXPECT_EQ(window.widgets.widgets.count, 2);
    EXPECT_EQ(inner->GetParentList(), nullptr);
    // The bit alone decides: GetParentList goes by kindBits, even for a parent created as a plain
    // OBJECT.
    w->kindBits |= kGuiListKind;
    EXPECT_EQ(inner->GetParentList(), w);
    EXPECT_FALSE(inner->IsSelectedInList());
}

TEST_F(GuiWidgetTest, ACopyTakesTheLookButNotTheTreeHintOrState) {
    FakeScreen* screen = AddScreen("s");
    localStrings.Set("tip", "Tip");
    GUIObject* parent = Load("(field OBJECT (name parent))");
    GUIObject* w = Load(
        "(field OBJECT (name w) (pos 10 20) (size 30 40) (onOver Hover) (onChangeOver Change) (beforeBkg 1)\n"
        "  (lockKeyb3D 1) (enable 0) (hint tip) (parent parent) (action s TAG) (actionCtrl VISIBLE)\n"
        "  (heroCtrl VELT ENEBLE) (img (name a) (alpha 9)) (imgTmp (name t)) (imgIn (align TOP))\n"
        "  (field OBJECT (name kid)))");
    ASSERT_NE(w, nullptr);
    // These values are set after loading, so that finding them in the copy, or missing them there,
    // says something about Clone and not about the parser.
    w->kindBits = 0x81;
    w->visible = false;
    w->over = w->wasOver = true;
    w->insertTick = 12;

    std::unique_ptr<GUIObject> copy = w->Clone();
    EXPECT_EQ(copy->kindBits, 0x81u);
    EXPECT_EQ(copy->name, "w");
    EXPECT_FLOAT_EQ(copy->x, 10);
    EXPECT_FLOAT_EQ(copy->height, 40);
    EXPECT_FLOAT_EQ(copy->screenY, w->screenY);
    EXPECT_EQ(copy->right, w->right);
    EXPECT_STREQ(copy->onOver.Name(), "Hover");
    EXPECT_STREQ(copy->onChangeOver.Name(), "Change");
    EXPECT_TRUE(copy->beforeBackground);
    EXPECT_TRUE(copy->keyboardLock3D);
    EXPECT_FALSE(copy->visible);
    EXPECT_EQ(copy->actionTag, MakeTag4("TAG"));
    EXPECT_EQ(copy->actionFlags, GUIObject::kBindVisible);
    EXPECT_EQ(copy->heroTag, MakeTag4("VELT"));
    EXPECT_EQ(copy->heroFlags, GUIObject::kBindEnabled);
    ASSERT_EQ(copy->images.images.count, 1);
    EXPECT_NE(copy->images.images[0], w->images.images[0]);  // deep
    EXPECT_EQ(copy->images.images[0]->alpha, 9);
    EXPECT_EQ(copy->templateImages.images.count, 1);
    ASSERT_NE(copy->innerImage, nullptr);
    EXPECT_NE(copy->innerImage.get(), w->innerImage.get());
    EXPECT_EQ(copy->innerImage->align, GUIMarginImage::kTop);

    // The source was loaded with enable 0, so this flag goes back to its default, unlike visible,
    // which was copied as false.
    EXPECT_TRUE(copy->enabled);
    EXPECT_EQ(copy->GetHint(), nullptr);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->children.count, 0);
    // The tag and the flags of the binding are copied but the screen is not: the copy belongs to
    // no window yet and so has no screens to find one in.
    EXPECT_EQ(copy->actionScreen, nullptr);
    EXPECT_FALSE(copy->over || copy->wasOver);
    EXPECT_EQ(copy->insertTick, 0);
    EXPECT_EQ(copy->ownerWindow, nullptr);
    EXPECT_EQ(w->parent, parent);
    EXPECT_EQ(w->actionScreen, screen);
}

TEST_F(GuiWidgetTest, DrawingThePicturesAndTheVisibleChildren) {
    const std::string picture = "(def (screenSize 800 600) (fileName data\\gui\\btn))";
    GUIObject* w = Load("(field OBJECT (name w) (pos 100 200) (size 64 32) (img (name a) (alpha 255) " + picture +
                        ") (imgTmp (name t) (alpha 255) " + picture + "))");
    GUIObject* kid = Load("(field OBJECT (name kid) (parent w) (pos 300 400) (size 8 8) (img (alpha 255) " +
                          picture + "))");
    GUIObject* hiddenKid = Load("(field OBJECT (name hid) (parent w) (img (alpha 255) " + picture + "))");
    ASSERT_TRUE(w && kid && hiddenKid);
    hiddenKid->visible = false;
    // Empties the trace so that the count below covers the Render call alone.
    nd.backend->trace.clear();

    w->Render();  // its picture (not the template one) and the visible child
    std::vector<std::string> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    std::vector<SharedVertex> v = Last();
    ASSERT_EQ(v.size(), 4u);
    // The last quad is the child's, so children are drawn after their parent. Vertex 1 is the
    // bottom-left corner.
    EXPECT_FLOAT_EQ(v[1].x, 300);
    EXPECT_FLOAT_EQ(v[1].y, 200);  // bottom-up: 600 - 400

    nd.backend->trace.clear();
    w->SetChildrenShown(false);
    window.widgets.Render(false);  // children are drawn only by their parents
    EXPECT_EQ(Draws().size(), 1u);
    // The trace is not cleared between the two calls, so a count still at 1 means that this pass
    // drew nothing.
    window.widgets.Render(true);
    EXPECT_EQ(Draws().size(), 1u);

    nd.backend->trace.clear();
    w->DrawBox(0x80112233u, 0);
    // The second argument is a height: with 10 the box rises from the widget's bottom edge at 600
    // - 200 = 400 to 410, across the full width from 100 to 164. Of the call with 0 only the fact
    // that it draws is checked.
    w->DrawBox(0x80112233u, 10);
    draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    v = Last();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[1].x, 100);
    EXPECT_FLOAT_EQ(v[1].y, 400);
    EXPECT_FLOAT_EQ(v[0].y, 410);
    EXPECT_FLOAT_EQ(v[2].x, 164);
    EXPECT_EQ(v[0].colour, 0x80112233u);
}

}  // namespace
