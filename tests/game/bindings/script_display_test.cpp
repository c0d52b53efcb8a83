// The display, frame and sound functions on the program started over the Null backend: display
// modes and their list, gamma, dynamic lights, drawing with and without presenting, screenshots and
// the positional sound volume; the menu call-out's capture. Also the whole set of the game's names
// after the real start-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "app/draw/light_manager.h"
#include "app/draw/screen_capture.h"
#include "app/shell/frame_loop.h"
#include "app/shell_fixture.h"
#include "app/view/background.h"
#include "foundation/images/image_desc.h"
#include "game/script/script_host.h"
#include "game/bindings/script_bindings.h"
#include "game/bindings/script_display.h"
#include "platform/lua/script_compat.h"
#include "game/script_eval.h"
#include "game/script_names.h"
#include "sound/sound3d.h"
#include "support/scoped_value.h"

namespace {

// The tests call Start() themselves, because some need the scripting state before or without the
// full start-up. Eval() turns results into text: "none" means no value was returned, "nil" one
// nil, strings come in quotes, and an error gives its message.
class ScriptDisplayTest : public ShellTest {
protected:
    std::string Eval(const std::string& expression) { return ::Eval(scriptState, expression); }
    // A failed ASSERT returns from this helper only, so the calling test goes on after a chunk
    // that did not run.
    void Run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(scriptState, code.c_str()), 0) << lua_tostring(scriptState, -1);
    }
    // The text is taken before the pop, while the value is still on the stack. Strings keep their
    // quotes, as in Eval().
    std::string Global(const char* name) {
        lua_getglobal(scriptState, name);
        std::string text = ScriptValueText(scriptState, -1);
        lua_pop(scriptState, 1);
        return text;
    }
};

// The host's names are collected from a state without the game's functions, which is closed before
// Start(), so the difference between the two sets is what the game adds.
TEST_F(ScriptDisplayTest, AfterStartUpEveryGameNameIsAFunctionAndNoneIsAHostName) {
    InitScripting();
    const std::set<std::string> host = FunctionGlobals(scriptState);
    CloseScripting();
    EXPECT_GE(host.size(), 158u);
    Start();
    const std::set<std::string> all = FunctionGlobals(scriptState);
    std::set<std::string> added;
    std::set_difference(all.begin(), all.end(), host.begin(), host.end(), std::inserter(added, added.end()));
    EXPECT_EQ(added, std::set<std::string>(std::begin(kGameNames), std::end(kGameNames)));
    EXPECT_TRUE(std::includes(all.begin(), all.end(), host.begin(), host.end()));
    // Sets drop duplicates, so this count also pins the number of distinct names in kGameNames.
    EXPECT_EQ(all.size(), host.size() + 297);
}

TEST_F(ScriptDisplayTest, DisplayModesAreListedFilteredAndChanged) {
    Start();
    Run("SetDisplayMode(3)");  // 800 x 600 x 32
    EXPECT_EQ(Eval("GetDisplayMode()"), "3");
    // Modes() flattens the list into one string, so a single comparison covers order, sizes,
    // depths and ids. The second result is the 1-based place of the current mode in the filtered
    // list: mode 3 is 4th of all, 2nd from 800 x 600 up, and nil from 1024 x 768 up, where it is
    // filtered out.
    Run("function Modes(w, h)\n"
        "  local t, p = GetDisplayModes(w, h)\n"
        "  local s, i = '', 1\n"
        "  while t[i] do s = s .. t[i].w .. 'x' .. t[i].h .. 'x' .. t[i].b .. '#' .. t[i].id .. ' ' i = i + 1 end\n"
        "  return s, p\n"
        "end");
    EXPECT_EQ(Eval("Modes(1024, 768)"), "'1024x768x16#4 1024x768x32#5 ' nil");
    // The size is a lower limit, not an exact match, and a numeric string counts as a number.
    EXPECT_EQ(Eval("Modes(800, '600')"), "'800x600x16#2 800x600x32#3 1024x768x16#4 1024x768x32#5 ' 2");
    EXPECT_EQ(Eval("Modes()"), "'640x480x16#0 640x480x32#1 800x600x16#2 800x600x32#3 1024x768x16#4 1024x768x32#5 ' 4");

    EXPECT_EQ(Eval("Fsaa()"), "nil");
    EXPECT_EQ(Eval("Fsaa(1)"), "1");
    EXPECT_EQ(Eval("GetDisplayMode()"), "3");
    Run("SetDisplayMode(5.9)");  // truncated; anti-aliasing kept
    EXPECT_EQ(Eval("GetDisplayMode()"), "5");
    EXPECT_EQ(Eval("Fsaa('x')"), "1");
    // Unlike Fsaa('x'), which leaves the setting alone, a mode that is no number is an error.
    EXPECT_EQ(Eval("SetDisplayMode('big')"), "bad argument #1 to \"SetDisplayMode\"");
}

