#include "app/shell/program_entry.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/frame_loop.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "app/shell/main_window.h"
#include "app/shell/shell_state.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "platform/platform_event.h"
#include "platform/render/render_device.h"
#include "support/temp_folder.h"
#include "support/time_source.h"

namespace {

// Settings and the user's files go to folders of the test's own; the data is the demo content.
const std::string& UserFolder() {
    static const TempFolder folder("veltor_gl_user");
    static const std::string path = folder.path.string();
    return path;
}

const bool kConfigFolder = [] {
    static const TempFolder folder("veltor_gl_entry");
    setenv("VELTOR_CONFIG_DIR", folder.path.c_str(), 1);
    return true;
}();

// Called by each test: the resolver's root is not set up yet while static objects are made.
bool UseDemoData() {
    setenv("VELTOR_DATA_DIR", UserFolder().c_str(), 1);
    SetDataRoot(std::string(VELTOR_TEST_DATA_DIR) + "/../..");
    ClearPathCache();
    return kConfigFolder;
}

void PushKey(SDL_Scancode code) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = code;
    SDL_PushEvent(&key);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    SDL_PushEvent(&key);
}

// The program started in a window with a close request already waiting in SDL's queue: it creates
// the window and the device, the first frame's quit check throws, and it shuts down and returns 0
// without a message.
TEST(ProgramEntryTest, PushedQuitLeavesThroughTheExceptionAndReturnsZero) {
    ASSERT_TRUE(UseDemoData());
    const char* args[] = {"veltor", "-window", "-size", "160", "120"};
    InitCommandLine(5, args);
    quitState = 0;
    exitMessage[0] = 0;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);

    EXPECT_EQ(WinMain(), 0);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);

    EXPECT_EQ(quitState, 2);
    EXPECT_STREQ(exitMessage, "");
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(renderDevice, nullptr);
    EXPECT_EQ(idleHook, nullptr);
    EXPECT_EQ(displayWidth, 160);
    EXPECT_EQ(displayHeight, 120);
    quitState = 0;
}

// The demo headless: start-up over data/, 100 frames of the title screen, a screenshot by its key
// (F12 in the demo's key bindings), a quit from the script, and a clean shutdown.
TEST(ProgramEntryTest, DemoRunsAHundredFramesTakesAScreenshotAndQuits) {
    ASSERT_TRUE(UseDemoData());
    const char* args[] = {"veltor", "-window", "-size", "320", "240", "-luamain", "tests\\data\\app\\smoke_main.lua"};
    InitCommandLine(7, args);
    quitState = 0;
    exitMessage[0] = 0;
    const std::string shot = UserFolder() + "/scr_00001.tga";
    std::remove(shot.c_str());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    PushKey(SDL_SCANCODE_F12);

    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), 0);
    const std::string logged = testing::internal::GetCapturedStderr();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);

    EXPECT_STREQ(exitMessage, "");
    EXPECT_EQ(quitState, 2);
    EXPECT_GE(frameCounter, 100);
    // The task's frame counter went to standard error, which is the log file; the terminal said
    // where that is and nothing else, and the console, which draws over the screen, stayed empty.
    const std::string logFile = UserFolder() + "/veltor.log";
    EXPECT_EQ(logged, "Log: " + logFile + "\n");
    std::ifstream logStream(logFile, std::ios::binary);
    const std::string inLog(std::istreambuf_iterator<char>(logStream), {});
    EXPECT_NE(inLog.find("Tasks: 100 frames\n"), std::string::npos) << inLog;
    EXPECT_EQ(console->output.lineCount, 0);
    // The screenshot holds the title screen: the background, the HUD panel, the emblem, text.
    ASSERT_TRUE(std::filesystem::exists(shot));
    FileStream stream;
    ASSERT_EQ(stream.Open(shot.c_str(), 'r'), 0);
    ImageDesc image;
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max<int64_t>(ReadTga(stream, image, nullptr), 0)));
    ASSERT_FALSE(pixels.empty());
    ASSERT_GT(ReadTga(stream, image, pixels.data()), 0);
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    const int bytes = image.format.BytesPerPixel();
    std::set<uint32_t> colours;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint32_t value = 0;
            std::memcpy(&value, image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + x * bytes,
                        static_cast<size_t>(bytes));
            colours.insert(value);
        }
    EXPECT_GE(colours.size(), 4u);
    EXPECT_EQ(renderDevice, nullptr);
    EXPECT_EQ(scriptState, nullptr);
    EXPECT_EQ(renderState[2], 0);
    quitState = 0;
}

