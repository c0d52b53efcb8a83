// What a designer's callback asks while the game holds it, played on the demo as a designer and a
// player meet it (the whole program, headless, driven by keys, clicks and console lines, demo_run.h),
// each run in a process of its own. A window's callback runs inside the GUI's input pass, a change
// of location or a reload; what it asks that would free, rewrite or redraw under that caller waits
// for the game's frame step, and the calls after it wait with it, so that the step makes them in the
// script's order. Under the sanitizers a read of a freed object ends the run with its report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/shell_state.h"
#include "characters/actor/actor.h"
#include "events/dialogue/flag_set.h"
#include "game/demo_run.h"
#include "game/designers_data.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace held_calls {

using demo_editor::ConsoleLine;
using demo_run::BeginAGamePastTheIntro;
using demo_run::ConsoleText;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;
using designers_data::DesignersData;
namespace fs = std::filesystem;

// The hero's start in the demo location.
constexpr float kStartX = -149.85f, kStartZ = -274.9f;

bool Named(const char* name) { return Here() && Here()->baseName && std::string(Here()->baseName) == name; }

// The files below the folder whose name is the one given.
bool FileBelow(const fs::path& folder, const std::string& name) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator(); ++it)
        if (it->path().filename() == name) return true;
    return false;
}

// The console line that gives the inventory's onChangeVis the designer's lines; the function forgets
// itself once it ran, as a designer's one-off does, unless it is kept.
std::string InventoryRuns(const std::string& lines, bool once = true) {
    return std::string("function Designer() ") + (once ? "Designer = nil " : "") + lines +
           " end GUIOnChangeVis('inventory', 'Designer')";
}

class HeldCallsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::extraSwitches = {"-cheat"};
    }
    void TearDown() override { demo_run::extraSwitches.clear(); }

    TempFolder home_{"veltor_held_calls"};
    TempFolder root_{"veltor_held_calls_root"};
};

// The designer's event of the demo location sends the hero back into the location he stands in when
// he walks a few steps west of his start; the inventory's onChangeVis saves the game. The player
// saves at once (F5), opens the inventory (I) and walks. The reload restores the location from the
// state the quick save stored, which removes the hero and hides his open inventory: the designer's
// save there is written at the next step (written at once, it freed the stored states the reload was
// still reading).
TEST_F(HeldCallsTest, ASaveAskedWhileAReloadHidesTheInventoryIsWrittenAtTheStep) {
    DesignersData data(root_.path);
    const std::string west = "[1 " + std::to_string(kStartX - 45.0f) + " 11.5 " + std::to_string(kStartZ) + " 0.0]";
    data.Replace("levels/demo/demo.events", "(events\n",
                 "(events\n\t[\"Back to itself\"\n\t\t(id 100060)\n"
                 "\t\t(func HeroNearPoint (in [POINT 1] [INT 15] [STRING \"\"] [BOOL 0] [BOOL 0] [BOOL 0] [INT 0])\n"
                 "\t\t\t(points 0 2 " + west + "))\n"
                 "\t\t(actions [\"Again\" (id 160) (func SetTrn (in [FILENAME \"data\\levels\\demo\\demo.trn\"]))])\n\t]\n");
    if (HasFatalFailure()) return;
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ConsoleLine(run, InventoryRuns("SaveGame('designer', 'designer')", false));
        run.Strike("f5", 10);
        // The hero sets off (a click on the world with the inventory open would go to the inventory),
        // and the inventory opens while he walks.
        const DynamicObject* before = Hero();
        const Vec3 goal{kStartX - 45.0f, Here()->GroundHeightAt(kStartX - 45.0f, kStartZ), kStartZ};
        ASSERT_TRUE(run.ClickWorld(goal, 1)) << "the place west of the start is off the screen";
        ASSERT_FALSE(Hero()->actionState & Actor::kActionIdle) << "the click did not set the hero walking";
        run.Strike("i", 1);
        ASSERT_NE(guiManager.FindVisibleWindow("inventory"), nullptr) << "I showed no inventory";
        ASSERT_TRUE(run.FramesUntil([&] { return Hero() != before; }, 300)) << "the event did not bring the hero back";
        run.Frames(10);
        EXPECT_TRUE(InGame() && Named("demo")) << "the game did not go on in the demo";
        EXPECT_LT(std::hypot(Hero()->position.x - kStartX, Hero()->position.z - kStartZ), 20.0f)
            << "the hero is not where the quick save left him";
        EXPECT_TRUE(FileBelow(run.UserFolder(), "designer.sav")) << "the designer's save was not written";
    });
}

