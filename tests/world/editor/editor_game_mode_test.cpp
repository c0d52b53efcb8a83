// Under "-editor" the program tells a game from a designer's location, by its own input on the demo:
// a game begun from the menu is played as without the switch (no editor, a click on the ground walks
// the hero, the day goes on), while a location loaded from the console is edited (the editor is on, a
// click walks no one, the day clock and the location's time of day stand as loaded: a copy of the demo
// saved at night stays at night, though the clock says day).

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "support/memory_use.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"
#include "world/sky/time_environment_table.h"

namespace {
namespace editor_game_mode {

using demo_run::DemoRun;
using demo_run::RunApart;

Location* Here() { return gameSession.currentLocation; }
Actor* Hero() { return Here() ? AsActor(Here()->hero) : nullptr; }
bool InGame() { return Hero() && Here()->viewActive && !guiManager.IsMenuModeOn(); }

float Distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Clicks on the ground round the hero, one side after another, until the hero walks (at most a few
// seconds a side); whether it walked.
bool ClickTheGroundBesideTheHero(DemoRun& run) {
    const Vec3 start = Hero()->position;
    for (const Vec3& side : {Vec3{90, 0, 0}, Vec3{-90, 0, 0}, Vec3{0, 0, 90}, Vec3{0, 0, -90}}) {
        if (!run.ClickWorld({start.x + side.x, start.y, start.z + side.z})) continue;
        if (run.FramesUntil([&] { return Hero() && Distance(Hero()->position, start) > 20.0f; }, 90)) return true;
    }
    return false;
}

struct ClockReading {
    int phase;
    float fraction;
    int environment;
};

ClockReading ReadClock() {
    return {dayClock.phase, dayClock.phaseFraction, Here()->timeEnvironments->CurrentIndex()};
}

namespace fs = std::filesystem;

// A data root whose levels\night holds the demo location saved at night (its night environment
// current); the other folders are the repository's, only read.
void MakeANightCopyOfTheDemo(const fs::path& root) {
    const fs::path data = demo_run::Repository() / "data";
    fs::create_directories(root / "data" / "levels" / "night");
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename() != "levels")
            fs::create_directory_symlink(entry.path(), root / "data" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(data / "levels" / "demo")) {
        std::string name = entry.path().filename().string();
        if (name.rfind("demo", 0) == 0) name = "night" + name.substr(4);
        fs::copy_file(entry.path(), root / "data" / "levels" / "night" / name);
    }
    const fs::path trn = root / "data" / "levels" / "night" / "night.trn";
    std::ifstream in(trn, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    in.close();
    const size_t at = text.find("(actTime 0)");
    ASSERT_NE(at, std::string::npos) << "the demo's day environment is no longer the first";
    text.replace(at, 11, "(actTime 1)");
    std::ofstream(trn, std::ios::binary) << text;
}

TEST(EditorGameModeTest, UnderTheEditorSwitchAGameIsPlayedAndALoadedLocationIsEdited) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    demo_run::extraSwitches = demo_editor::Switches();
    TempFolder home{"veltor_editor_game_mode"};
    TempFolder root{"veltor_editor_game_mode_root"};
    MakeANightCopyOfTheDemo(root.path);
    if (testing::Test::HasFatalFailure()) return;

    RunApart(home.path / "game", [](DemoRun& run) {
        // The quick hero choice (Enter, H, F1, Enter) begins a game.
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ends";
        run.Frames(5);
        EXPECT_TRUE(gameSession.GameRuns());
        EXPECT_FALSE(Here()->editMode) << "a game begun under -editor is in the editor";
        const ClockReading before = ReadClock();
        run.Frames(30);
        const ClockReading after = ReadClock();
        EXPECT_TRUE(after.phase != before.phase || after.fraction > before.fraction) << "the day stands still";
        EXPECT_TRUE(ClickTheGroundBesideTheHero(run)) << "no click on the ground walked the hero";
        EXPECT_FALSE(Here()->editMode);
    });

    demo_run::dataRootOverride = root.path;
    RunApart(home.path / "designer", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run, "data\\\\levels\\\\night\\\\night.trn");
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_FALSE(gameSession.GameRuns());
        ASSERT_NE(Hero(), nullptr) << "the demo location names its hero";
        EXPECT_EQ(dayClock.phase, 1) << "the clock says day";
        const ClockReading before = ReadClock();
        EXPECT_EQ(before.environment, 1) << "entering switched the night copy to the clock's day";
        EXPECT_EQ(Here()->dayTime, 8);
        run.Frames(30);
        const ClockReading after = ReadClock();
        EXPECT_EQ(after.phase, before.phase);
        EXPECT_EQ(after.fraction, before.fraction) << "the day goes on in a designer's location";
        EXPECT_EQ(after.environment, 1);
        EXPECT_FALSE(ClickTheGroundBesideTheHero(run)) << "a click walked the hero in the editor";
        EXPECT_TRUE(Here()->editMode);
    });
    demo_run::dataRootOverride.clear();
    demo_run::extraSwitches.clear();
}

