// The hero's death question: once its dying animation has ended the hero is dead and a message box
// asks whether to load the last saved game; yes and no become the session's requests.

#include <gtest/gtest.h>

#include <string>

#include "characters/objects/object_side.h"
#include "characters/duel_fixture.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/gui_manager_fixture.h"
#include "gui/windows/gui_msg.h"
#include "screens/widgets/gui_button_ex.h"

namespace {

using duel_test::Fighter;

// Puts an actor into a dying state by hand, runs a single Update and checks the action state, the
// open windows and the session's request flags. The fixture prepares captions, a window template
// and an actor that is both on the hero's side and the location's hero; the goblin of the second
// test is given neither. Button clicks are simulated by calling the click functions directly.
class DeathQuestionTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        frameTime = duel_test::kFrame;
        localStrings.Set("msg.heroDeadWantLoad", "Load?");
        localStrings.Set("keyCaption.yes", "<yes>");
        localStrings.Set("keyCaption.no", "<no>");
        guiManager.Clear();
        data.Write("data\\gui\\msg.GUIMsg",
                   "(screenSize 800 600) (size 400 200) (memo (name memo) (pos 20 40) (size 360 80))"
                   " (buttonTmp (name buttonTmp) (pos 0 150) (size 80 24)) (buttonSpace 20)");
        guiManager.CreateWindow("data\\gui\\msg.GUIMsg", nullptr, true);
        hero = new Fighter("hero");
        hero->SetSide(kSideHero);
        location.dynamicObjects->Add(hero, true);
        location.hero = hero;
        gameSession.loadLastRequest = gameSession.endGameRequest = 0;
    }
    void TearDown() override {
        // Captions, requests and frame time live outside the fixture, so they are reset here lest
        // they leak into the next test.
        localStrings.Clear();
        gameSession.loadLastRequest = gameSession.endGameRequest = 0;
        frameTime = 0.0;
        GuiManagerTest::TearDown();
    }
    int Questions() const {
        int count = 0;
        // Each match adds 1, so a second box of the same name would give 2 instead of going
        // unnoticed.
        for (GUIWindow* window : guiManager.windows) count += window->name == "msg_restart_after_die";
        return count;
    }
    Location location;
    Fighter* hero = nullptr;
};

TEST_F(DeathQuestionTest, TheHeroDyingTwiceOpensOneQuestion) {
    hero->SetActionState(Actor::kActionDying | Actor::kActionDead);
    hero->Update(true);
    EXPECT_EQ(hero->actionState, Actor::kActionDead);
    ASSERT_EQ(Questions(), 1);
    // The first box is still open when the hero dies again, so the count must stay at 1.
    hero->SetActionState(Actor::kActionDying);
    hero->Update(true);
    EXPECT_EQ(Questions(), 1);

    auto* box = dynamic_cast<GUIMsg*>(guiManager.FindVisibleWindow("msg_restart_after_die"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->buttons.count, 2);
    EXPECT_EQ(box->buttons[0]->text.ShownText(), "<yes>");
    EXPECT_EQ(box->buttons[1]->text.ShownText(), "<no>");
    box->buttons[0]->clickFunction(box->buttons[0], nullptr);
    EXPECT_EQ(gameSession.loadLastRequest, 1);
    // The box is used again after the yes click, so that handler must not destroy the window at
    // once.
    box->buttons[1]->clickFunction(box->buttons[1], nullptr);
    EXPECT_EQ(gameSession.endGameRequest, 1);
}

TEST_F(DeathQuestionTest, AnotherActorDyingAsksNothing) {
    auto* other = new Fighter("goblin");
    location.dynamicObjects->Add(other, true);
    other->SetActionState(Actor::kActionDying);
    other->Update(true);
    // Proves the death really completed; otherwise zero questions could just mean that Update did
    // nothing.
    EXPECT_EQ(other->actionState, Actor::kActionDead);
    EXPECT_EQ(Questions(), 0);
}

}  // namespace
