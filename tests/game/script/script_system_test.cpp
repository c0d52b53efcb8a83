// The scripts' message box, quit request, keyboard and mouse functions, the profiler and the name
// table, on a host whose message box answers from the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "foundation/system/clock.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "game/script/script_system.h"
#include "game/script/to_table.h"
#include "platform/message_box.h"
#include "platform/render_test_util.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "support/scoped_value.h"
#include "support/time_source.h"

namespace {

// One call the scripted box received. The strings are copies, so a test can read them after the
// caller's text is gone.
struct ShownBox {
    std::string text, caption;
    unsigned flags = 0;
};
std::vector<ShownBox> shownBoxes;
// The button the next box answers with. A test sets it before it runs MsgBox.
int scriptedButton = IDOK;

// Stands in for the real box through messageBoxOverride: it records the call and returns at once,
// so no test waits for a click.
int ScriptedMessageBox(const char* text, const char* caption, unsigned flags) {
    shownBoxes.push_back({text, caption, flags});
    return scriptedButton;
}

// The time in seconds that FakeClock reports. It is a global because the clock is a plain function
// without arguments; time moves when a test changes it.
double fakeNow = 0;
double FakeClock() { return fakeNow; }

class ScriptSystemTest : public ScriptTest {
protected:
    // These globals outlive a test, so they are put back to a known state first. The message box
    // and clock hooks are in place before Start() brings up the scripting.
    void SetUp() override {
        ScriptTest::SetUp();
        keyboard.Reset();
        keyboard.multiByteInput = 0;
        mouse = Mouse();
        shownBoxes.clear();
        scriptedButton = IDOK;
        messageBoxOverride = ScriptedMessageBox;
        fakeNow = 100;
        SetTimeSource(FakeClock);
        Start();
    }
    // The hooks point into this file and would stay in force for other tests in the same program,
    // so they are taken out here.
    void TearDown() override {
        messageBoxOverride = nullptr;
        SetTimeSource(nullptr);
        keyboard.Reset();
        keyboard.multiByteInput = 0;
        mouse = Mouse();
        ScriptTest::TearDown();
    }
    // Evaluates a script expression to text: several results are separated by spaces ("12 34"), a
    // call without results gives "none", a nil gives "nil", and a failed call gives its error
    // message.
    std::string E(const std::string& expression) { return Eval(L, expression); }
    // Marks a key as struck in this frame, which means both down and newly pressed. A key that is
    // down without being pressed counts as held from before.
    static void Press(int code) {
        keyboard.snapshot.SetDown(code, true);
        keyboard.snapshot.SetPressed(code, true);
    }

