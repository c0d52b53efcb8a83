// Games ended in their first seconds, in one run of the program: each begun from the hero page by
// keys (n, F1 for a new player when there are players, F1 for Velt, Enter) and ended a number of
// frames later, by F8 as a person ends it or by the script function EndGame. The intro's first line
// shows then; the menu that comes back runs a location of its own, whose dialogue starts at once.
// Nothing of the ended game may be reached afterwards: under the sanitizers a write into a freed
// location ends the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/session/game_session.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "support/input_driver.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace end_game_early {

namespace fs = std::filesystem;

fs::path Repository() { return fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path(); }

// The hero page: the first hero on its key, then a click on Play; true once the game runs with its hero.
bool BeginFromTheHeroPage(InputDriver& d) {
    d.Strike("n", 3);
    if (d.MenuPage("selectUser")) d.Strike("F1", 3);  // a new player
    if (!d.MenuPage("newGame")) {
        ADD_FAILURE() << "the hero page does not show; " << d.ShownNames();
        return false;
    }
    d.Strike("F1", 3);
    if (!d.ClickWidget("newGame", "play", 1, 1)) {
        ADD_FAILURE() << "the hero page shows no Play; " << d.ShownNames();
        return false;
    }
    const bool begun = d.FramesUntil(
        [&] { return gameSession.GetHero() && gameSession.currentLocation && !d.MenuPage("newGame"); }, 300);
    EXPECT_TRUE(begun) << "Play on the hero page began no game; " << d.ShownNames();
    return begun;
}

TEST(EndGameEarlyTest, AGameEndedInItsFirstSecondsLeavesTheMenuNothingOfIt) {
    if (!fs::exists(Repository() / "data" / "levels" / "demo" / "demo.trn"))
        GTEST_SKIP() << "the demo location is made by the build's demo_location target";
    SetDataRoot(Repository().string());
    ClearPathCache();
    const TempFolder home("veltor_end_game_early");
    // Frames after the game began; F8 is the person's key (the demo's main script saves, then ends
    // the game), EndGame the script's call.
    const struct {
        int frames;
        bool byKey;
    } cases[] = {{1, false}, {2, false}, {4, true}, {8, false}, {15, true}, {30, false}, {60, true}, {120, false}};
    const bool passed = RunInOwnProcess(
        "early ends", {home.path, fs::path(VELTOR_TEST_OUTPUT_DIR) / "end_game_early", {"-window"}, 320, 240},
        [&](InputDriver& d) {
            d.Frames(20);
            d.Strike("enter", 10);  // past the title
            ASSERT_NE(d.MenuPage("main"), nullptr) << d.ShownNames();
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << (c.byKey ? "F8" : "EndGame()") << " after " << c.frames << " frames");
                ASSERT_TRUE(BeginFromTheHeroPage(d));
                d.Frames(c.frames - 1);
                if (c.byKey) {
                    d.Strike("F8", 1);
                } else {
                    ASSERT_EQ(luaL_dostring(scriptState, "EndGame()"), 0);
                    d.Frame();
                }
                // The menu's own location takes over, its dialogue with it, for a few frames.
                ASSERT_TRUE(d.FramesUntil([&] { return d.MenuPage("main") != nullptr; }, 60))
                    << "the game did not end; " << d.ShownNames();
                d.Frames(10);
            }
        });
    if (!passed) {
        // The sanitizers' report went to the program's log.
        std::ifstream log(home.path / "user" / "veltor.log");
        const std::string text{std::istreambuf_iterator<char>(log), {}};
        ADD_FAILURE() << "the program's log:\n" << text.substr(text.size() > 6000 ? text.size() - 6000 : 0);
    }
}

}  // namespace end_game_early
}  // namespace
