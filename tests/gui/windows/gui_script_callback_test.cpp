/*
 * Exercises calls from the GUI into Lua. A callback holds the name of a global function, an
 * argument builder pushes what the script gets to see, and the call reports whether it took place
 * and turns the script's return value into an integer. Two fixture helpers drive this path, one to
 * look at results and one to look at arguments as text. The builders can also read global pointers
 * to the current widget and window, so setup clears these first. The later tests cover a missing
 * global, a script that deletes the callback's holder and a C++ exception that crosses the script.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "game/script_fixture.h"
#include "gui/widgets/gui_memo.h"
#include "gui/widgets/gui_button.h"
#include "gui/windows/gui_script_callback.h"
#include "gui/windows/gui_window.h"

namespace {

class GuiCallbackTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        Start();
        // These globals outlive a test; a pointer left by an earlier one would change what the
        // builders push.
        activeWidget = nullptr;
        callbackWindow = nullptr;
        activeMemo = nullptr;
    }
    // Calls the callback of that name with the button's arguments and a default result of 1.
    std::pair<bool, int32_t> CheckCanDown(const char* function) {
        GUIScriptCallback callback;
        callback.SetName(function);
        int32_t result = 1;
        // The Lua stack must be as high after the call as before it, whether the script ran,
        // failed or was not found.
        const int top = lua_gettop(L);
        const bool called = callback.Call(PushWidgetEventArgs, &button, &result);
        EXPECT_EQ(lua_gettop(L), top);
        return {called, result};
    }
    // The arguments a builder pushes, as text.
    std::string Arguments(GUIArgumentBuilder builder, GUIObject* argument) {
        // In Lua a parameter that was not passed is nil, so a builder that pushes a name alone
        // reads "title nil nil".
        Run("function Show(a, b, c) shown = tostring(a) .. ' ' .. tostring(b) .. ' ' .. tostring(c) end");
        GUIScriptCallback callback;
        callback.SetName("Show");
        EXPECT_TRUE(callback.Call(builder, argument, nullptr));
        return Global("shown");
    }

    GUIButton button;
};

struct ResultCase {
    const char* script;
    bool called;
    int32_t result;
};

TEST_F(GuiCallbackTest, ResultsBecomeIntegersAndTheDefaultStaysWithoutOne) {
    // Fractions are cut toward zero, so -2.7 gives -2 and not -3. Numbers beyond the int32 range
    // are clamped to its ends, while not-a-number and text without a number give 0.
    const ResultCase cases[] = {
        {"function F() end", true, 0},  // nothing returned counts as 0
        {"function F() return 0.9 end", true, 0},
        {"function F() return -2.7 end", true, -2},
        {"function F() return '2' end", true, 2},
        {"function F() return 'yes' end", true, 0},
        {"function F() return 1e12 end", true, INT32_MAX},
        {"function F() return -1e12 end", true, INT32_MIN},
        {"function F() return 0 / 0 end", true, 0},
        {"function F() return nil + 1 end", true, 1},  // a script error keeps the default
        {"F = 5", true, 1},                            // not a function: a script error as well
        {"F = nil", false, 1},                         // no global: no call
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.script);
        console->state = Console::Closed;
        Run(c.script);
        const auto [called, result] = CheckCanDown("F");
        EXPECT_EQ(called, c.called);
        EXPECT_EQ(result, c.result);
    }
    // The text stems from the F = 5 case and is still in the console after the last one.
    EXPECT_NE(ConsoleText().find("attempt to call a number value"), std::string::npos) << ConsoleText();
}

int missingLookups = 0;

// Serves as the __index handler of the globals table. Returning 0 hands back no value, which Lua
// reads as nil.
int CountMissingLookup(lua_State*) {
    ++missingLookups;
    return 0;
}

TEST_F(GuiCallbackTest, AMissingGlobalIsLookedUpOnce) {
    // Counts the lookups of missing globals.
    missingLookups = 0;
    lua_newtable(L);
    lua_pushcfunction(L, CountMissingLookup);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, LUA_GLOBALSINDEX);
    GUIScriptCallback callback;
    callback.SetName("NotThere");
    int32_t result = 1;
    EXPECT_FALSE(callback.Call(PushWidgetEventArgs, nullptr, &result));
    // The failed lookup cleared the name, so the second call returns false without asking Lua: two
    // calls, one lookup.
    EXPECT_EQ(callback.Name(), nullptr);
    EXPECT_FALSE(callback.Call(PushWidgetEventArgs, nullptr, &result));
    EXPECT_EQ(missingLookups, 1);
    EXPECT_EQ(lua_gettop(L), 0);

    // A later definition fills it again.
    Run("function NotThere() return 4 end");
    callback.SetName("NotThere");
    EXPECT_TRUE(callback.Call(PushWidgetEventArgs, nullptr, &result));
    EXPECT_EQ(result, 4);
}

TEST_F(GuiCallbackTest, WidgetEventArguments) {
    GUIObject label;
    label.name = "title";
    EXPECT_EQ(Arguments(PushWidgetEventArgs, &label), "title nil nil");
    label.over = true;
    EXPECT_EQ(Arguments(PushWidgetEventArgs, &label), "title 1 nil");

    button.name = "ok";
    EXPECT_EQ(Arguments(PushWidgetEventArgs, &button), "ok nil nil");  // nothing held
    // The held buttons form a mask, left 1 and right 2, so both together give 3.
    button.leftPressed = button.rightPressed = true;
    EXPECT_EQ(Arguments(PushWidgetEventArgs, &button), "ok nil 3");
    button.leftPressed = false;
    EXPECT_EQ(Arguments(PushWidgetEventArgs, &button), "ok nil 2");

    // Without an argument the active widget; gone with its widget.
    EXPECT_EQ(Arguments(PushWidgetEventArgs, nullptr), "nil nil nil");
    auto widget = std::make_unique<GUIObject>();
    activeWidget = widget.get();
    EXPECT_EQ(Arguments(PushWidgetEventArgs, nullptr), "nil nil nil");  // no name
    widget->name = "active";
    EXPECT_EQ(Arguments(PushWidgetEventArgs, nullptr), "active nil nil");
    // Destroying the widget also clears activeWidget, so the next callback does not read freed
    // memory.
    widget.reset();
    EXPECT_EQ(activeWidget, nullptr);
    EXPECT_EQ(Arguments(PushWidgetEventArgs, nullptr), "nil nil nil");
}

TEST_F(GuiCallbackTest, WindowEventArguments) {
    EXPECT_EQ(Arguments(PushWindowEventArgs, nullptr), "nil nil nil");
    auto window = std::make_unique<GUIWindow>();
    window->name = "inventory";
    // The builder takes its window from callbackWindow and not from its argument: passing the
    // button below still yields the inventory.
    callbackWindow = window.get();
    EXPECT_EQ(Arguments(PushWindowEventArgs, nullptr), "inventory nil nil");
    window->visible = true;
    window->modalResult = 2;  // not shown as modal: no outcome
    EXPECT_EQ(Arguments(PushWindowEventArgs, &button), "inventory 1 nil");
    window->modalKind = 1;
    EXPECT_EQ(Arguments(PushWindowEventArgs, nullptr), "inventory 1 cancel");
    window->modalResult = 1;
    EXPECT_EQ(Arguments(PushWindowEventArgs, nullptr), "inventory 1 ok");
    window->modalResult = 0;
    EXPECT_EQ(Arguments(PushWindowEventArgs, nullptr), "inventory 1 nil");
    window.reset();
    EXPECT_EQ(callbackWindow, nullptr);

    auto memo = std::make_unique<GUIMemo>();
    activeMemo = memo.get();
    memo.reset();
    EXPECT_EQ(activeMemo, nullptr);
}

// A window holding a callback, deleted by the script that its callback runs.
struct Holder {
    // Dies with the holder while its own Call is still running, so Call must not read its members
    // once the script has returned.
    GUIScriptCallback onChangeVis;
};
Holder* liveHolder = nullptr;

int DeleteHolder(lua_State*) {
    delete liveHolder;
    liveHolder = nullptr;
    return 0;
}

int FailHard(lua_State*) { FatalError("cannot open %s", "data\\gui\\x.def"); }

TEST_F(GuiCallbackTest, TheScriptMayDeleteTheHolder) {
    REGISTER_SCRIPT_FUNCTION(L, "DeleteHolder", DeleteHolder);
    Run("function OnHide(name) DeleteHolder() return 7 end");
    liveHolder = new Holder;
    liveHolder->onChangeVis.SetName("OnHide");
    int32_t result = 0;
    EXPECT_TRUE(liveHolder->onChangeVis.Call(PushWindowEventArgs, nullptr, &result));
    EXPECT_EQ(liveHolder, nullptr);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(GuiCallbackTest, AProgramExceptionPassesThroughAndLeavesTheStack) {
    REGISTER_SCRIPT_FUNCTION(L, "FailHard", FailHard);
    Run("function OnClick() FailHard() end");
    // With one value already there, cleaning up must go back to a height of 1, not to an empty
    // stack.
    lua_pushnumber(L, 1);  // something of the caller's
    GUIScriptCallback callback;
    callback.SetName("OnClick");
    int32_t result = 5;
    try {
        callback.Call(PushWidgetEventArgs, &button, &result);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.text, "cannot open data\\gui\\x.def");
    }
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(result, 5);
    // Unlike a missing global, an exception leaves the name in place.
    EXPECT_STREQ(callback.Name(), "OnClick");
    lua_settop(L, 0);
}

}  // namespace
