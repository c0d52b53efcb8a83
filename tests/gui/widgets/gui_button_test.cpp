// The button's per-frame input, its events in order, its shortcut, and the extended button's
// closer and cursor-mode switches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/key_bindings.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "foundation/system/mouse.h"
#include "gui/widgets/gui_button.h"
#include "gui/manager/gui_manager.h"
#include "gui/gui_window_fixture.h"
#include "screens/widgets/gui_button_ex.h"
#include "support/log_capture.h"

namespace {

// The C function behind the script's note(). lua_tostring gives null for a value that is neither a
// string nor a number, and such a value is noted as "?" instead of building a string from null.
// Returning 0 tells Lua that no results are left on the stack.
int LuaNote(lua_State* L) {
    Note(lua_tostring(L, 1) ? lua_tostring(L, 1) : "?");
    return 0;
}

// Each script callback notes its tag and the held-buttons argument.
constexpr const char* kCallbacks = R"(
function Hook(tag) return function(name, over, held) note(tag .. ':' .. tostring(held)) end end
Down = Hook('down') Up = Hook('up') Click = Hook('click') Key = Hook('key')
RDown = Hook('rdown') RUp = Hook('rup') RClick = Hook('rclick')
canDown = 1
function Can(name, over, held) note('can') return canDown end
)";

// Notes what reaches the owner window, so the trail shows where the window's handlers fall among
// the script hooks and the parent's handlers.
class HookWindow : public GUIWindow {
public:
    void OnButtonClick(GUIButton*) override { Note("win:click"); }
    void OnButtonDown(GUIButton*) override { Note("win:down"); }
    void OnButtonShortcut(GUIButton*) override { Note("win:key"); }
};

class HookParent : public GUIObject {
public:
    void OnChildClick(GUIObject*) override { Note("parent:click"); }
    void OnChildDown(GUIObject*) override { Note("parent:down"); }
    void OnChildShortcutKey(GUIObject*) override { Note("parent:key"); }
};

// Adds its own name to each note, so that two buttons lying on the same spot can be told apart in
// the trail.
class WheelButton : public GUIButton {
public:
    void OnWheelUp() override { Note("up:" + name); }
    void OnWheelDown() override { Note("down:" + name); }
};

// The screen a button acts for.
class ClickScreen : public GUIScreen {
public:
    void OnWidgetClick(GUIObject* widget) override { Note("screen:" + widget->name); }
};

// Casts the data to a std::string, so a test that lets this run must pass a string or null; null
// is noted as "fn".
void NoteClick(GUIButton*, void* data) { Note(data ? *static_cast<std::string*>(data) : "fn"); }

class GuiButtonTest : public GuiWindowTest {
protected:
    // The base set-up goes first, because the script state used below must exist. The button
    // covers x 100 to 300 and y 200 to 240, and reports to the recording window and parent instead
    // of loaded ones.
    void SetUp() override {
        GuiWindowTest::SetUp();
        mouse.Reset();
        localStrings.Clear();
        lua_register(scriptState, "note", LuaNote);
        RunScript(kCallbacks);
        button = std::make_unique<GUIButton>();
        button->name = "b";
        button->left = 100;
        button->top = 200;
        button->right = 300;
        button->bottom = 240;
        button->ownerWindow = &hooks;
        parent.AddChild(button.get());
        // Each entry pairs a callback member of the button with the name of a function defined in
        // kCallbacks. The hooks are bound by name, so the two lists must agree.
        for (auto [callback, function] : {std::pair{&GUIButton::onDown, "Down"}, {&GUIButton::onUp, "Up"},
                                          {&GUIButton::onClick, "Click"}, {&GUIButton::onRDown, "RDown"},
                                          {&GUIButton::onRUp, "RUp"}, {&GUIButton::onRClick, "RClick"},
                                          {&GUIButton::onCheckCanDown, "Can"}, {&GUIButton::onShortcutKey, "Key"}})
            ((*button).*callback).SetName(function);
    }
    // The button is destroyed first, while the window and parent it points to still exist.
    // Bindings and strings are global, so they are emptied here to keep them out of the next test.
    void TearDown() override {
        button.reset();
        mouse.Reset();
        keyBindings.Clear();
        localStrings.Clear();
        GuiWindowTest::TearDown();
    }