// Registering without Start() leaves no device. SetDisplayMode('big') then returns nothing instead
// of its argument error, which shows that the device is checked before the arguments are read.
TEST_F(ScriptDisplayTest, WithoutADeviceTheModeFunctionsGiveNothingAndReadNothing) {
    InitScripting();
    RegisterScriptFunctions();
    ASSERT_EQ(renderDevice, nullptr);
    for (const char* call : {"GetDisplayModes()", "GetDisplayMode()", "SetDisplayMode('big')", "Fsaa(1)"})
        EXPECT_EQ(Eval(call), "none") << call;
}

TEST_F(ScriptDisplayTest, GammaKeepsTheLevelNotGiven) {
    Start();
    Run("Gamma(1.25, 0.5)");
    EXPECT_EQ(Eval("Gamma(2)"), "2 0.5");
    EXPECT_EQ(Eval("Gamma(nil, '0.75')"), "2 0.75");
    EXPECT_EQ(Eval("Gamma('x')"), "2 0.75");
    // The level must also reach the background's gamma, not just the returned values.
    EXPECT_FLOAT_EQ(background.gamma.current[1], 0.75f);
}

TEST_F(ScriptDisplayTest, DynamicLightsSwitchOnlyWhenTheStateChanges) {
    Start();
    ASSERT_EQ(lightManager.softwareLighting, 0);
    // A switch sets the light limit again: a limit left otherwise shows that nothing was called.
    ScopedValue limit(lightManager.currentLimit, 99);
    EXPECT_EQ(Eval("DynamicLights(1)"), "1");
    // A string of digits is not converted here, unlike in Gamma(nil, '0.75').
    EXPECT_EQ(Eval("DynamicLights('0')"), "1");  // no number: no change
    EXPECT_EQ(lightManager.currentLimit, 99);
    EXPECT_EQ(Eval("DynamicLights(0)"), "nil");
    EXPECT_EQ(lightManager.softwareLighting, 1);
    // The real switch replaced the marker value 99. The script's state is the inverse of
    // softwareLighting.
    EXPECT_NE(lightManager.currentLimit, 99);
    EXPECT_EQ(Eval("DynamicLights()"), "nil");
    EXPECT_EQ(Eval("DynamicLights(1)"), "1");
}

TEST_F(ScriptDisplayTest, GameRenderDrawsAndPresentsOnlyWhenAsked) {
    Start();
    // The cap of ten steps keeps a tick that never comes from hanging the test; the assertion
    // after the loop reports it.
    for (int i = 0; i < 10 && tickCount == 0; ++i) {  // nothing is drawn before the first tick
        Advance(0.02);
        FrameTick();
    }
    ASSERT_GT(tickCount, 0);
    // Only the number 0 holds back the present; the string '0' presents like a call without
    // arguments.
    const struct {
        const char* call;
        int presents;
        bool draws;
    } cases[] = {{"GameRender(0)", 0, true}, {"GameRender()", 1, true}, {"GameRender('0')", 1, true}, {"Flip()", 1, false}};
    for (const auto& c : cases) {
        // The trace keeps growing over the cases, so each is measured by what it adds. A drawing
        // call must add more lines than its presents alone account for.
        const int presents = TraceCount("present");
        const size_t lines = shellBackend->trace.size();
        EXPECT_EQ(Eval(c.call), "none") << c.call;
        EXPECT_EQ(TraceCount("present") - presents, c.presents) << c.call;
        if (c.draws) {
            EXPECT_GT(shellBackend->trace.size(), lines + c.presents) << c.call;
        }
    }
    // Flip() ran last, so the final trace line is its present, and novsync is the inverse of
    // vsyncSwitch.
    EXPECT_EQ(shellBackend->trace.back(), vsyncSwitch ? "present novsync=0" : "present novsync=1");
}

