// The ridge's scene cut short, as a player does it (the whole program headless, demo_run.h): clicks
// take the hero through the portal and up the track until the scene holds his life above half; Esc
// and the question's Enter break it off. The storm's volley and bar on the portal end, and the hero's
// life is his own again: a limit left behind kept him above half his life for the rest of the game.

#include <gtest/gtest.h>

#include <vector>

#include "characters/actor/actor.h"
#include "events/behaviour/behaviour_manager.h"
#include "game/demo_run.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "screens/widgets/gui_button_ex.h"
#include "gui/windows/gui_msg.h"
#include "world/location/location.h"

namespace {
namespace demo_ridge_break {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;

class DemoRidgeBreakTest : public demo_run::DemoTest {
protected:
    DemoRidgeBreakTest() : DemoTest("veltor_demo_ridge_break") {}
};

bool SceneRuns() { return Here()->behaviours->HasActiveCutscene(nullptr); }

TEST_F(DemoRidgeBreakTest, EscBreaksTheScenesHoldOnTheHerosLife) {
    demo_run::RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        demo_run::TakeThePortal(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return demo_run::OnTheRidge() && Hero() && Here()->viewActive; }, 600))
            << "no hero on the ridge";
        // The ridge's greeting, then clicks up the track until the scene holds the hero's life.
        run.Frames(30);
        run.Strike("esc");
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (Hero()->lowLifeFraction > 0.0f) return true;
                if (!SceneRuns()) demo_run::ClickUpThePass(run);
                return false;
            },
            1800))
            << "the scene never held the hero's life; he stands at " << Hero()->position.x << " " << Hero()->position.z;
        ASSERT_TRUE(gameSession.portalBlocked) << "the scene did not bar the portal";
        // Esc asks; a click on its first button answers yes.
        run.Strike("esc", 30);
        auto* box = dynamic_cast<GUIMsg*>(guiManager.FindVisibleWindow("msg_break_intro"));
        ASSERT_NE(box, nullptr) << "Esc did not ask to break the scene";
        ASSERT_GE(box->buttons.count, 1);
        const GUIButtonEx* yes = box->buttons[0];
        run.Click((yes->left + yes->right) / 2, (yes->top + yes->bottom) / 2, 1, 1, 5);
        ASSERT_TRUE(run.FramesUntil([] { return !SceneRuns(); }, 60))
            << "the scene did not end; the question " << (guiManager.FindVisibleWindow("msg_break_intro") ? "shows" : "is gone");
        EXPECT_TRUE(run.FramesUntil([] { return Hero()->lowLifeFraction == 0.0f; }, 60))
            << "the hero's life is still held above half after the scene was broken off";
        EXPECT_FALSE(gameSession.portalBlocked) << "the portal stays barred after the scene was broken off";
    });
}

}  // namespace demo_ridge_break
}  // namespace