    // One input step with the mouse over the button or beside it.
    void Frame(GUIButton& b, bool over, uint32_t down, uint32_t pressed) {
        // x 150 lies inside the button's 100 to 300 and x 500 beside it; y 220 is within its
        // height in both cases, so x alone decides.
        MouseAt(over ? 150 : 500, 220);
        mouse.buttons = down;
        mouse.pressed = pressed;
        // Cleared because a double click counts as a press too and would add one that the step did
        // not ask for.
        mouse.doubleClicked = 0;
        b.HandleInput(true, true);
    }
    // Marks the key as held and as newly pressed, after a reset that keeps the key of an earlier
    // strike from counting again.
    static void Strike(int code) {
        keyboard.Reset();
        keyboard.snapshot.SetDown(code, true);
        keyboard.snapshot.SetPressed(code, true);
    }

    // Declared before the button, so they outlive it even if it is destroyed with the fixture.
    HookWindow hooks;
    HookParent parent;
    std::unique_ptr<GUIButton> button;
};

// Follows one press and release through all receivers: script hook, parent, window, click function
// and screen. The order in the expected trail is the contract being checked.
TEST_F(GuiButtonTest, AClickRunsItsEventsInOrderAndHandsTheFunctionItsData) {
    ClickScreen screen;
    button->actionScreen = &screen;
    hooks.modalResult = 2;
    button->modalKind = GUIButton::kModalOk;
    // The string is handed over as owned data, so the test does not delete it; NoteClick reads it
    // back through its data pointer.
    button->SetClickAction(NoteClick, OwnedCloseObject(new std::string("fn:data")));
    Frame(*button, true, 1, 1);
    // The permission hook runs before anything else, and the down hook already sees its own button
    // as held, hence "down:1".
    EXPECT_EQ(Trail(), "can down:1 parent:down win:down");
    EXPECT_TRUE(button->leftPressed);
    Trail().clear();
    Frame(*button, true, 0, 0);
    // By the time the release hooks run, the left button no longer counts as held, and an empty
    // set of held buttons reaches the script as nil rather than 0.
    EXPECT_EQ(Trail(), "up:nil click:nil parent:click win:click fn:data screen:b");
    EXPECT_EQ(hooks.modalResult, GUIButton::kModalOk);
    EXPECT_EQ(activeWidget, button.get());

    // The shortcut runs the same effects with its own hooks, and no screen action.
    Trail().clear();
    // With the kind back at 0, the shortcut must overwrite the result left by the click:
    // modalResult goes from kModalOk to 0, which shows that a kind of 0 is written as well.
    button->modalKind = 0;
    button->shortcut.SetSingleKey('k');
    Strike('k');
    // The first argument is false here and the shortcut still has to run, so it does not depend on
    // the permission that the mouse steps pass as true.
    button->HandleInput(false, true);
    EXPECT_EQ(Trail(), "key:nil parent:key win:key fn:data");
    EXPECT_EQ(hooks.modalResult, 0);
}