    // Takes the render device away for the length of a test, which makes MsgBox behave as in a
    // window. A test that needs a device puts its own in an inner ScopedValue.
    ScopedValue<RenderDevice*> noDevice{renderDevice, nullptr};
};

// OK (1) lets the game go on and Cancel (2) also sets quitState. The arguments are joined without
// separators, numbers and nil included, so 'n=', 5, ' ', nil reads "n=5 nil".
TEST_F(ScriptSystemTest, MessageBoxInAWindowAnswersAndResetsInput) {
    struct Case {
        int button;
        const char* result;
        int quit;
    } cases[] = {{IDOK, "1", 0}, {IDCANCEL, "2", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        quitState = 0;
        shownBoxes.clear();
        scriptedButton = c.button;
        Press('a');
        mouse.buttons = mouse.pressed = MouseLeft;
        // The timer starts at 100 and the clock moves on to 105 before the box, so the check below
        // holds only if MsgBox starts the timer again at 105. The second case does the same from
        // 105 to 110.
        frameTimer.Start(20);
        fakeNow += 5;
        EXPECT_EQ(E("MsgBox('n=', 5, ' ', nil)"), c.result);
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_EQ(shownBoxes[0].text, "n=5 nil");
        EXPECT_EQ(shownBoxes[0].caption, "LUA Message");
        // The low four bits of the flags select the set of buttons; icon and other style bits are
        // left open.
        EXPECT_EQ(shownBoxes[0].flags & 0xF, unsigned{MB_OKCANCEL});
        EXPECT_EQ(quitState, c.quit);
        EXPECT_FALSE(keyboard.IsDown('a'));
        EXPECT_EQ(mouse.buttons | mouse.pressed, 0u);
        EXPECT_EQ(frameTimer.start, GetTimeSeconds());  // the time in front of the box is forgotten
    }
    // The timer is a global that SetUp does not touch, so the test puts it back itself.
    frameTimer = Ticker();
}

TEST_F(ScriptSystemTest, MessageBoxTextIsCutAndFullScreenShowsNothing) {
    EXPECT_EQ(E("MsgBox(strrep('x', 3000))"), "1");
    ASSERT_EQ(shownBoxes.size(), 1u);
    std::string unbroken = shownBoxes[0].text;  // the box breaks the long line into lines a screen holds
    unbroken.erase(std::remove(unbroken.begin(), unbroken.end(), '\n'), unbroken.end());
    EXPECT_EQ(unbroken, std::string(2047, 'x'));

    NullDevice nd;  // a full-screen mode
    // A mode index of 0 or more means full screen and -1 means a window. The rest of the test
    // rests on this.
    ASSERT_GE(nd.device->modeIndex, 0);
    // Declared after nd, so the old pointer is back in renderDevice before the device is
    // destroyed.
    ScopedValue device(renderDevice, nd.device.get());
    Press('a');
    EXPECT_EQ(E("MsgBox('hidden')"), "none");
    // Still the one box from the long text above.
    EXPECT_EQ(shownBoxes.size(), 1u);
    EXPECT_TRUE(keyboard.IsDown('a'));  // the game goes on untouched

    nd.device->modeIndex = -1;  // the same device in a window
    EXPECT_EQ(E("MsgBox('shown')"), "1");
    EXPECT_EQ(shownBoxes.size(), 2u);
}

// ResetTimer clears the input but leaves quitState alone. Exit raises quitState and returns to the
// script like any other function.
TEST_F(ScriptSystemTest, ExitAndResetTimer) {
    Press('b');
    mouse.doubleClicked = MouseRight;
    EXPECT_EQ(E("ResetTimer()"), "none");
    EXPECT_FALSE(keyboard.IsDown('b'));
    EXPECT_EQ(mouse.doubleClicked, 0u);
    EXPECT_EQ(quitState, 0);
    EXPECT_EQ(E("Exit()"), "none");
    EXPECT_EQ(quitState, 1);
}

// Names are case-sensitive: "a" is a key, while "A" and "Space" are not. An unknown name gives
// 255, because 0 is already the answer for "anykey".
TEST_F(ScriptSystemTest, ScriptKeyNames) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {{" ", 32},  {"'", 39},  {",", 44},     {"-", 45},       {".", 46},     {"/", 47},
                 {";", 59},  {"=", 61},  {"[", 91},     {"\\", 92},      {"]", 93},     {"`", 96},
                 {"a", 'a'}, {"7", '7'}, {"space", 32}, {"lbracket", 91}, {"anykey", 0}, {"f12", 12},
                 {"", 255},  {"\"", 255}, {"A", 255},   {"[[", 255},      {"Space", 255}};
    for (const Case& c : cases) EXPECT_EQ(ScriptKeyCode(c.name), c.code) << "'" << c.name << "'";
}

// With 'a' held and '[' and 'z' struck, KbdIs sees all three but KbdStruck must refuse 'a'.
// KbdGetStruck counts from 0, and without an argument it gives the same key as index 1 here.
TEST_F(ScriptSystemTest, KeyboardFunctions) {
    keyboard.snapshot.SetDown('a', true);  // held since an earlier frame
    Press('[');
    Press('z');
    const EvalCase cases[] = {
        {"KbdIs('a')", "1"},
        {"KbdStruck('a')", "nil"},
        {"KbdIs('[')", "1"},  // the name table has only "lbracket"
        {"KbdStruck('lbracket')", "1"},
        {"KbdIs('b')", "nil"},
        {"KbdGetStruck()", "'z'"},
        {"KbdGetStruck(1)", "'z'"},
        {"KbdGetStruck(0)", "'lbracket'"},
        {"KbdIs('nokey')", "bad argument #1 to \"KbdIs\" (invalid key name)"},
        {"KbdStruck('A')", "bad argument #1 to \"KbdStruck\" (invalid key name)"},
        {"KbdIs()", "bad argument #1 to \"KbdIs\""},
        {"KbdIs({})", "bad argument #1 to \"KbdIs\""},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(E(c.expression), c.expected) << c.expression;

    EXPECT_EQ(E("KbdReset()"), "none");
    // The reset also forgets held keys, not just the newly struck ones.
    EXPECT_EQ(E("KbdIs('a')"), "nil");
    EXPECT_EQ(E("KbdGetStruck()"), "none");  // no values, not nil
}

// The steps share one switch, so their order matters: 2 turns it on and reads back as 1, 'x'
// leaves it on, and 0 turns it off, which reads back as nil.
TEST_F(ScriptSystemTest, MultiByteInputSwitch) {
    const EvalCase steps[] = {{"KbdUseMB()", "nil"}, {"KbdUseMB(2)", "1"},  {"KbdUseMB()", "1"},
                              {"KbdUseMB('x')", "1"}, {"KbdUseMB(0)", "nil"}, {"KbdUseMB()", "nil"}};
    for (const EvalCase& c : steps) EXPECT_EQ(E(c.expression), c.expected) << c.expression;
    E("KbdUseMB(1)");
    EXPECT_EQ(keyboard.multiByteInput, 1);  // the switch the text-entry widgets read
}

// Buttons are single bits that can be combined. "anybutton" is 0, so an unknown name has to give
// -1 to be told apart from it.
TEST_F(ScriptSystemTest, MouseButtonNames) {
    struct Case {
        const char* name;
        int mask;
    } cases[] = {{"anybutton", 0}, {"lbutton", 1},  {"rbutton", 2},  {"mbutton", 4},
                 {"wheelup", 8},   {"wheeldown", 16}, {"LButton", -1}, {"", -1}, {"button", -1}};
    for (const Case& c : cases) EXPECT_EQ(MouseButtonMask(c.name), c.mask) << c.name;
}

// The three state fields hold different buttons, so a function that read the wrong field would
// answer differently. The right button, for example, is down and pressed but not double-clicked,
// so MouseDblClk('rbutton') is nil.
TEST_F(ScriptSystemTest, MouseFunctions) {
    mouse.buttons = MouseRight;
    mouse.pressed = MouseRight | MouseWheelAway;
    mouse.doubleClicked = MouseMiddle;
    mouse.x = 12;
    mouse.y = 34;
    const EvalCase cases[] = {
        {"MouseIs('rbutton')", "1"},
        {"MouseIs('lbutton')", "nil"},
        {"MouseIs('anybutton')", "1"},
        {"MouseStruck('wheelup')", "1"},
        {"MouseStruck('wheeldown')", "nil"},
        {"MouseDblClk('mbutton')", "1"},
        {"MouseDblClk('rbutton')", "nil"},
        {"MouseGetXY()", "12 34"},
        {"MouseIs('LButton')", "bad argument #1 to \"MouseIs\" (invalid button name)"},
        {"MouseDblClk('x')", "bad argument #1 to \"MouseDblClk\" (invalid button name)"},
        {"MouseStruck()", "bad argument #1 to \"MouseStruck\""},
        {"MouseSetXY(5)", "bad argument #2 to \"MouseSetXY\""},
        {"MouseSetXY('a', 5)", "bad argument #1 to \"MouseSetXY\""},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(E(c.expression), c.expected) << c.expression;

    // The new position shows in liveX and liveY. Rounding down would turn -3.7 into -4, so the
    // negative value tells the two ways apart.
    EXPECT_EQ(E("MouseSetXY(10.7, -3.7)"), "none");
    EXPECT_EQ(mouse.liveX, 10);  // truncated towards zero
    EXPECT_EQ(mouse.liveY, -3);
    // C++ leaves the conversion of a double beyond the int range undefined, so the limit has to be
    // applied before the cast.
    EXPECT_EQ(E("MouseSetXY(1e300, -1e300)"), "none");  // held at the integer range
    EXPECT_EQ(E("MouseReset()"), "none");
    EXPECT_EQ(E("MouseIs('anybutton')"), "nil");
    mouse.buttons = 0;
    EXPECT_EQ(E("MouseIs('anybutton')"), "nil");
}

TEST_F(ScriptSystemTest, ProfileSectionsAddUpInTheScriptTable) {
    // Sets the clock and then runs the code, so all profiler calls in one step see the same time.
    auto at = [&](double t, const std::string& code) {
        fakeNow = t;
        EXPECT_EQ(Run(code), 0) << code;
    };
    // Entering creates the record with zeros; count and ttime grow when the section is left. The
    // two visits last 0.5 and 0.25 seconds, which gives a count of 2 and 0.75.
    at(100.0, "ProfEnter('draw')");
    EXPECT_EQ(E("_profile.draw.count"), "0");
    EXPECT_EQ(E("_profile.draw.ttime"), "0");
    at(100.5, "ProfLeave('draw')");
    at(102.0, "ProfEnter('draw')");
    at(102.25, "ProfLeave('draw')");
    EXPECT_EQ(E("_profile.draw.count"), "2");
    EXPECT_EQ(E("_profile.draw.ttime"), "0.75");
    EXPECT_EQ(E("_profile.draw._time - _profile._time"), "-0.25");  // enter time, leave time

    // Nested sections; a leave without an enter only stamps the table.
    at(103.0, "ProfEnter('outer') ProfEnter('inner')");
    at(103.5, "ProfLeave('inner')");
    // The outer section runs from 103 to 104 and so includes the inner half second. Times are
    // inclusive and are not split between nested sections.
    at(104.0, "ProfLeave('outer') ProfLeave('never')");
    EXPECT_EQ(E("_profile.outer.ttime"), "1");
    EXPECT_EQ(E("_profile.inner.ttime"), "0.5");
    EXPECT_EQ(E("_profile.never"), "nil");
    EXPECT_EQ(E("_profile._time - _profile.outer._time"), "1");

    EXPECT_EQ(E("ProfEnter()"), "bad argument #1 to \"ProfEnter\"");
    EXPECT_EQ(E("ProfLeave({})"), "bad argument #1 to \"ProfLeave\"");
    // A script that replaced the table does not bring the profiler down.
    EXPECT_EQ(Run("_profile = 5 ProfEnter('a') ProfLeave('a')"), 0);
}

TEST_F(ScriptSystemTest, ProfileAccessIsRaw) {
    // Metamethods on the table would run script code inside the profiler; it must not see them.
    lua_getglobal(L, "_profile");
    ASSERT_EQ(luaL_dostring(L, "return { __index = function() error('read') end, "
                               "__newindex = function() error('write') end }"),
              0);
    // Takes the metatable off the stack and attaches it to _profile. The table itself is still on
    // the stack and is popped next.
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    fakeNow = 1;
    EXPECT_EQ(Run("ProfEnter('s')"), 0);
    fakeNow = 3;
    EXPECT_EQ(Run("ProfLeave('s')"), 0);
    // Entered at 1 and left at 3 gives 2. The check reads with rawget to stay clear of __index as
    // well.
    EXPECT_EQ(E("rawget(rawget(_profile, 's'), 'ttime')"), "2");
}

TEST(TOTableTest, SortsAndFindsWithoutRegardToCase) {
    TOTable table;
    const char* names[] = {"Bravo", "alpha", "_under", "CHARLIE", "Ab"};
    // Ids start at 1 because the checks below use 0 for a name that was not found.
    for (int i = 0; i < 5; ++i) table.Add(i + 1, names[i]);
    table.Sort();
    std::vector<std::string> order;
    for (const TOTable::Pair& pair : table.pairs) order.push_back(pair.name);
    // Letters fold to lower case, so "_" (0x5F) sorts before every letter.
    EXPECT_EQ(order, (std::vector<std::string>{"_under", "Ab", "alpha", "Bravo", "CHARLIE"}));
    struct Case {
        const char* name;
        int id;
    } cases[] = {{"ALPHA", 2}, {"charlie", 4}, {"bravo", 1}, {"_UNDER", 3}, {"ab", 5}, {"delta", 0}, {"", 0},
                 {"alph", 0}};
    // Find is run after Sort. It needs the whole name, so "alph" does not find "alpha".
    for (const Case& c : cases) {
        const TOTable::Pair* found = table.Find(c.name);
        EXPECT_EQ(found ? found->id : 0, c.id) << c.name;
    }
    EXPECT_EQ(table.Find(nullptr), nullptr);
}

// The pairs n0 to n99999 fill the table. One more Add is ignored without an error: the count stays
// and the name cannot be found.
TEST(TOTableTest, HoldsAtMostOneHundredThousandPairs) {
    TOTable table;
    for (int i = 0; i < TOTable::kMaxPairs; ++i) table.Add(i, ("n" + std::to_string(i)).c_str());
    table.Add(-1, "last");
    EXPECT_EQ(table.Count(), 100000);
    table.Sort();
    EXPECT_EQ(table.Find("last"), nullptr);
    ASSERT_NE(table.Find("N99999"), nullptr);
    EXPECT_EQ(table.Find("N99999")->id, 99999);
}

}  // namespace
