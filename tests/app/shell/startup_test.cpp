#include "app/shell/startup.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/view/background.h"
#include "app/shell/console.h"
#include "app/shell/frame_loop.h"
#include "app/shell/main_window.h"
#include "app/shell/settings.h"
#include "app/shell_fixture.h"
#include "app/shell/shell_state.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/quest_log.h"
#include "foundation/formats/key_table.h"
#include "foundation/text/utf8_text.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/text/localisation.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "foundation/formats/file_version.h"
#include "foundation/image_test_util.h"
#include "game/session/game_session.h"
#include "game/script/script_host.h"
#include "level/path_buffer.h"
#include "platform/lua/script_compat.h"
#include "platform/message_box.h"
#include "platform/render/direct_draw.h"
#include "support/fatal_text.h"
#include "support/scoped_value.h"
#include "support/stored_setting.h"
#include "world/location/location.h"

namespace {

// The script global as text ("nil" when it is nil).
std::string Global(const char* name) {
    lua_getglobal(scriptState, name);
    std::string text = lua_isnil(scriptState, -1) ? "nil" : lua_tostring(scriptState, -1);
    lua_pop(scriptState, 1);
    return text;
}

using StartupTest = ShellTest;

TEST_F(StartupTest, BringsTheServicesUpAndTakesThemDownAgain) {
    data.Write("data\\lua_scripts\\_main.lua", "mainRan = 1\n");
    Start();
    ASSERT_NE(renderDevice, nullptr);
    ASSERT_NE(scriptState, nullptr);
    EXPECT_EQ(renderState[2], 1);
    EXPECT_EQ(Global("mainRan"), "1");
    EXPECT_EQ(Global("gc_config"), "config.lua");
    EXPECT_EQ(Global("gc_config_local2"), "config_local2.lua");
    EXPECT_EQ(Global("gc_language"), "nil");
    EXPECT_EQ(Global("frameTime"), "0.050000000745058");
    EXPECT_EQ(languageFolder, "data\\local\\");
    EXPECT_STREQ(localStrings.Get("gameTitle"), "Veltor");
    EXPECT_EQ(cursorName, "normal");
    EXPECT_EQ(screenshotName, "scr");
    EXPECT_EQ(tickCount, 0);
    EXPECT_EQ(gameDifficulty, 2);
    ASSERT_NE(pathBuffers[0], nullptr);
    EXPECT_EQ(pathBuffers[0]->capacity, 1024);
    EXPECT_EQ(routeScratchPath, pathBuffers[0]);
    EXPECT_NE(pathBuffers[2], nullptr);
    CrtRand();
    const int second = CrtRand();
    globalFlags.GetOrAdd("metTheGuard", 1, nullptr);
    questLog.GetOrAdd("mend")->required.Append(globalFlags.Find("metTheGuard"));

    ShutdownApplication();
    EXPECT_EQ(renderDevice, nullptr);
    EXPECT_EQ(scriptState, nullptr);
    EXPECT_EQ(renderState[2], 0);
    EXPECT_EQ(pathBuffers[0], nullptr);
    EXPECT_EQ(routeScratchPath, nullptr);

    EXPECT_EQ(pathBuffers[2], nullptr);
    EXPECT_EQ(localStrings.Count(), 0u);
    EXPECT_EQ(globalFlags.count, 0);
    EXPECT_EQ(questLog.quests.count, 0) << "no quest keeps a destroyed flag";

    // Every start gives the scripts the same random sequence.
    data.Write("data\\lua_scripts\\_main.lua", "");
    Start();
    CrtRand();
    EXPECT_EQ(CrtRand(), second);
}

TEST_F(StartupTest, SwitchesNameTheLanguageAndTheScripts) {
    data.Write("data\\local\\en\\strings.txt", "gameTitle = \"Veltor EN\"\n");
    data.Write("data\\local\\en\\strings_edit.txt", "");
    data.Write("data\\local\\en\\strings_errors.txt", "");
    data.Write("data\\lua_scripts\\other.lua", "otherRan = 1\n");
    data.Write("data\\lua_scripts\\_main.lua", "mainRan = 1\n");
    SetArguments({"-lang", "EN", "-luamain", "data\\lua_scripts\\other.lua", "-waterMirror", "256"});
    Start();
    EXPECT_EQ(languageFolder, "data\\local\\en\\");
    EXPECT_EQ(Global("gc_language"), "EN");
    EXPECT_STREQ(localStrings.Get("gameTitle"), "Veltor EN");
    EXPECT_EQ(Global("otherRan"), "1");
    EXPECT_EQ(Global("mainRan"), "nil");
    EXPECT_EQ(waterMirrorSize[0], 256);
    EXPECT_EQ(waterMirrorSize[1], 256);  // the height needs a value of its own
    ShutdownApplication();

    // A configuration switch without its value leaves the script's global nil.
    SetArguments({"-config"});
    Start();
    EXPECT_EQ(Global("gc_config"), "nil");
    EXPECT_EQ(Global("gc_config_local"), "config_local.lua");
    EXPECT_EQ(Global("mainRan"), "1");
    ShutdownApplication();

    // "-luamain" without a value runs no main script at all.
    waterMirrorSize[0] = 512;
    SetArguments({"-luamain"});
    Start();
    EXPECT_EQ(Global("mainRan"), "nil");
    EXPECT_EQ(Global("otherRan"), "nil");
    ShutdownApplication();

    // A main script that is not there runs nothing, and the log says which file that was.
    struct CaptureLog : Log {
        void Write(const char* text) override { lines += text; }
        std::string lines;
    } log;
    {
        ScopedValue<Log*> logInUse{debugLog, &log};
        SetArguments({"-luamain", "data\\lua_scripts\\gone.lua"});
        Start();
    }
    EXPECT_NE(log.lines.find("The main script \"data\\lua_scripts\\gone.lua\" cannot be opened"), std::string::npos)
        << log.lines;
}

// The GUI knows the screen before the main script runs: a window the script makes and shows docked
// at the left edge takes its share of the screen at once (its margin of 256 of 1024 reference
// units), and no window's onChangeVis hears more than the script did to it.
TEST_F(StartupTest, WindowsTheMainScriptMakesAreSizedForTheScreenAtOnce) {
    data.Write("data\\gui\\side.win", "(name side) (margin L 256) (onChangeVis SideVis)\n");
    data.Write("data\\gui\\quiet.win", "(name quiet) (onChangeVis QuietVis)\n");
    data.Write("data\\lua_scripts\\_main.lua",
               "sideCalls, quietCalls = 0, 0\n"
               "function SideVis(name, visible) sideCalls = sideCalls + 1 end\n"
               "function QuietVis(name, visible) quietCalls = quietCalls + 1 end\n"
               "side = AddGUI(\"GUIWindow\", \"data\\\\gui\\\\side.win\")\n"
               "AddGUI(\"GUIWindow\", \"data\\\\gui\\\\quiet.win\")\n"
               "GUIVisible(side, 1)\n"
               "margin = Margin3D(\"L\")\n");
    Start();
    ASSERT_EQ(Global("side"), "side");
    EXPECT_EQ(Global("margin"), std::to_string(renderDevice->width / 4));
    EXPECT_EQ(Global("sideCalls"), "1") << "shown once";
    EXPECT_EQ(Global("quietCalls"), "0") << "never shown";
    background.SetLeftMargin(0, true);
}

// The ways foundation and platform reach up into the program (docs/architecture.md), and whether
// start-up sets them. The entry sets idleHook, platformEventSource, platformEventHandler and
// scriptQuitPending before it calls InitApplication (the program entry's tests drive them);
// messageBoxOverride and the time source are for tests only.
TEST_F(StartupTest, EveryUpwardHookTheProgramNeedsIsSetByStartUp) {
    struct Hook {
        const char* name;
        bool (*isSet)();
        bool clearedAtShutdown;
    };
    const Hook hooks[] = {
        {"cameraEyeSource", [] { return cameraEyeSource != nullptr; }, true},
        {"setMainWindowTitle", [] { return setMainWindowTitle != nullptr; }, true},
        {"ownTextsInTextMode", [] { return ownTextsInTextMode; }, true},
        {"textureReleaseFunction", [] { return textureReleaseFunction != nullptr; }, false},
        {"RegisteredKeyTables", [] { return !RegisteredKeyTables().empty(); }, false},
        {"scriptRunningTask", [] { return scriptRunningTask != nullptr; }, false},
        {"scriptYieldHandler", [] { return scriptYieldHandler != nullptr; }, false},
    };
    Start();
    for (const Hook& hook : hooks) EXPECT_TRUE(hook.isSet()) << hook.name << " is unset after start-up";
    EXPECT_EQ(messageBoxOverride, nullptr) << "the program shows its own message boxes";

    // Debug drawing's eye is the current location's camera's, and none without a location.
    Location location;
    location.camera.eye = {1, 2, 3};
    Vec3 eye = {0, 0, 0};
    EXPECT_FALSE(cameraEyeSource(&eye));
    gameSession.currentLocation = &location;
    ASSERT_TRUE(cameraEyeSource(&eye));
    EXPECT_EQ(eye.z, 3.0f);
    gameSession.currentLocation = nullptr;

    ShutdownApplication();
    for (const Hook& hook : hooks)
        EXPECT_TRUE(!hook.clearedAtShutdown || !hook.isSet()) << hook.name << " outlives shutdown";
}

// The localisation table's title reaches the window, its Windows-1250 letters as UTF-8.
TEST_F(StartupTest, TheGameTitleReachesTheWindow) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        ScopedValue<SDL_Window*> windowInUse{mainWindow, window};
        data.Write("data\\local\\strings.txt", "gameTitle = \"Veltor \xB9\"\n");  // 0xB9: a with ogonek
        Start();
        EXPECT_STREQ(SDL_GetWindowTitle(window), "Veltor \xC4\x85");
        ShutdownApplication();
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A program found through PATH has a bare name as its first argument, which names no file here.
TEST_F(StartupTest, TheVersionIsTheRunningProgramsWhateverItsFirstArgumentNames) {
    for (const char* first : {"veltor", "/bin/sh"}) {
        const char* arguments[] = {first};
        InitCommandLine(1, arguments);
        Start();
        EXPECT_EQ(programVersion[3], ProgramVersion::major) << first;
        EXPECT_EQ(programVersion[2], ProgramVersion::minor) << first;
        EXPECT_EQ(programVersion[1], ProgramVersion::build) << first;
        EXPECT_EQ(programVersion[0], ProgramVersion::revision) << first;
        ShutdownApplication();
    }
}

TEST_F(StartupTest, TheWaterGetsItsBumpMapWhereTheDeviceOffersTheBumpStage) {
    Bytes tga = MakeTgaHeader(2, 2, 2, 24, 0x20);
    for (int i = 0; i < 4; ++i) Append(tga, {0x00, 0x40, 0x80});
    data.Write("data\\fx\\water\\bump1.tga", std::string(tga.begin(), tga.end()));
    for (bool offered : {true, false}) {
        shellBackendConfig = DefaultNullBackendConfig();
        if (!offered) shellBackendConfig.caps.desc.textureOpCaps = 0;
        Start();
        ASSERT_EQ(waterBumpTexture != nullptr, offered);
        if (offered) {
            DDSurfaceDesc2 desc;
            waterBumpTexture->GetSurfaceDesc(&desc);
            EXPECT_EQ(desc.pixelFormat.flags, DDPF_BUMPDUDV);
            EXPECT_EQ(desc.width, 2u);
        }
        ShutdownApplication();
        EXPECT_EQ(waterBumpTexture, nullptr);
    }
}

TEST_F(StartupTest, StoredDifficultyAboveThreeBecomesThree) {
    for (uint32_t stored : {7u, 0xFFFFFFFFu, 1u}) {
        StoreDword(settingsStore(), kSettingsKey, "g_dif", stored);
        Start();
        EXPECT_EQ(gameDifficulty, stored > 3 ? 3 : stored) << stored;
        ShutdownApplication();
    }
}

// A frame waits for the display's retrace only when the program was started with "-vsync"; a
// retrace value an earlier version stored in the settings changes nothing.
TEST_F(StartupTest, PresentingWaitsForTheRetraceOnlyWithTheVsyncSwitch) {
    const struct {
        int stored;  // -1: no value stored
        bool vsyncSwitch;
        const char* presented;
    } cases[] = {{-1, false, "present novsync=1"},
                 {1, false, "present novsync=1"},
                 {0, true, "present novsync=0"},
                 {-1, true, "present novsync=0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.vsyncSwitch ? " -vsync" : ""));
        if (c.stored >= 0) StoreDword(settingsStore(), kSettingsKey, "v_vsync", static_cast<uint32_t>(c.stored));
        SetArguments(c.vsyncSwitch ? std::vector<const char*>{"-vsync"} : std::vector<const char*>{});
        Start();
        shellBackend->trace.clear();
        Advance(0.1);  // the ticker has ticked: frames are drawn
        FrameTick();
        FrameRender(true);
        EXPECT_EQ(TraceCount(c.presented), 1);
        EXPECT_EQ(TraceCount("present"), 1);
        ShutdownApplication();
    }
}

// Shutdown meets services that were never made: no device, no script state, no strings.
TEST_F(StartupTest, FailureInsideSetDisplayModeTearsDownCleanly) {
    for (bool failInit : {false, true}) {
        renderBackendFactory = failInit ? MakeShellBackend : nullptr;
        shellBackendConfig.failInit = failInit;
        EXPECT_EQ(FatalText([&] { Start(); }), "Generic initialization error.");  // no going on without a device
        EXPECT_EQ(scriptState, nullptr);
        ShutdownApplication();
        ShutdownApplication();
        EXPECT_EQ(renderDevice, nullptr);
        EXPECT_EQ(renderState[2], 0);
    }
    // The program can start afterwards.
    renderBackendFactory = MakeShellBackend;
    shellBackendConfig.failInit = false;
    Start();
    EXPECT_EQ(renderState[2], 1);
}

TEST_F(StartupTest, MissingStringsAreFatalAndStillShutDownCleanly) {
    std::filesystem::remove(data.dir / "data" / "local" / "strings.txt");
    ClearPathCache();
    EXPECT_THROW(Start(), Exception);
    EXPECT_NE(scriptState, nullptr);  // the script host was up when it failed
    ShutdownApplication();
    EXPECT_EQ(scriptState, nullptr);
    EXPECT_EQ(renderDevice, nullptr);
}

}  // namespace