// Runs short sequences of frames against one button. A release fires the up hook wherever the
// mouse is, while a click needs the press and the release both over the button.
TEST_F(GuiButtonTest, PressesCountOverTheButtonAndReleasesAnywhere) {
    // One frame: the mouse position, the held and newly pressed button bits (1 left, 2 right), and
    // a script to run before the input.
    struct Step {
        bool over;
        uint32_t down, pressed;
        const char* script = nullptr;
    };
    // The held argument follows the presses the button itself has accepted, not the mouse. Both
    // pressed at once gives "down:1" although the mouse reports 3. In the fourth case both are
    // released in one frame, yet the left is handled first and still sees the right one: "up:2
    // click:2", then "rup:nil".
    const struct {
        const char* name;
        std::vector<Step> steps;
        const char* trail;
    } cases[] = {
        {"press over, move off, release", {{true, 1, 1}, {false, 1, 0}, {false, 0, 0}},
         "can down:1 parent:down win:down up:nil"},
        {"press outside, release over", {{false, 1, 1}, {true, 1, 0}, {true, 0, 0}}, ""},
        {"both pressed in one frame: the left only", {{true, 3, 3}, {true, 0, 0}},
         "can down:1 parent:down win:down up:nil click:nil parent:click win:click"},
        {"a right press while the left is held",
         {{true, 1, 1}, {true, 3, 2}, {true, 0, 0}},
         "can down:1 parent:down win:down can rdown:3 up:2 click:2 parent:click win:click rup:nil "
         "rclick:nil"},
        {"onCheckCanDown 0 blocks, a later 1 allows",
         {{true, 1, 1, "canDown = 0"}, {true, 0, 0}, {true, 1, 1, "canDown = 1"}},
         "can can down:1 parent:down win:down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case ends with the left button pressed, and an accepted press would otherwise
        // carry over into the next sequence, so both flags are cleared by hand.
        button->leftPressed = button->rightPressed = false;
        Trail().clear();
        for (const Step& s : c.steps) {
            if (s.script) RunScript(s.script);
            Frame(*button, s.over, s.down, s.pressed);
        }
        EXPECT_EQ(Trail(), c.trail);
    }
    // A double click is a press as well.
    Trail().clear();
    // The last case left the button pressed and canDown at 1. The flag has to be cleared for a new
    // press to count, while the script value is needed as it is for the press to be allowed.
    button->leftPressed = false;
    MouseAt(150, 220);
    // No button is held or newly pressed, so the down events can come only from the double click.
    mouse.buttons = mouse.pressed = 0;
    mouse.doubleClicked = 1;
    button->HandleInput(true, true);
    EXPECT_EQ(Trail(), "can down:1 parent:down win:down");
}

// Both buttons cover the same rectangle. The first one to handle the input takes the wheel bit out
// of the mouse state, so the order of the calls decides who gets the step.
TEST_F(GuiButtonTest, AWheelStepReachesOnlyTheFirstButtonUnderTheMouse) {
    WheelButton a, b;
    for (auto [w, n] : {std::pair{&a, "a"}, {&b, "b"}}) {
        w->name = n;
        w->left = 100, w->top = 200, w->right = 300, w->bottom = 240;
    }
    Frame(a, true, 0, GUIButton::kWheelDown);
    // Called directly, because Frame would set the pressed bits again and hide whether the first
    // button had used them up.
    b.HandleInput(true, true);
    EXPECT_EQ(Trail(), "down:a");
    EXPECT_FALSE(mouse.WasPressed(GUIButton::kWheelDown));
}

// Loads a button for each form of the shortcutKey option and checks three things: whether the key
// fires, whether the press is used up, and which caption is shown.
TEST_F(GuiButtonTest, ShortcutsFollowTheirKeysAndTheirFlag) {
    localStrings.Set("shortcut", "Key:");
    localStrings.Set("key.f1", "F1");
    localStrings.Set("key.j", "J");
    auto* jump = new KeyBinding("jump");
    jump->SetSingleKey('j');
    keyBindings.Add(jump);
    const int f1 = KeyCode("f1");
    // INACTIVE stops the key but keeps the caption. LOCAL, in either case, looks the next word up
    // among the key bindings, so "local jump" answers to 'j' and shows the binding's key, while an
    // unknown binding name gives neither key nor caption.
    const struct {
        const char* words;
        int key;
        const char* trail;
        const char* caption;
    } cases[] = {
        {"f1", f1, "key:nil parent:key win:key", "Key: [F1]"},
        {"INACTIVE f1", f1, "", "Key: [F1]"},
        {"ANY_KEY", f1, "", nullptr},
        {"local jump", 'j', "key:nil parent:key win:key", "Key: [J]"},
        {"LOCAL nothing", 'j', "", nullptr},
        {"a b c d e", 'd', "key:nil parent:key win:key", nullptr},  // four keys at most
        {"a b c d e", 'e', "", nullptr},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        GUIWindow& w = LoadWindow(std::string("(screenSize 800 600) (size 800 600) (field BUTTON (name s)"
                                              " (onShortcutKey Key) (shortcutKey ") + c.words + "))",
                                  "w" + std::to_string(++file) + ".win");
        auto* b = dynamic_cast<GUIButton*>(w.FindWidget("s", kGuiButtonKind));
        ASSERT_NE(b, nullptr);
        // The loaded button is lent to the recording window and parent, so that its events land in
        // the trail. Both links are undone at the end of the round, before the next window is
        // loaded.
        b->ownerWindow = &hooks;
        parent.AddChild(b);
        Trail().clear();
        Strike(c.key);
        b->HandleInput(false, true);
        EXPECT_EQ(Trail(), c.trail);
        // A key that worked is taken from every later reader of the frame.
        EXPECT_EQ(keyboard.WasPressed(c.key), Trail().empty());
        // Declared outside the call because the returned caption may point into it and is read
        // afterwards.
        std::string buffer;
        const char* caption = b->GetShortcutText(buffer);
        EXPECT_STREQ(caption ? caption : "(none)", c.caption ? c.caption : "(none)");
        parent.RemoveChild(b);
        b->ownerWindow = &w;
    }
}

// A clone takes over the plain keys, the active flag, the hooks, the modal kind and clearInfo, but
// neither the link to a named key binding nor the dragging flag given by inactiveOnMoving.
TEST_F(GuiButtonTest, ACopyKeepsTheKeysButNotThePlayersBinding) {
    auto* jump = new KeyBinding("jump");
    jump->SetSingleKey('j');
    keyBindings.Add(jump);
    GUIWindow& w = LoadWindow(
        "(screenSize 800 600) (size 800 600) (field BUTTON (name s) (onClick Click) (shortcutKey INACTIVE LOCAL jump)"
        " (kindModal cancel) (inactiveOnMoving 1) (clearInfo done))"
        " (field BUTTON (name t) (shortcutKey x y))");
    auto* local = dynamic_cast<GUIButton*>(w.FindWidget("s", 0));
    auto* keys = dynamic_cast<GUIButton*>(w.FindWidget("t", 0));
    ASSERT_TRUE(local && keys);
    EXPECT_EQ(local->shortcut.alternative, jump);
    std::unique_ptr<GUIObject> clone = local->Clone();
    auto* copy = dynamic_cast<GUIButton*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->shortcut.alternative, nullptr);
    EXPECT_EQ(copy->shortcut.active, 0);
    EXPECT_STREQ(copy->onClick.Name(), "Click");
    EXPECT_EQ(copy->modalKind, GUIButton::kModalCancel);
    EXPECT_FALSE(copy->inactiveWhileDragging);
    EXPECT_EQ(copy->clearInfo, "done");
    // Assigning the new clone destroys the first one, so the raw pointer into it is dead until the
    // next line sets it again.
    clone = keys->Clone();
    copy = dynamic_cast<GUIButton*>(clone.get());
    EXPECT_EQ(copy->shortcut.keyCount, 2);
    EXPECT_EQ(copy->shortcut.keys[1], 'y');
    EXPECT_EQ(copy->shortcut.active, 1);

    // The keyboard belongs to a window that captured it: no shortcut.
    keys->ownerWindow->keyboardCaptured = true;
    keys->onShortcutKey.SetName("Key");
    Strike('x');
    keys->HandleInput(false, true);
    EXPECT_EQ(Trail(), "");
}