// Esc on the title screen quits the demo.
TEST(ProgramEntryTest, EscapeQuitsTheDemo) {
    ASSERT_TRUE(UseDemoData());
    const char* args[] = {"veltor", "-window", "-size", "160", "120"};
    InitCommandLine(5, args);
    quitState = 0;
    exitMessage[0] = 0;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0) << SDL_GetError();
    PushKey(SDL_SCANCODE_ESCAPE);
    // Should the key go unheard, a close request ends the run after a while instead of hanging.
    static std::atomic<bool> closedByTimer{false};
    closedByTimer = false;
    const SDL_TimerID timer = SDL_AddTimer(
        20000,
        [](Uint32, void*) -> Uint32 {
            closedByTimer = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            return 0;
        },
        nullptr);

    EXPECT_EQ(WinMain(), 0);
    SDL_RemoveTimer(timer);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    EXPECT_FALSE(closedByTimer);
    EXPECT_EQ(quitState, 2);
    EXPECT_STREQ(exitMessage, "");
    quitState = 0;
}

// An allocator that runs out (operator new and the containers throw std::bad_alloc), at the start
// or in a frame, inside a script line or outside any: the program shuts its services down and ends
// with "Not enough memory!" in the log and as its exit message.
enum class RunsOut { StartInScript, StartOutsideScripts, FrameInScript, FrameOutsideScripts };
RunsOut runsOut;
bool ranOut = false;

double ClockThatRunsOut() {
    const bool inScript = runningScriptState.load() != nullptr;
    bool now = false;
    switch (runsOut) {
        case RunsOut::StartInScript: now = scriptState && !renderState[2] && inScript; break;
        case RunsOut::StartOutsideScripts: now = scriptState && !renderState[2] && !inScript; break;
        case RunsOut::FrameInScript: now = renderState[2] && frameCounter >= 3 && inScript; break;
        case RunsOut::FrameOutsideScripts: now = renderState[2] && frameCounter >= 3 && !inScript; break;
    }
    if (now && !ranOut) {
        ranOut = true;
        throw std::bad_alloc();
    }
    if (!ranOut && renderState[2] && frameCounter > 100) quitState = 1;  // it never came: end the run
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST(ProgramEntryTest, AnExhaustedAllocatorEndsTheProgramWithTheMemoryText) {
    ASSERT_TRUE(UseDemoData());
    const struct {
        const char* name;
        RunsOut when;
    } cases[] = {
        {"a script line at the start", RunsOut::StartInScript},
        {"the start outside scripts", RunsOut::StartOutsideScripts},
        {"a script line in a frame", RunsOut::FrameInScript},
        {"a frame outside scripts", RunsOut::FrameOutsideScripts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* args[] = {"veltor", "-window", "-size", "160", "120", "-luamain", "tests\\data\\app\\clock_main.lua"};
        InitCommandLine(7, args);
        quitState = 0;
        exitMessage[0] = 0;
        runsOut = c.when;
        ranOut = false;
        SetTimeSource(ClockThatRunsOut);
        const int status = WinMain();
        SetTimeSource(nullptr);

        EXPECT_TRUE(ranOut);
        EXPECT_EQ(status, 1);
        EXPECT_STREQ(exitMessage, "Not enough memory!");
        // The shutdown ran: the device and the script state are gone.
        EXPECT_EQ(renderDevice, nullptr);
        EXPECT_EQ(scriptState, nullptr);
        EXPECT_EQ(renderState[2], 0);
        std::ifstream logStream(UserFolder() + "/veltor.log", std::ios::binary);
        const std::string inLog(std::istreambuf_iterator<char>(logStream), {});
        EXPECT_NE(inLog.find("\nNot enough memory!\n\n"), std::string::npos) << inLog;
        exitMessage[0] = 0;
    }
}

// A window system that cannot be had ends the program before any service starts, with the generic
// text and a status that says it failed. (A size a window cannot have no longer does: the switch is
// refused and the program starts.)
TEST(ProgramEntryTest, NoWindowSystemShowsTheInitializationText) {
    ASSERT_TRUE(UseDemoData());
    const char* args[] = {"veltor", "-window", "-size", "160", "120"};
    InitCommandLine(5, args);
    quitState = 0;
    exitMessage[0] = 0;
    const std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
    const int status = WinMain();
    if (driver.empty()) unsetenv("SDL_VIDEODRIVER");
    else setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    EXPECT_EQ(status, 1);
    EXPECT_STREQ(exitMessage, "Generic initialization error.");
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(renderDevice, nullptr);
    exitMessage[0] = 0;
}

}  // namespace
