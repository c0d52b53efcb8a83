// The game's script globals: the do-nothing names do nothing for any arguments, the argument
// readers every game function uses, the call-outs that keep a script's failure to themselves, and
// the saved-games folder the scripts name.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "game/bindings/script_args.h"
#include "game/bindings/script_bindings.h"
#include "game/script_eval.h"
#include "game/script_names.h"
#include "game/script_fixture.h"
#include "world/location/location.h"

namespace {

// Fixture for tests that put a Location local to the test body into the global game session and
// call script functions through the Lua state.
class ScriptBindingsTest : public ScriptTest {
protected:
    void TearDown() override {
        // The Location the tests install is a local that is gone once the test body returns, so
        // the pointer is cleared before the base class tears down and could follow it.
        gameSession.currentLocation = nullptr;
        ScriptTest::TearDown();
    }
};

TEST_F(ScriptBindingsTest, DoNothingNamesReadNoArgumentAndGiveNoValue) {
    // Pins the length of the name list: adding or removing a do-nothing name means changing this
    // number too.
    ASSERT_EQ(std::size(kDoNothingNames), 107u);
    Start();
    RegisterScriptFunctions();
    const char* const arguments[] = {"", "nil", "'x', {}, -1.5", "{x = 1}, 'y', 3, print, nil, 0"};
    Location location;
    // The cast gives both list elements the type Location*, without which the list's type could
    // not be deduced. Each name runs eight times, with four argument lists both without and with a
    // location.
    for (Location* current : {static_cast<Location*>(nullptr), &location}) {
        gameSession.currentLocation = current;
        for (const char* name : kDoNothingNames) {
            for (const char* args : arguments) {
                // Eval tells "none", no result at all, from "nil", one nil result, so a function
                // that returned nil would fail here.
                EXPECT_EQ(Eval(L, std::string(name) + "(" + args + ")"), "none")
                    << name << "(" << args << ")" << (current ? " with a location" : "");
            }
        }
    }
    // The second location of the loop is still current here.
    EXPECT_EQ(Eval(L, "GenerateError('x')"), "none");
}

// What each reader makes of a value: Read(kind, value) gives it back as the game functions see it.
int ScriptRead(lua_State* L) {
    // The kind takes the first argument and must be a string, so the value under test is argument
    // 2, the number the expected error texts name.
    const std::string kind = lua_tostring(L, 1);
    if (kind == "int") {
        lua_pushnumber(L, ArgInt(L, "Read", 2));
    } else if (kind == "string") {
        lua_pushstring(L, ArgString(L, "Read", 2, kFileNameExpected));
    } else if (kind == "flag") {
        return ScriptPushTruth(L, ArgFlag(L, 2, true));
    } else if (kind == "vector") {
        // Starts at -1 so that a component the reader left unset would show in the result instead
        // of passing for a zero.
        Vec3 v{-1, -1, -1};
        if (!ArgVector(L, 2, v)) return ScriptNoResults();
        PushVec3(L, v);
    } else if (kind == "position") {
        PushVec3(L, ArgPosition(L, "Read", 2));
    } else if (kind == "colour") {
        uint32_t argb = 0;
        if (!OptColour(L, 2, argb)) return ScriptNoResults();
        lua_pushnumber(L, argb);
    } else if (kind == "located") {
        // The location is checked before the argument is read, so 'x' gives no result without a
        // location and an argument error with one.
        if (!ScriptHasLocation()) return ScriptNoResults();
        lua_pushnumber(L, ArgNumber(L, "Read", 2));
    }
    // Tells Lua that the one value on top of the stack is the result, so a kind that reaches this
    // line must have pushed exactly one.
    return 1;
}

TEST_F(ScriptBindingsTest, ArgumentReadersFollowTheConventions) {
    Start();
    REGISTER_SCRIPT_FUNCTION(L, "Read", ScriptRead);
    // Fractions are cut toward zero, so -2.9 gives -2 and ' 7.5' gives 7. The largest int,
    // 2147483647, reads 2.14748365e+09 at nine significant digits.
    const EvalCase cases[] = {
        {"Read('int', -2.9)", "-2"},
        {"Read('int', ' 7.5')", "7"},
        {"Read('int', 1e300)", "2.14748365e+09"},  // held at the int range
        {"Read('int', 'x')", "bad argument #2 to \"Read\""},
        {"Read('string', 1.5)", "'1.5'"},
        {"Read('string', {})", "bad argument #2 to \"Read\" (file name expected)"},
        {"Read('flag', 0)", "nil"},
        {"Read('flag', -1)", "1"},
        {"Read('flag', '0')", "1"},  // no number: the default
        {"Read('flag')", "1"},
        {"Read('vector', {x = 1, y = 2, z = 3})", "(1,2,3)"},
        {"Read('vector', {x = 1, y = 2})", "none"},
        {"Read('vector', 1, 2, 3)", "none"},  // never three numbers
        {"Read('position', 5)", "(0,0,0)"},
        {"Read('position', {x = 1, y = 2})", "(0,0,0)"},
        {"Read('position', {x = 1, y = 2, z = 3})", "(1,2,3)"},
        {"Read('position', 'x')", "bad argument #2 to \"Read\""},
        {"Read('colour', 5)", "none"},
        {"Read('located', 'x')", "none"},  // no location: no argument is read
    };
    for (const EvalCase& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
    Location location;
    gameSession.currentLocation = &location;
    // The same call gave "none" in the table above; only the current location has changed.
    EXPECT_EQ(Eval(L, "Read('located', 'x')"), "bad argument #2 to \"Read\"");
    EXPECT_EQ(Eval(L, "Read('located', '4')"), "4");
}

TEST_F(ScriptBindingsTest, CallOutsPassOneOrNilAndKeepFailuresToThemselves) {
    Start();
    // Seen uses select('#') to count trailing nils too, and ends each argument with a semicolon,
    // so one nil stays distinct from no argument. The results go into globals for the test to read
    // afterwards.
    ASSERT_EQ(Run("function Seen(...) local s = '' for i = 1, select('#', ...) do s = s .. tostring(select(i, ...)) .. ';' end return s end\n"
                  "function MenuInWork(...) menu = Seen(...) end\n"
                  "function ShowFps(...) fps = Seen(...) end\n"
                  "function HudClear(...) hud = Seen(...) end\n"
                  "function MouseText(...) mouse = Seen(...) end"),
              0);
    // Every call-out must leave the Lua stack at this height, whether it succeeds, finds no
    // function or fails.
    const int top = lua_gettop(L);
    CallMenuInWork(false);
    // False has to arrive as nil, since Lua counts the number 0 as true.
    EXPECT_EQ(Global("menu"), "nil;");
    CallMenuInWork(true);
    EXPECT_EQ(Global("menu"), "1;");
    CallShowFps(false);
    EXPECT_EQ(Global("fps"), "nil;");
    CallShowFps(true);
    EXPECT_EQ(Global("fps"), "1;");
    CallHudClear();
    EXPECT_EQ(Global("hud"), "");
    ShowMouseText("12");
    EXPECT_EQ(Global("mouse"), "12;");
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(console->state, Console::Closed);

    // Undefined: nothing is called and nothing changes.
    ASSERT_EQ(Run("MenuInWork = nil ShowFps = nil HudClear = nil MouseText = nil"), 0);
    CallMenuInWork(true);
    CallShowFps(true);
    CallHudClear();
    ShowMouseText("x");
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(console->state, Console::Closed);

    // A failing script stops the game and goes no further.
    const std::function<void()> callOuts[] = {[] { CallMenuInWork(true); }, [] { CallShowFps(false); },
                                             [] { CallHudClear(); }, [] { ShowMouseText("x"); }};
    // Defines all four again, because the step before set them to nil and a missing function would
    // not fail.
    ASSERT_EQ(Run("function MenuInWork() error('menu') end\nfunction ShowFps() error('fps') end\n"
                  "function HudClear() error('hud') end\nfunction MouseText() error('mouse') end"),
              0);
    for (const auto& callOut : callOuts) {
        // Reset for each call-out, or the ScriptError left by the one before would satisfy the
        // check below.
        console->state = Console::Closed;
        callOut();
        EXPECT_EQ(console->state, Console::ScriptError);
        EXPECT_EQ(lua_gettop(L), top);
    }
}

TEST_F(ScriptBindingsTest, SavedGamesFolderStaysInsideTheUsersFolder) {
    Start();
    EXPECT_EQ(GetSavedGamesDir(), "");
    // Relative values resolve against the user's folder, and a trailing backslash is dropped.
    // 'saves/../../other' begins inside, but the first .. returns to the user's folder and the
    // second leaves it, so it is refused.
    const std::string inside = (userDir / "saves").string();
    const struct {
        std::string value;
        std::string expected;
    } cases[] = {
        {"'saves'", inside},
        {"'saves\\\\'", inside},
        {"'" + inside + "'", inside},
        {"5", ""},
        {"{}", ""},
        {"'..\\\\other'", ""},
        {"'saves/../../other'", ""},
        {"'/tmp'", ""},
        {"'" + (userDir / ".." / "other").string() + "'", ""},
        {"'C:\\\\saves'", ""},
    };
    for (const auto& c : cases) {
        // The value is pasted in as Lua source, so four backslashes in the C++ literal become two
        // in Lua and one in the string. The assignment succeeds even for refused values; the check
        // happens in GetSavedGamesDir.
        ASSERT_EQ(Run("gc_savedGamesDir = " + c.value), 0) << c.value;
        EXPECT_EQ(GetSavedGamesDir(), c.expected) << c.value;
    }
}

}  // namespace
