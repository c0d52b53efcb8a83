// The start of a game of Velt as a player meets it (the whole program, headless, driven by keys and
// clicks, demo_run.h): nothing starts while the hero stands where he arrives; walked down to the
// lake shore, its scene plays, in which the gate guard speaks with his face beside his
// words while he stands in view on the beach, after which the valley's music is the shore's air and
// the pointer on the guard names him; the sheet (U) shows the attributes of Velt's definition.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <cmath>
#include <string>

#include "characters/actor/actor.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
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
using demo_run::RunApart;

constexpr const char* kTheme = "data\\music\\demo_theme.ogg";
constexpr const char* kShoreAir = "data\\music\\demo_shore.ogg";
// Where the guard keeps his post on the beach.
constexpr float kGuardPostX = -210.0f, kGuardPostZ = -390.0f;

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

// The valley's object of that own name; null when none stands there.
DynamicObject* ShoreObjectNamed(const char* name) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->ownName == name) return object;
    return nullptr;
}


class DemoShoreTest : public demo_run::DemoTest {
protected:
    DemoShoreTest() : DemoTest("veltor_demo_shore") {}
};

TEST_F(DemoShoreTest, TheShoreSceneAndTheSheet) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(demo_run::InGame, 600)) << "no game after the hero choice";
        EXPECT_EQ(MusicPlaying(), kTheme);
        const Vec3 start = demo_run::Hero()->position;

        {
            SCOPED_TRACE("where the hero arrives, nothing starts while he stands");
            for (int frame = 0; frame < 5 * 30; ++frame) {
                run.Frame();
                const float moved = std::hypot(demo_run::Hero()->position.x - start.x, demo_run::Hero()->position.z - start.z);
                if (moved > 5.0f || Here()->behaviours->HasActiveCutscene(nullptr) || guiManager.cutSceneBars != 0.0f ||
                    globalFlags.Lookup("demo.lakeSeen", nullptr) != 0) {
                    ADD_FAILURE() << "at frame " << frame << " the hero has moved " << moved << " (state "
                                  << demo_run::Hero()->actionState << "), a scene " << (Here()->behaviours->HasActiveCutscene(nullptr) ? "plays" : "does not play")
                                  << ", the bars show " << guiManager.cutSceneBars << ", demo.lakeSeen is "
                                  << globalFlags.Lookup("demo.lakeSeen", nullptr);
                    break;
                }
            }
        }

        {
            SCOPED_TRACE("the shore's scene: the guard speaks, then the shore's air plays");
            demo_run::WalkToTheShoreScene(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ASSERT_TRUE(Here()->behaviours->HasActiveCutscene(nullptr)) << "no scene at the shore";
            // It began down on the beach, a walk away from where he arrived.
            const Vec3 at = demo_run::Hero()->position, shore = demo_run::TheShore();
            EXPECT_LT(std::hypot(at.x - shore.x, at.z - shore.z), 100.0f) << "the scene began away from the shore";
            EXPECT_GT(std::hypot(at.x - start.x, at.z - start.z), 100.0f) << "the scene began where the hero arrived";
            ASSERT_TRUE(run.FramesUntil([] { return CutSceneDialog() && CutSceneDialog()->lineKey == "welcome_@01"; }, 600))
                << "the guard's greeting did not show";
            EXPECT_NE(CutSceneDialog()->faceImage, nullptr) << "the guard's words show without his face";
            // The speaker stands there: the guard's figure, in his own grey coat, is drawn as he speaks.
            const DynamicObject* guard = ShoreObjectNamed("guard");
            ASSERT_NE(guard, nullptr) << "no object of the valley is the guard who speaks";
            const std::string coat = demo_run::DrawnWith("data\\models\\demo\\worm\\guard_skin");
            ASSERT_FALSE(coat.empty()) << "the guard's skin is not loaded";
            EXPECT_GT(demo_run::DrawsWith(run.FrameTrace(), coat), 0) << "the guard is not drawn while he speaks";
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
            SCOPED_TRACE("the pointer resting on the guard names him; he has kept his post");
            const DynamicObject* guard = ShoreObjectNamed("guard");
            ASSERT_NE(guard, nullptr);
            EXPECT_NE(demo_run::NameWherePointed(run, guard, "Gate guard", {15.0f, 25.0f, 8.0f}), "") << "the pointer on the guard shows no name";
            EXPECT_LT(std::hypot(guard->position.x - kGuardPostX, guard->position.z - kGuardPostZ), 1.0f) << "the guard left his post";
        }

        {
            SCOPED_TRACE("U shows the attributes of Velt's definition");
            run.Strike("u");
            const struct {
                const char* widget;
                const char* value;
            } rows[] = {{"strengthBase", "15"}, {"dexterityBase", "20"}, {"knowledgeBase", "35"}, {"enduranceBase", "20"}};
            for (const auto& row : rows) EXPECT_EQ(SheetShows(row.widget), row.value) << row.widget;
            run.Strike("u");
            EXPECT_EQ(guiManager.FindVisibleWindow("sheet"), nullptr) << "U did not hide the sheet";
        }

    });
}

}  // namespace demo_shore
}  // namespace