// A data root whose folders are the repository's, only read, but for levels, where the demo's folder
// is linked and others may be written.
void LinkTheDemoData(const fs::path& root) {
    const fs::path data = demo_run::Repository() / "data";
    fs::create_directories(root / "data" / "levels");
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename() != "levels")
            fs::create_directory_symlink(entry.path(), root / "data" / entry.path().filename());
    fs::create_directory_symlink(data / "levels" / "demo", root / "data" / "levels" / "demo");
    demo_run::dataRootOverride = root;
}

// The definition files of the objects a location's list file holds, sorted.
std::vector<std::string> ListedObjects(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> objects;
    const std::string mark = "(obj \"";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const size_t begin = at + mark.size();
        objects.push_back(text.substr(begin, text.find('"', begin) - begin));
    }
    std::sort(objects.begin(), objects.end());
    return objects;
}

// Under "-editor" a game begun from the menu, then the demo location loaded from the console: the load
// ends the game, so the location is edited, not played (no event of the game's flow acts: the guardian
// stays where the file puts it rather than joining the hero), and TerrainSave writes every object the
// file had.
TEST(EditorGameModeTest, ALocationLoadedFromTheConsoleAfterAGameIsEditedAndSavedWhole) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    demo_run::extraSwitches = demo_editor::Switches();
    TempFolder home{"veltor_editor_after_game"};
    TempFolder root{"veltor_editor_after_game_root"};
    const fs::path data = demo_run::Repository() / "data";
    LinkTheDemoData(root.path);

    RunApart(home.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(gameSession.GameRuns());
        demo_editor::ConsoleLine(run, "TerrainLoad(\"data\\\\levels\\\\demo\\\\demo.trn\")");
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_FALSE(gameSession.GameRuns()) << "the game goes on in the loaded location";
        EXPECT_EQ(gameSession.visited.size(), 1u) << "the game's locations stayed";
        EXPECT_TRUE(run.FramesUntil([] { return Here() && Here()->editMode != 0; }, 30)) << "the location is not edited";
        run.Frames(90);
        demo_editor::ConsoleLine(run, "TerrainSave(\"data\\\\levels\\\\saved\\\\saved.trn\")");
    });
    const std::vector<std::string> saved = ListedObjects(root.path / "data" / "levels" / "saved" / "saved.dyn");
    EXPECT_EQ(saved, ListedObjects(data / "levels" / "demo" / "demo.dyn"));
    EXPECT_TRUE(std::any_of(saved.begin(), saved.end(),
                            [](const std::string& file) { return file.find("guardian.helper") != std::string::npos; }))
        << "the guardian is not among the saved objects";
    demo_run::dataRootOverride.clear();
    demo_run::extraSwitches.clear();
}

