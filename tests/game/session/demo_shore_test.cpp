// The start of a game of Velt as a player meets it (the whole program, headless, driven by keys,
// clicks and a typed console line, demo_run.h): the lake shore's scene, in which the gate guard speaks
// with his face beside his words, after which the valley's music is the
// shore's air; the sheet (U) shows a fighter's attributes; the guardian rises out of a crouch when
// the helper button calls it and sinks to the ground when it sends it away; a fallen Velt raised by
// the cheat line gets up off his back.

#include "game/demo_run.h"

#include <cmath>
#include <string>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "gui/widgets/gui_label.h"
#include "level/dynamic_object_manager.h"
#include "screens/windows/gui_cut_scene_dialog.h"
#include "sound/music_stream.h"
#include "sound/sound_globals.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_shore {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::Playing;
using demo_run::RunApart;

constexpr const char* kTheme = "data\\music\\demo_theme.ogg";
constexpr const char* kShoreAir = "data\\music\\demo_shore.ogg";

std::string MusicPlaying() { return musicStream ? musicStream->currentName : "(no music stream)"; }

// The number a row of the hero's sheet shows.
std::string SheetShows(const char* widget) {
    auto* label = dynamic_cast<GUILabel*>(DemoRun::VisibleWidget("sheet", widget));
    return label ? label->text.ShownText() : "(not shown)";
}

// The cut-scene dialogue window while it shows; null otherwise.
GUICutSceneDialog* CutSceneDialog() {
    auto* dialog = dynamic_cast<GUICutSceneDialog*>(guiManager.cutSceneDialog);
    return dialog && dialog->visible ? dialog : nullptr;
}

// A line typed into the console (Tab opens it with "-cheat") and run with Enter.
void ConsoleLine(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type(line, 1);
    run.Return(2);
}

class DemoShoreTest : public demo_run::DemoTest {
protected:
    DemoShoreTest() : DemoTest("veltor_demo_shore") {}
    void TearDown() override { demo_run::extraSwitches.clear(); }
};

TEST_F(DemoShoreTest, TheShoreSceneTheSheetTheGuardiansRisingAndFallAndARaisedHero) {
    demo_run::extraSwitches = {"-cheat"};  // the console, for the last check
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(demo_run::InGame, 600)) << "no game after the hero choice";
        Actor* hero = Hero();
        EXPECT_EQ(MusicPlaying(), kTheme);

        {
            SCOPED_TRACE("the shore's scene: the guard speaks, then the shore's air plays");
            demo_run::WalkToTheShoreScene(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ASSERT_TRUE(Here()->behaviours->HasActiveCutscene(nullptr)) << "no scene at the shore";
            ASSERT_TRUE(run.FramesUntil([] { return CutSceneDialog() && CutSceneDialog()->lineKey == "welcome_@01"; }, 600))
                << "the guard's greeting did not show";
            EXPECT_NE(CutSceneDialog()->faceImage, nullptr) << "the guard's words show without his face";
            const DialogueEntry* greeting = notesManager.FindDialogue("welcome_@01");
            ASSERT_NE(greeting, nullptr);
            const std::string speaker = greeting->PickSpeaker();
            EXPECT_EQ(speaker, "guard");
            EXPECT_EQ(MusicPlaying(), kTheme) << "the music changed before the scene's end";
            ASSERT_TRUE(run.FramesUntil([] { return globalFlags.Lookup("demo.lakeSeen", nullptr) == 1; }, 60 * 30))
                << "the shore scene did not end";
            // The theme fades out, then the air plays.
            EXPECT_TRUE(run.FramesUntil([] { return MusicPlaying() == kShoreAir; }, 600)) << "the music is " << MusicPlaying();
        }

        {
            SCOPED_TRACE("U shows a fighter's attributes");
            run.Strike("u");
            const struct {
                const char* widget;
                const char* value;
            } rows[] = {{"strengthBase", "35"}, {"dexterityBase", "20"}, {"knowledgeBase", "15"}, {"enduranceBase", "20"}};
            for (const auto& row : rows) EXPECT_EQ(SheetShows(row.widget), row.value) << row.widget;
            run.Strike("u");
            EXPECT_EQ(guiManager.FindVisibleWindow("sheet"), nullptr) << "U did not hide the sheet";
        }

        {
            SCOPED_TRACE("the guardian rises when called and sinks to the ground when sent away");
            ASSERT_TRUE(run.FramesUntil([&] { return hero->helpers[0] && hero->HelperState(0) == Actor::kHelperKept; }, 300))
                << "the guardian did not join the hero";
            Actor* guardian = hero->helpers[0];
            ASSERT_TRUE(run.ClickWidget("main", "helper0"));
            bool arose = false;
            ASSERT_TRUE(run.FramesUntil(
                [&] {
                    arose = arose || Playing(guardian) == "arise";
                    return hero->HelperState(0) == Actor::kHelperPlaced && arose;
                },
                60))
                << "the helper button did not call the guardian up out of a crouch (it plays \"" << Playing(guardian)
                << "\")";
            ASSERT_TRUE(run.FramesUntil([&] { return Playing(guardian) != "arise"; }, 90)) << "the rising never ends";
            ASSERT_TRUE(run.ClickWidget("main", "helper0"));
            bool collapsed = false;
            EXPECT_TRUE(run.FramesUntil(
                [&] {
                    collapsed = collapsed || Playing(guardian) == "collapse";
                    return hero->HelperState(0) == Actor::kHelperKept;
                },
                120))
                << "the sent guardian did not leave";
            EXPECT_TRUE(collapsed) << "the sent guardian left without sinking to the ground";
        }

        {
            SCOPED_TRACE("a fallen hero raised by the cheat line gets up off his back");
            hero->TakeDamage(100000.0f, hero->position, nullptr, 0, 0, 0);
            ASSERT_TRUE(run.FramesUntil([&] { return hero->IsDead() && Playing(hero) != "resurrect"; }, 300)) << "the hero did not fall";
            run.Frames(30);
            ConsoleLine(run, "Cheat(\"resurrect\")");
            bool gotUp = false;
            EXPECT_TRUE(run.FramesUntil(
                [&] {
                    gotUp = gotUp || Playing(hero) == "resurrect";
                    return !hero->IsDead() && gotUp;
                },
                30))
                << "the raised hero plays \"" << Playing(hero) << "\"";
        }
    });
}

}  // namespace demo_shore
}  // namespace
