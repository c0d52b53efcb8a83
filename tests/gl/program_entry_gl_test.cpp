#include "app/program_entry.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/shell_state.h"
#include "foundation/command_line.h"
#include "foundation/exception.h"
#include "platform/platform_event.h"
#include "platform/render/render_device.h"

namespace {

const bool kConfigFolder = [] {
    static std::string folder = testing::TempDir() + "veltor_gl_entry_XXXXXX";
    if (mkdtemp(folder.data())) setenv("VELTOR_CONFIG_DIR", folder.c_str(), 1);
    return true;
}();

// The program started in a window with a close request already waiting in SDL's queue: it creates
// the window and the device, the first frame's quit check throws, and it shuts down and returns 0
// without a message.
TEST(ProgramEntryTest, PushedQuitLeavesThroughTheExceptionAndReturnsZero) {
    ASSERT_TRUE(kConfigFolder);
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

// A window that cannot be made ends the program before any service starts, with the generic text.
TEST(ProgramEntryTest, FailedWindowShowsTheInitializationText) {
    const char* args[] = {"veltor", "-window", "-size", "0", "0"};
    InitCommandLine(5, args);
    quitState = 0;
    exitMessage[0] = 0;
    EXPECT_EQ(WinMain(), 0);
    EXPECT_STREQ(exitMessage, "Generic initialization error.");
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(renderDevice, nullptr);
    exitMessage[0] = 0;
}

}  // namespace