// "ok" and "cancel" set the modal kind; any other word leaves 0 and is reported with its file and line.
TEST_F(GuiButtonTest, AnUnknownModalKindWarnsNamingTheFileAndLine) {
    const struct {
        const char* word;
        int kind;
        bool warned;
    } cases[] = {
        {"ok", GUIButton::kModalOk, false},
        {"cancel", GUIButton::kModalCancel, false},
        {"Cancel", 0, true},  // words are compared exactly
        {"close", 0, true},
        {"\"\"", 0, true},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The capture lives for one round, so the text checked below belongs to the current word.
        LogCapture log;
        const std::string name = "modal" + std::to_string(++file) + ".win";
        GUIWindow& w = LoadWindow(std::string("(screenSize 800 600) (size 800 600)\n\n") +
                                      "(field BUTTON (name b)\n (kindModal " + c.word + "))",
                                  name);
        auto* b = dynamic_cast<GUIButton*>(w.FindWidget("b", 0));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->modalKind, c.kind);
        if (c.warned) {
            EXPECT_NE(LogCapture::Text().find("warning: "), std::string::npos) << LogCapture::Text();
            EXPECT_NE(LogCapture::Text().find(name + ", line 4: kindModal"), std::string::npos) << LogCapture::Text();
        } else {
            EXPECT_EQ(LogCapture::Text().find("kindModal"), std::string::npos) << LogCapture::Text();
        }
    }
}