// Without "-editor" the demo location loaded from the console is played, as a game's is: its events run
// (the guardian joins the hero and leaves the map). TerrainSave of it, typed on the console, is refused
// there naming the file, and nothing is written, so no file loses the objects the events took; so it
// is when a game ran first.
TEST(EditorGameModeTest, WithoutTheEditorSwitchAPlayedLocationIsNotSaved) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    demo_run::extraSwitches = {"-cheat"};
    TempFolder home{"veltor_played_not_saved"};
    TempFolder root{"veltor_played_not_saved_root"};
    LinkTheDemoData(root.path);
    for (const bool gameFirst : {false, true}) {
        SCOPED_TRACE(gameFirst ? "after a game" : "from the menu");
        RunApart(home.path / (gameFirst ? "game" : "menu"), [gameFirst](DemoRun& run) {
            if (gameFirst) {
                run.BeginQuickGame();
                ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
            } else {
                run.Frames(5);
                run.Strike("enter");
                ASSERT_TRUE(run.FramesUntil([] { return guiManager.IsMenuModeOn(); }, 120)) << "Enter did not leave the title";
            }
            demo_editor::ConsoleLine(run, "TerrainLoad(\"data\\\\levels\\\\demo\\\\demo.trn\")");
            if (testing::Test::HasFatalFailure()) return;
            run.Frames(90);
            EXPECT_FALSE(Here()->editMode) << "the location is edited without -editor";
            console->output.Clear();
            demo_editor::ConsoleLine(run, "TerrainSave(\"data\\\\levels\\\\saved\\\\saved.trn\")");
            std::string shown;
            for (int i = 0; const char* line = console->output.Get(i); ++i) shown = std::string(line) + "\n" + shown;
            EXPECT_NE(shown.find("TerrainSave: \"data\\levels\\saved\\saved.trn\" is not written: the location is played"),
                      std::string::npos)
                << shown;
        });
        EXPECT_FALSE(fs::exists(root.path / "data" / "levels" / "saved")) << "a played location was written";
    }
    demo_run::dataRootOverride.clear();
    demo_run::extraSwitches.clear();
}

// A designer loads the demo location from the console again and again (a reload every few seconds,
// as long editing sessions do): each load replaces the copy in memory, so one location of the name
// stays in the program, which holds as much memory after many loads as after one.
TEST(EditorGameModeTest, ReloadingALocationFromTheConsoleKeepsOneCopyInMemory) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    demo_run::extraSwitches = demo_editor::Switches();
    TempFolder home{"veltor_editor_reloads"};
    RunApart(home.path / "run", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        if (testing::Test::HasFatalFailure()) return;
        const auto reload = [&run] {
            demo_editor::ConsoleLine(run, "TerrainLoad(\"data\\\\levels\\\\demo\\\\demo.trn\")");
            run.Frames(10);
        };
        reload();
        ASSERT_EQ(gameSession.visited.size(), 1u);
        const size_t heapAfterOne = AllocatedBytes(), residentAfterOne = ResidentBytes();
        constexpr int kReloads = 12;
        for (int i = 0; i < kReloads; ++i) {
            reload();
            if (testing::Test::HasFatalFailure()) return;
            ASSERT_EQ(gameSession.visited.size(), 1u) << "after " << i + 2 << " loads";
            ASSERT_EQ(gameSession.visited.front(), Here());
        }
        const size_t heapAfterMany = AllocatedBytes(), residentAfterMany = ResidentBytes();
        std::cout << "heap after one reload " << heapAfterOne / 1024 << " KiB, after " << kReloads + 1 << " "
                  << heapAfterMany / 1024 << " KiB; resident " << residentAfterOne / 1024 << " KiB, "
                  << residentAfterMany / 1024 << " KiB\n";
        // A copy of the demo location kept in memory costs megabytes; what the loads may leave (a
        // console line's history, a texture's slot) is far less.
        EXPECT_LT(heapAfterMany, heapAfterOne + (1u << 20)) << "the heap grew by " << (heapAfterMany - heapAfterOne) / 1024
                                                          << " KiB over " << kReloads << " loads";
        if (kResidentSizeFollowsTheHeap) {
            EXPECT_LT(residentAfterMany, residentAfterOne + (16u << 20))
                << "the resident size grew by " << (residentAfterMany - residentAfterOne) / 1024 << " KiB over " << kReloads
                << " loads";
        }
    });
    demo_run::extraSwitches.clear();
}

}  // namespace editor_game_mode
}  // namespace