TEST_F(ScriptDisplayTest, ScreenShotKeepsOrCutsTheNameAndAlwaysRequests) {
    Start();
    ScopedValue name(screenshotName, std::string("scr"));
    ScopedValue requested(screenshotRequested, false);
    Run("ScreenShot('')");
    EXPECT_EQ(screenshotName, "scr");
    EXPECT_TRUE(screenshotRequested);
    // Without this reset the flag left by the first call would satisfy the next check.
    screenshotRequested = false;
    Run("ScreenShot(12)");
    EXPECT_EQ(screenshotName, "12");
    EXPECT_TRUE(screenshotRequested);
    // A name past the limit is cut, never inside a character: 258 bytes, then a two-byte one.
    Run("ScreenShot(strrep('a', 258) .. '\\195\\169' .. 'b')");
    // The two-byte character would end at byte 260, past the limit of 259, so it is dropped whole.
    EXPECT_EQ(screenshotName, std::string(258, 'a'));
    Run("ScreenShot(strrep('a', 257) .. '\\195\\169' .. 'b')");
    // Here 257 + 2 bytes fill the limit exactly, and only the 'b' is lost.
    EXPECT_EQ(screenshotName, std::string(257, 'a') + "\xC3\xA9");
    EXPECT_EQ(screenshotName.size(), kScreenshotNameMax);
}

TEST_F(ScriptDisplayTest, TheMenuCallOutCapturesTheScreenBeforeTheScriptRuns) {
    shellBackendConfig.pixels = true;  // the capture reads the back buffer
    Start();
    // An image held from earlier would be mistaken for the call-out's own capture.
    FreeHeldScreenImage();
    RegisterScriptFunction(scriptState, "MenuInWork", [](lua_State* L) {
        const ImageDesc* image = heldScreenImage;
        lua_pushstring(L, image ? (std::to_string(image->width) + "x" + std::to_string(image->height)).c_str() : "none");
        lua_setglobal(L, "captured");
        lua_pushvalue(L, 1);
        lua_setglobal(L, "given");
        return 0;
    });
    CallMenuInWork(false);
    EXPECT_EQ(Global("captured"), "'256x192'");
    // The call-out passes false on to the script as nil.
    EXPECT_EQ(Global("given"), "nil");
    FreeHeldScreenImage();
}

TEST_F(ScriptDisplayTest, FrameTimeTasksCollectorAndSound) {
    Start();
    EXPECT_EQ(Eval("ActFrameTime()"), ScriptNumberText(frameTime));
    EXPECT_EQ(Eval("TasksEnabled()"), "1");
    Run("EnableTasks(0)");
    EXPECT_EQ(Eval("TasksEnabled()"), "none");
    // Tasks are switched on again so that the calls below run in the usual state.
    Run("EnableTasks(1)");
    EXPECT_EQ(Eval("lua_setgcthreshold(100)"), "none");
    EXPECT_EQ(Eval("SoundsClear()"), "none");
    EXPECT_EQ(Eval("OpenALVolume(0.5)"), "0.5");
    // An argument that is no number leaves the volume as it was, while a negative one is raised to
    // 0.
    EXPECT_EQ(Eval("OpenALVolume('x')"), "0.5");
    EXPECT_EQ(Eval("OpenALVolume(-1)"), "0");
    EXPECT_EQ(Eval("OpenALVolume()"), "0");
}

}  // namespace
