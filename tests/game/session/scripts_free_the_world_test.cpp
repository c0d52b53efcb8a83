// A designer's script that frees the world from a window's callback, played on the demo as a person
// plays it (the whole program, headless, driven by keys, clicks and console lines, demo_run.h): the
// console line gives a window its onChangeVis, then the person's key or click shows or hides the
// window from inside a frame that keeps the hero, the location or the window across the call. The
// script's freeing waits for the game's frame step, so that frame goes on with what it holds; under
// the sanitizers a read of a freed object ends the run with its report.

#include <gtest/gtest.h>

#include <string>

#include "game/demo_run.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace scripts_free_the_world {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;

// A quick game past its intro, with the console open to the person ("-cheat").
void BeginAGame(DemoRun& run) {
    run.BeginQuickGame();
    ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
    run.Frames(5);
}

// The designer's line: the window's onChangeVis runs the freeing line.
void GiveTheWindowAFreeingCallback(DemoRun& run, const std::string& window, const std::string& freeing) {
    demo_editor::ConsoleLine(run, "function Freeing() " + freeing + " end GUIOnChangeVis(\"" + window + "\", \"Freeing\")");
}

class ScriptsFreeTheWorldTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::extraSwitches = {"-cheat"};
    }
    void TearDown() override { demo_run::extraSwitches.clear(); }

    TempFolder home_{"veltor_scripts_free_the_world"};
};

// The inventory's onChangeVis frees the locations; I shows the inventory. The hero and his window go
// at the frame step, after the key's frame has done with them.
TEST_F(ScriptsFreeTheWorldTest, TheInventorysCallbackFreesTheLocationsWhenIIsPressed) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGame(run);
        if (testing::Test::HasFatalFailure()) return;
        GiveTheWindowAFreeingCallback(run, "inventory", "TrnMngrFree()");
        run.Strike("i", 3);
        EXPECT_EQ(Here(), nullptr) << "the callback's TrnMngrFree did not free the locations";
        run.Frames(10);
    });
}

}  // namespace scripts_free_the_world
}  // namespace