// Counts destructor calls to follow who owns the click data. NoteClick would misread a CloseToken
// as a string, so the button must not be clicked here.
TEST_F(GuiButtonTest, OwnedDataGoesWhenReplacedOrCleared) {
    int deleted = 0;
    button->SetClickAction(NoteClick, OwnedCloseObject(new CloseToken(&deleted)));
    // The second owned token replaces the first, which is deleted at that moment: the count
    // becomes 1.
    button->SetClickAction(NoteClick, OwnedCloseObject(new CloseToken(&deleted)));
    EXPECT_EQ(deleted, 1);
    CloseToken kept(&deleted);
    // Replacing the second owned token brings the count to 2. The new data lives on the stack, so
    // the button may only forget it, and Clear leaves the count at 2.
    button->SetClickAction(NoteClick, UnownedCloseObject(&kept));
    EXPECT_EQ(deleted, 2);
    button->Clear();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(button->userData.get(), nullptr);
}

// A closer hides its window on the release, not on the press, and only after the click function
// has run.
TEST_F(GuiButtonTest, ACloserHidesItsWindowAfterItsFunctionRan) {
    GUIWindow& w = LoadWindow("(screenSize 800 600) (size 800 600)");
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    auto* closer = new GUIButtonEx;
    closer->left = 100, closer->top = 200, closer->right = 300, closer->bottom = 240;
    closer->closer = true;
    w.AddWidget(closer);
    // Notes the window's state as seen from inside the function; "fn:shown" is the proof that
    // hiding comes later.
    closer->SetClickAction([](GUIButton* b, void*) { Note(b->ownerWindow->visible ? "fn:shown" : "fn:hidden"); },
                           UnownedCloseObject());
    Frame(*closer, true, 1, 1);
    EXPECT_TRUE(w.visible);
    Frame(*closer, true, 0, 0);
    EXPECT_EQ(Trail(), "fn:shown");
    EXPECT_FALSE(w.visible);

    // The shortcut closes it too, and the key acts no further.
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    closer->shortcut.SetSingleKey('q');
    Strike('q');
    closer->HandleInput(false, true);
    EXPECT_FALSE(w.visible);
    EXPECT_FALSE(keyboard.IsDown('q'));
}

// Buttons with switchMode set have their on flag driven by the window's cursor mode: on for their
// own mode, off for another one.
TEST_F(GuiButtonTest, CursorModeButtonsFollowTheMode) {
    GUIWindow& w = LoadWindow("(screenSize 800 600) (size 800 600)");
    // The window has to be visible for the last check, where the mode reaches it through the
    // manager.
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    GUIButtonEx* made[3];
    for (GUIButtonEx*& b : made) {
        b = new GUIButtonEx;
        w.AddWidget(b);
    }
    made[0]->cursorMode = 1;  // repair
    made[1]->cursorMode = 2;  // identify
    made[0]->switchMode = made[1]->switchMode = made[2]->switchMode = true;
    made[2]->on = true;  // bound to no mode: left alone
    // Modes 3 and 0 belong to neither button, so both must go off. The third button's flag stays
    // set through all four steps, including mode 0.
    const struct {
        int32_t mode;
        bool repair, identify;
    } steps[] = {{2, false, true}, {1, true, false}, {3, false, false}, {0, false, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.mode);
        w.OnCursorModeChanged(s.mode);
        EXPECT_EQ(made[0]->on, s.repair);
        EXPECT_EQ(made[1]->on, s.identify);
        EXPECT_TRUE(made[2]->on);
    }
    // The manager tells the visible windows.
    guiManager.SetCursorMode(2, true, true);
    EXPECT_TRUE(made[1]->on);
}

}  // namespace
