// The demo as a person meets it: the whole program on the repository's data/, headless, driven by
// keys and clicks through its window procedure (demo_run.h), checked by what is shown on the screen
// or written to the user's folder.

#include "demo_run.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "characters/actor.h"
#include "characters/object_side.h"
#include "game/game_session.h"
#include "gui/gui_label.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "screens/windows/gui_menu.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_person {

using demo_run::DemoRun;
using demo_run::RunApart;

Location* Here() { return gameSession.currentLocation; }
Actor* Hero() { return AsActor(gameSession.GetHero()); }

bool InGame() { return Hero() && Here() && Here()->viewActive && !guiManager.IsMenuModeOn(); }

// The title gives way on Enter; the menu's hero choice (H) takes Velt on F1, and Enter begins.
void BeginNewGame(DemoRun& run) {
    run.Frames(5);
    run.Strike("enter");
    run.Strike("h");
    run.Strike("f1");
    run.Strike("enter");
    ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
    run.Frames(10);
}

// The living enemy nearest to the hero.
Actor* NearestEnemy() {
    Actor* nearest = nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor || actor->IsDead() || !(actor->GetSide() & kSideEnemyGroup)) continue;
        if (!nearest || Hero()->DistanceTo(actor) < Hero()->DistanceTo(nearest)) nearest = actor;
    }
    return nearest;
}

// The nearest enemy, fought until it has hurt the hero; null when it never did.
Actor* EnemyAttacking(DemoRun& run) {
    Actor* enemy = NearestEnemy();
    if (!enemy) return nullptr;
    const float life = Hero()->hitPoints;
    run.FramesUntil(
        [&] {
            if (Hero()->actionState & Actor::kActionIdle) Hero()->Attack(enemy, false, false);
            return Hero()->hitPoints < life || enemy->IsDead();
        },
        900);
    return Hero()->hitPoints < life && !enemy->IsDead() ? enemy : nullptr;
}

std::string LabelText(GUIWindow* window, const char* name) {
    auto* label = dynamic_cast<GUILabel*>(window->FindWidget(name, 0));
    return label ? label->text.ShownText() : std::string("<no label ") + name + ">";
}

class DemoPersonTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    }
    TempFolder home_{"veltor_demo_person"};
};

// The HUD's value labels read as a word, a colon, a space and the value: each caption's text and a
// space end before its value's text begins.
TEST_F(DemoPersonTest, HudLabelsReadAsWordsWithTheirValues) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginNewGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        GUIWindow* hud = guiManager.FindVisibleWindow("main");
        ASSERT_NE(hud, nullptr) << "no HUD in the game";
        ASSERT_NE(guiFont, nullptr);
        const struct {
            const char* caption;
            const char* value;
            const char* word;
        } pairs[] = {{"goldCaption", "gold", "Gold:"},          {"levelCaption", "levelValue", "Level:"},
                     {"hpCaption", "hpValue", "Life:"},         {"enemyCaption", "enemies", "Enemies:"},
                     {"potionCaption", "potions", "Potions:"}};
        for (const auto& pair : pairs) {
            SCOPED_TRACE(pair.caption);
            auto* caption = dynamic_cast<GUILabel*>(hud->FindWidget(pair.caption, 0));
            auto* value = dynamic_cast<GUILabel*>(hud->FindWidget(pair.value, 0));
            ASSERT_TRUE(caption && value);
            EXPECT_EQ(caption->text.ShownText(), pair.word);
            const std::string number = value->text.ShownText();
            EXPECT_FALSE(number.empty()) << "the value shows nothing";
            const float size = caption->text.size;
            const float captionEnd = caption->text.x + guiFont->GetTextWidth(caption->text.spacing, "%s",
                                                                             (caption->text.ShownText() + " ").c_str()) *
                                                           size;
            EXPECT_LE(captionEnd, value->text.x) << "\"" << caption->text.ShownText() << "\" runs into \"" << number << "\"";
            // The value's widest figure still ends inside its own label.
            const float valueEnd = value->text.x + guiFont->GetTextWidth(value->text.spacing, "%s", "99") * value->text.size;
            EXPECT_LE(valueEnd, static_cast<float>(value->right) + 0.5f);
        }
    });
}

// The game menu and its save page stop the game behind them: an enemy hitting the hero hits no
// more while they are open, and goes on once the menu is left.
TEST_F(DemoPersonTest, TheGameMenuAndTheSavePageStopTheGame) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginNewGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* enemy = EnemyAttacking(run);
        ASSERT_NE(enemy, nullptr) << "no enemy hurt the hero";
        Actor* hero = Hero();
        // Escape first closes the windows docked at the screen's edges, then opens the menu.
        for (int i = 0; i < 3 && !guiManager.IsMenuModeOn(); ++i) run.Strike("esc");
        ASSERT_TRUE(guiManager.IsMenuModeOn()) << "Escape did not open the game menu";
        const struct {
            const char* page;
            const char* opener;  // the button of the page below that opens it
        } pages[] = {{"mainInGame", nullptr}, {"saveGame", "save"}};
        for (const auto& step : pages) {
            SCOPED_TRACE(step.page);
            if (step.opener) ASSERT_TRUE(run.ClickWidget("menu", step.opener)) << "no button " << step.opener;
            auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
            ASSERT_TRUE(menu && menu->currentPage) << "the menu shows no page";
            ASSERT_EQ(menu->currentPage->name, step.page);
            const float life = hero->hitPoints;
            const Vec3 at = enemy->position;
            run.Frames(150);
            EXPECT_EQ(hero->hitPoints, life) << "the hero lost life behind the menu";
            EXPECT_EQ(enemy->position.x, at.x);
            EXPECT_EQ(enemy->position.z, at.z);
        }
        // Escape leaves the save page, Return the menu, and the fight goes on.
        run.Strike("esc");
        EXPECT_TRUE(run.ClickWidget("menu", "return"));
        EXPECT_FALSE(guiManager.IsMenuModeOn());
        const float life = hero->hitPoints;
        EXPECT_TRUE(run.FramesUntil(
            [&] {
                if (enemy->actionState & Actor::kActionIdle) enemy->Attack(hero, false, false);
                return hero->hitPoints < life;
            },
            300))
            << "the game did not go on after the menu";
    });
}

}  // namespace demo_person
}  // namespace
