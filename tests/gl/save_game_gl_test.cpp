// The demo played by keys and clicks as a person would, with fresh settings and user folders: past
// the title, a new player's game (n, F1, a click on Play), the in-game menu's save page (Esc, s), a
// save under the offered name (a click on Save new, Enter ends the typing, Enter confirms), and a
// screenshot of the page that now lists the save with its thumbnail.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/program_entry.h"
#include "app/shell/frame_loop.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "game/saves/save_info.h"
#include "platform/path_resolver.h"
#include "support/input_driver.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
namespace save_game_gl {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous_) setenv(name_, previous_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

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

// The mouse moved to (x, y) in the window's pixels, from the top left.
void PushMouseAt(int x, int y) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
}

void PushButton(int x, int y, bool down) {
    SDL_Event button{};
    button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    button.button.clicks = 1;
    button.button.x = x;
    button.button.y = y;
    SDL_PushEvent(&button);
}

std::vector<fs::path> FilesWithExtension(const fs::path& folder, const char* extension) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error))
        if (it->is_regular_file(error) && it->path().extension() == extension) found.push_back(it->path());
    return found;
}

using Picture = InputDriver::Picture;

// The mean of each colour channel in the box (x, y from the top-left), red first.
std::array<double, 3> Mean(const Picture& picture, int x0, int y0, int w, int h) {
    return {picture.Mean(x0, y0, w, h, 0), picture.Mean(x0, y0, w, h, 1), picture.Mean(x0, y0, w, h, 2)};
}

TEST(SaveGameGlTest, APlayerCreatedByKeysSavesFromTheMenuAndTheSaveIsListedWithItsThumbnail) {
    const fs::path repository = fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
    if (!fs::exists(repository / "data" / "levels" / "demo" / "demo.trn"))
        GTEST_SKIP() << "the demo location is made by the build's demo_location target";
    const TempFolder config("veltor_gl_save_config"), user("veltor_gl_save_user");
    const ScopedEnv configDir("VELTOR_CONFIG_DIR", config.path.string());
    const ScopedEnv dataDir("VELTOR_DATA_DIR", user.path.string());
    const std::string previousRoot = DataRoot();
    SetDataRoot(repository.string());
    ClearPathCache();

    const char* args[] = {"veltor", "-window", "-size", "640", "480", "-luamain", "tests\\data\\app\\save_game_main.lua"};
    InitCommandLine(7, args);
    quitState = 0;
    exitMessage[0] = 0;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();

    // The keys go in from a thread of their own, each a number of drawn frames after the one before.
    const fs::path framesFile = user.path / "frames.txt";
    std::atomic<bool> running{true};
    std::atomic<int> reached{0};
    std::thread driver([&] {
        const auto frames = [&] {
            std::ifstream in(framesFile);
            int count = 0;
            in >> count;
            return count;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);  // generous: a sanitized build on a loaded two-core machine
        const auto waitFor = [&](auto done) {
            while (running && !done()) {
                if (std::chrono::steady_clock::now() > deadline) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return running.load();
        };
        const auto afterFrames = [&](int count) {
            const int start = frames();
            return waitFor([&] { return frames() >= start + count; });
        };
        // A key, or with none a left click at a point of the 1024 x 768 reference screen that the
        // menu file lays its pages out on.
        struct Step {
            int frames;
            SDL_Scancode key;
            int x = 0, y = 0;
        };
        const double sx = 640.0 / 1024.0, sy = 480.0 / 768.0;
        const auto click = [&](int x, int y) {
            const int px = static_cast<int>(x * sx), py = static_cast<int>(y * sy);
            PushMouseAt(px, py);
            if (!afterFrames(2)) return false;
            PushButton(px, py, true);
            if (!afterFrames(1)) return false;
            PushButton(px, py, false);
            return true;
        };
        // Enter leaves the title; n, F1 and Play (the middle of 292, 560 .. 492, 594) begin Velt's
        // game; Esc and s open the save page; Save new (292, 580 .. 492, 614) asks for a name, Enter
        // ends the typing and Enter confirms.
        const Step steps[] = {{20, SDL_SCANCODE_RETURN},         {30, SDL_SCANCODE_N},      {30, SDL_SCANCODE_F1},
                              {30, SDL_SCANCODE_UNKNOWN, 392, 577}, {90, SDL_SCANCODE_ESCAPE}, {30, SDL_SCANCODE_S},
                              {30, SDL_SCANCODE_UNKNOWN, 392, 597}, {30, SDL_SCANCODE_RETURN}, {10, SDL_SCANCODE_RETURN}};
        bool ok = true;
        for (const Step& step : steps) {
            if (!(ok = afterFrames(step.frames))) break;
            if (step.key != SDL_SCANCODE_UNKNOWN) PushKey(step.key);
            else if (!(ok = click(step.x, step.y))) break;
            ++reached;
        }
        // The save is written, the list refilled and its thumbnail drawn; then the screenshot.
        if (ok) ok = waitFor([&] { return !FilesWithExtension(user.path, ".sav").empty(); }) && afterFrames(30);
        if (ok) {
            ++reached;
            PushKey(SDL_SCANCODE_F12);
            ok = waitFor([&] { return !FilesWithExtension(user.path, ".tga").empty() && fs::exists(user.path / "scr_00001.tga"); });
            if (ok) ok = afterFrames(5);
            if (ok) ++reached;
        }
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });

    const int result = WinMain();
    running = false;
    driver.join();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    SetDataRoot(previousRoot);
    ClearPathCache();
    quitState = 0;

    EXPECT_EQ(result, 0);
    EXPECT_STREQ(exitMessage, "");
    ASSERT_EQ(reached.load(), 11) << "keys sent before the run stopped";

    // One save with its record and thumbnail, under a player's folder.
    const std::vector<fs::path> saves = FilesWithExtension(user.path, ".sav");
    ASSERT_EQ(saves.size(), 1u);
    fs::path record = saves[0], thumbnail = saves[0];
    record.replace_extension(".inf");
    thumbnail.replace_extension(".tga");
    SaveInfo info;
    ASSERT_TRUE(info.Read(record.c_str()));
    EXPECT_FALSE(info.IsAuto());
    EXPECT_TRUE(info.name.has_value() && !info.name->empty());
    const Picture thumbnailPicture = InputDriver::ReadPicture(thumbnail);
    ASSERT_GT(thumbnailPicture.width, 0);
    const std::array<double, 3> thumbnailMean = Mean(thumbnailPicture, 0, 0, thumbnailPicture.width, thumbnailPicture.height);

    // The save page in the screenshot: the thumbnail box (about 413, 445 .. 570, 563 on the 1024 x
    // 768 reference screen) shows the picture: its mean colour is the thumbnail's.
    const Picture shot = InputDriver::ReadPicture(user.path / "scr_00001.tga");
    ASSERT_EQ(shot.width, 640);
    const double sx = 640.0 / 1024.0, sy = 480.0 / 768.0;
    const std::array<double, 3> shown = Mean(shot, static_cast<int>(423 * sx), static_cast<int>(455 * sy),
                                             static_cast<int>(137 * sx), static_cast<int>(98 * sy));
    // The game begins by day: the brighter picture, scaled into the box and drawn under the page's
    // blending, moves its mean a little further from the file's than the night scene did.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(shown[c], thumbnailMean[c], 32.0) << "channel " << c;
}
}  // namespace save_game_gl
}  // namespace