// The designer's callback asks a freeing call and then more: the calls after it wait with it and the
// step makes them in order. Each row: the designer's lines, run as I shows the inventory, and what the
// person then sees.
TEST_F(HeldCallsTest, TheCallsAfterAWaitingCallWaitWithItInTheScriptsOrder) {
    struct Row {
        const char* what;
        std::string lines;
        std::function<bool()> seen;
    };
    const std::vector<Row> rows = {
        {"a window added after the windows are cleared stays",
         "GUIClear() AddGUI('GUIWindow', 'data\\\\gui\\\\magic.GUIMagic') GUIVisible('magic', 1)",
         [] { return guiManager.FindWindow("main", false) == nullptr && guiManager.FindVisibleWindow("magic"); }},
        {"a colour set after a load is the new location's",
         "TerrainLoad('data\\\\levels\\\\demo\\\\ridge.trn') BkgColor(12, 34, 56)",
         [] { return Named("ridge") && (Here()->backgroundColour.packed & 0xFFFFFFu) == 0x0C2238u; }},
        {"the loading screen drawn after a load shows the new location",
         "TerrainLoad('data\\\\levels\\\\demo\\\\ridge.trn') ClearScene(nil, 1, 'Drawn') "
         "function Drawn() drawnIn = TrnName() end",
         [] {
             lua_getglobal(scriptState, "drawnIn");
             const char* in = lua_tostring(scriptState, -1);
             const bool ridge = in && std::string(in).find("ridge") != std::string::npos;
             lua_pop(scriptState, 1);
             return Named("ridge") && ridge;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RunApart(home_.path / "run", [&row](DemoRun& run) {
            BeginAGamePastTheIntro(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ConsoleLine(run, InventoryRuns(row.lines));
            run.Strike("i", 10);
            EXPECT_TRUE(row.seen()) << ConsoleText();
            run.Frames(5);
        });
    }
}

// The designer's LoadGame in the inventory's onChangeVis loads the quick save; the player strikes I
// and F5 together, so that the quick save is written again between the read and the step. What was
// read is no longer the file: the load is refused, and told on the console as the typed LoadGame's
// refusal is.
TEST_F(HeldCallsTest, ALoadWhoseFileChangedBeforeTheStepIsRefusedAndTold) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.Strike("f5", 10);
        ConsoleLine(run, InventoryRuns("LoadGame(GetSaveDir() .. 'quick_save.sav')"));
        for (const char* key : {"i", "f5"}) {
            PlatformEvent down;
            down.type = PlatformEventType::KeyDown;
            down.scanCode = demo_run::ScanCodeOf(key);
            run.Post(down);
            PlatformEvent up = down;
            up.type = PlatformEventType::KeyUp;
            run.Post(up);
        }
        run.Frames(5);
        EXPECT_NE(ConsoleText().find("changed after LoadGame read it"), std::string::npos) << ConsoleText();
        EXPECT_TRUE(InGame());
    });
}

// Inside a held callback GameRender is refused and told: it drew a whole frame inside the GUI's input
// pass.
TEST_F(HeldCallsTest, GameRenderInsideAHeldCallbackIsRefusedAndTold) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ConsoleLine(run, InventoryRuns("GameRender()"));
        run.Strike("i", 3);
        EXPECT_NE(ConsoleText().find("GameRender inside a window's callback"), std::string::npos) << ConsoleText();
    });
}

// The display mode asked by the script's Render changes at the next step, not inside the open scene:
// the frame the Render draws ends in the mode it began in (the designer's Render asks right after).
TEST_F(HeldCallsTest, AModeAskedByTheScriptsRenderChangesAtTheStep) {
    struct Row {
        const char* call;
        const char* asked;  // what the Render asks of the mode right after
        std::function<bool()> done;
    };
    const Row rows[] = {{"SetDisplayMode(0)", "GetDisplayMode()", [] { return renderDevice->modeIndex == 0; }},
                        {"Fsaa(1)", "Fsaa()", [] { return fsaaEnabled; }}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        RunApart(home_.path / "run", [&row](DemoRun& run) {
            BeginAGamePastTheIntro(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ASSERT_FALSE(row.done()) << "the mode is already the one asked";
            ConsoleLine(run, std::string("local drawn = Render function Render() Render = drawn if drawn then drawn() end ") +
                                 row.call + " inTheFrame = " + row.asked + " end");
            run.Frames(5);
            lua_getglobal(scriptState, "inTheFrame");
            EXPECT_TRUE(lua_isnil(scriptState, -1)) << "the mode changed inside the frame the Render draws";
            lua_pop(scriptState, 1);
            EXPECT_TRUE(row.done()) << "the mode asked was not set";
        });
    }
}

// In the editor, a location with a flag its events read while it is the active one is copied by the
// designer's TerrainCopy: the copy takes its name and its place, and the location it replaces is
// left as any other, so its flag goes down.
TEST_F(HeldCallsTest, TheLocationACopyReplacesIsLeft) {
    DesignersData data(root_.path);
    data.Write("levels/copy.txt", "(size)\n(move 0 0)\n");
    if (HasFatalFailure()) return;
    demo_run::extraSwitches = demo_editor::Switches();
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        // The valley holds its flag "in_valley" at 1 while it is the active location.
        ASSERT_EQ(globalFlags.Lookup("in_valley", nullptr), 1) << "the demo location is not the active one";
        const Location* source = Here();
        ConsoleLine(run, "TerrainCopy('data\\\\levels\\\\copy.txt')");
        run.Frames(5);
        ASSERT_TRUE(Here() && Here() != source && Named("demo")) << "the copy did not take the demo's place";
        EXPECT_EQ(gameSession.visited.size(), 1u) << "the copy did not replace its source";
        EXPECT_EQ(globalFlags.Lookup("in_valley", nullptr), 0) << "the location the copy replaced was not left";
    });
}

}  // namespace held_calls
}  // namespace
