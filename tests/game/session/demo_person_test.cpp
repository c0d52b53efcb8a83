// The demo as a person meets it: the whole program on the repository's data/, headless, driven by
// keys and clicks through its window procedure (demo_run.h), checked by what is shown on the screen
// or written to the user's folder.

#include "game/demo_run.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/texture_ref.h"
#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_msg.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_list.h"
#include "app/shell/device_surfaces.h"
#include "events/active_box.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "events/slide_show.h"
#include "foundation/formats/parcon.h"
#include "foundation/system/keyboard.h"
#include "gui/places/gui_place.h"
#include "items/item.h"
#include "screens/windows/gui_cut_scene_dialog.h"
#include "magic/skills/attack_skills.h"
#include "magic/skills/defence_skills.h"
#include "models/effects/model_effect_library.h"
#include "screens/hud/gui_hud_helper_buttons.h"
#include "screens/hud/gui_skill_tree_button.h"
#include "screens/widgets/gui_slide_bar.h"
#include "sound/sound_interface.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/game_lists.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "screens/windows/gui_menu.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "world/location/location.h"
#include "foundation/images/image_desc.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "world/sky/time_environment_table.h"

namespace {
namespace demo_person {

using demo_run::NearestEnemy;
using demo_run::BeginNewGameAsPlayer;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;
namespace fs = std::filesystem;

// The title gives way on Enter; the menu's hero choice (H) takes Velt on F1, and Enter begins.
void BeginNewGame(DemoRun& run) {
    run.BeginQuickGame();
    ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
    run.Frames(10);
}

// The first object lying in the location that was made from the named definition; null when none.
DynamicObject* Lying(const char* definition) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionName == definition) return object;
    return nullptr;
}

// Clicks on the item lying on the ground, wherever it shows, until the hero has it. framesAfter: the
// frames each click runs after its release; with 0 the hero's having it is seen after the very frame
// it was taken in.
bool PickUpWithClicks(DemoRun& run, Item* item, int framesAfter = 3) {
    Actor* hero = Hero();
    return run.FramesUntil(
        [&] {
            if (item->owner == hero) return true;
            if (hero->actionState & Actor::kActionIdle)
                run.ClickWorld({item->position.x, item->position.y + 3.0f, item->position.z}, framesAfter);
            return false;
        },
        600);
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
                     {"potionCaption", "potions", "Potions:"}, {"manaCaption", "manaValue", "Mana:"},
                     {"vialCaption", "vials", "Vials:"},       {"pointsCaption", "freePoints", "Points:"},
                     {"skillPointsCaption", "freeSkillPoints", "Skill pts:"}};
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

// Every HUD button whose label names a key in brackets ("Items (I)") shows its window on that key
// and hides it on the next, as its click does.
TEST_F(DemoPersonTest, TheKeysTheHudsLabelsNameShowAndHideTheirWindows) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginNewGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000));
        GUIWindow* hud = guiManager.FindVisibleWindow("main");
        ASSERT_NE(hud, nullptr);
        std::vector<std::pair<std::string, std::string>> named;  // key, window
        for (GUIObject* widget : hud->widgets.widgets) {
            const auto* button = dynamic_cast<GUIButtonEx*>(widget);
            if (!button || !widget->visible) continue;
            const std::string text = button->text.ShownText();
            const size_t open = text.rfind('(');
            if (open == std::string::npos || text.back() != ')') continue;
            std::string key = text.substr(open + 1, text.size() - open - 2);
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            ASSERT_GT(KeyCode(key.c_str()), 0) << "\"" << text << "\" names no key";
            ASSERT_FALSE(button->controlGUI.empty()) << "\"" << text << "\" opens no window";
            named.emplace_back(key, button->controlGUI);
        }
        EXPECT_GE(named.size(), 2u) << "the HUD's item and quest buttons name their keys";
        for (const auto& [key, window] : named) {
            SCOPED_TRACE(key + " for " + window);
            run.Strike(key, 10);
            EXPECT_NE(guiManager.FindVisibleWindow(window.c_str()), nullptr) << "the key did not show it";
            run.Strike(key, 10);
            EXPECT_EQ(guiManager.FindVisibleWindow(window.c_str()), nullptr) << "the key did not hide it";
        }
    });
}

// The game goes on behind the game menu and its save page, at the normal speed: an enemy fighting
// the hero goes on hitting it while the player reads them.
TEST_F(DemoPersonTest, TheGameGoesOnBehindTheGameMenuAndTheSavePage) {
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
            if (step.opener) {
                ASSERT_TRUE(run.ClickWidget("menu", step.opener)) << "no button " << step.opener;
            }
            auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
            ASSERT_TRUE(menu && menu->currentPage) << "the menu shows no page";
            ASSERT_EQ(menu->currentPage->name, step.page);
            EXPECT_EQ(gameSpeed, 1.0);
            const float life = hero->hitPoints;
            EXPECT_TRUE(run.FramesUntil(
                [&] {
                    if (enemy->actionState & Actor::kActionIdle) enemy->Attack(hero, false, false);
                    return hero->hitPoints < life;
                },
                300))
                << "the fight stood still behind the menu";
            ASSERT_FALSE(hero->IsDead());
        }
    });
}

// The death question's text as the box shows it.
std::string BoxText(GUIMsg* box) {
    std::string text;
    if (box && box->memo)
        for (const MemoKeptText& kept : box->memo->keptTexts) text += kept.text;
    return text;
}

// The hero dies after a quick save that it walked away from; the death question asks, in words,
// whether to load the last save. Yes, by a click or by Enter, brings the hero back where it was
// saved, with the life it had; No returns to the menu, and the closing screen's picture is found.
TEST_F(DemoPersonTest, TheDeathQuestionLoadsTheLastSaveOrReturnsToTheMenu) {
    enum Answer { kClickYes, kEnter, kClickNo };
    for (const Answer answer : {kClickYes, kEnter, kClickNo}) {
        SCOPED_TRACE(answer == kClickYes ? "Yes clicked" : answer == kEnter ? "Enter" : "No clicked");
        RunApart(home_.path / "run", [answer](DemoRun& run) {
            BeginNewGame(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            Actor* hero = Hero();
            // The opening scene first: the question waits for its end as every window does.
            ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000));
            const Vec3 saved = hero->position;
            const float life = hero->hitPoints;
            run.Strike("f5", 1);
            // A few steps away, then death.
            Vec3 away = saved;
            away.z += 40.0f;
            NavigationMap& map = *Here()->navigationMap;
            ASSERT_TRUE(map.NearestQuad(away, 5, nullptr, 0));
            hero->WalkToPoint(map.lastPoint, nullptr, map.lastQuad, 60, 0);
            run.Frames(60);
            hero->TakeDamage(100000.0f, hero->position, nullptr, 0, 0, 0);
            ASSERT_TRUE(run.FramesUntil([] { return guiManager.FindVisibleWindow("msg_restart_after_die") != nullptr; }, 300))
                << "no death question";
            auto* box = dynamic_cast<GUIMsg*>(guiManager.FindVisibleWindow("msg_restart_after_die"));
            ASSERT_NE(box, nullptr);
            const std::string text = BoxText(box);
            EXPECT_EQ(text.find("not found"), std::string::npos) << text;
            EXPECT_NE(text.find("saved game"), std::string::npos) << text;
            ASSERT_EQ(box->buttons.count, 2);
            LogCapture::Text().clear();
            if (answer == kEnter) {
                run.Strike("enter", 30);
            } else {
                GUIButtonEx* button = box->buttons[answer == kClickYes ? 0 : 1];
                run.Click((button->left + button->right) / 2, (button->top + button->bottom) / 2, 1, 1, 30);
            }
            if (answer == kClickNo) {
                EXPECT_TRUE(run.FramesUntil([] { return guiManager.IsMenuModeOn() && gameSession.userName.empty(); }, 120))
                    << "No did not return to the menu";
                auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
                ASSERT_TRUE(menu && menu->currentPage);
                EXPECT_EQ(menu->currentPage->name, "main");
                EXPECT_EQ(LogCapture::Text().find("close_screen"), std::string::npos) << LogCapture::Text();
                return;
            }
            ASSERT_TRUE(run.FramesUntil([] { return InGame() && !Hero()->IsDead(); }, 300)) << "the last save was not loaded";
            EXPECT_EQ(guiManager.FindVisibleWindow("msg_restart_after_die"), nullptr);
            EXPECT_LT(std::hypot(Hero()->position.x - saved.x, Hero()->position.z - saved.z), 1.0f);
            EXPECT_EQ(Hero()->hitPoints, life);
        });
    }
}

// The first minute reads well: a new game begins by day in clear weather, nothing attacks the hero
// while the player looks about, and the guardian, once the helper button calls it, follows the hero
// when it walks.
TEST_F(DemoPersonTest, ANewGameBeginsByDayInClearWeatherAndNothingAttacksAtOnce) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginNewGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        EXPECT_EQ(dayClock.phase, 1) << "the game does not begin by day";
        EXPECT_FALSE(Here()->weather.on) << "it rains at the start";
        Actor* hero = Hero();
        const float life = hero->hitPoints;
        run.Frames(60 * 30);
        EXPECT_EQ(hero->hitPoints, life) << "the hero was attacked before the player did anything";
        EXPECT_EQ(dayClock.phase, 1) << "the day is over within a minute";
        // The guardian joined the hero and waits away; the helper button calls it.
        Actor* guardian = hero->helpers[0];
        ASSERT_NE(guardian, nullptr) << "the guardian did not join the hero";
        ASSERT_EQ(hero->HelperState(0), Actor::kHelperKept) << "the guardian did not leave to wait for a call";
        ASSERT_TRUE(run.ClickWidget("main", "helper0"));
        ASSERT_TRUE(run.FramesUntil([&] { return hero->HelperState(0) == Actor::kHelperPlaced; }, 60))
            << "the helper button did not call the guardian";
        // A walk south, away from the creatures up the road (the guardian fights any it sees): the
        // guardian comes along.
        Vec3 goal = hero->position;
        goal.z -= 100.0f;
        NavigationMap& map = *Here()->navigationMap;
        ASSERT_TRUE(map.NearestQuad(goal, 5, nullptr, 0));
        // The map's last point is the cursor's too, which every frame moves: the goal is kept.
        const Vec3 walkGoal = map.lastPoint;
        hero->WalkToPoint(walkGoal, nullptr, map.lastQuad, 60, 0);
        run.Frames(10 * 30);
        EXPECT_LT(std::hypot(hero->position.x - walkGoal.x, hero->position.z - walkGoal.z), 15.0f);
        // A guardian that meets an enemy on the way fights it first, then comes on.
        EXPECT_TRUE(run.FramesUntil([&] { return hero->DistanceTo(guardian) < 90.0f; }, 45 * 30))
            << "the guardian stayed behind, " << hero->DistanceTo(guardian) << " away";
    });
}

// The explored layer's alpha at the cell of the point: 0 revealed, 255 hidden; -1 when it cannot be
// read.
int ExploredAlpha(int handle, const Vec3& point) {
    int32_t column = 0, row = 0;
    Here()->CellAt(point.x, point.z, column, row);
    ImageDesc image;
    if (!renderDevice->LockTexture(handle, image, 0)) return -1;
    int alpha = -1;
    if (column >= 0 && row >= 0 && column < image.width && row < image.height) {
        const auto* line = reinterpret_cast<const uint32_t*>(image.levels[0].data + row * image.levels[0].pitch);
        alpha = static_cast<int>(line[column] >> 24);
    }
    renderDevice->UnlockTexture(handle);
    return alpha;
}

// A new game's first visit reveals the map around the point the valley's gateway leads to, far
// from where the hero stands: the map window, opened with the compass, lays the explored layer over
// the map clear there and still dark on the far side of the hero.
TEST_F(DemoPersonTest, ANewGameShowsTheMapAroundTheGatewaysArrival) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginNewGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        // The opening scene first: the HUD shows again at its end.
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000));
        ASSERT_TRUE(run.ClickWidget("main", "compass"));
        ASSERT_NE(guiManager.FindVisibleWindow("map"), nullptr) << "the compass did not open the map";
        auto* explored = static_cast<DirectDrawSurface7*>(Here()->fogSurface);
        ASSERT_NE(explored, nullptr) << "the demo has no explored layer";
        const int handle = explored->TextureHandle();
        const std::string layer = "texture0=" + std::to_string(renderDevice->BackendTexture(handle));
        const std::vector<std::string> trace = run.FrameTrace();
        EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                                [&](const std::string& line) { return line.rfind("draw ", 0) == 0 && line.find(layer) != std::string::npos; }))
            << "the map window does not draw the explored layer";

        LevelObject* stand = Here()->levelObjects->FindByName("road_south_stand", 0);
        ASSERT_NE(stand, nullptr);
        Vec3 arrival;
        stand->GetPosition(arrival);
        const Vec3 heroAt = Hero()->position;
        ASSERT_GT(std::hypot(arrival.x - heroAt.x, arrival.z - heroAt.z), 400.0f) << "the hero reveals it itself";
        EXPECT_EQ(ExploredAlpha(handle, arrival), 0) << "the map is dark where the gateway leads";
        const Vec3 around = {arrival.x + 250.0f, arrival.y, arrival.z};
        EXPECT_EQ(ExploredAlpha(handle, around), 0) << "300 units around it are revealed";
        const Vec3 beyond = {2.0f * heroAt.x - arrival.x, heroAt.y, 2.0f * heroAt.z - arrival.z};
        EXPECT_EQ(ExploredAlpha(handle, beyond), 255) << "the map is revealed everywhere";
    });
}

// A saved game loads from the menu after a restart: New game, Continue (F2), and on the saved
// games' page a click on the row, Enter, or a double click on it; the game goes on from the save.
TEST_F(DemoPersonTest, ASavedGameLoadsFromTheMenuAfterARestart) {
    enum How { kClick, kEnter, kDoubleClick };
    for (const How how : {kClick, kEnter, kDoubleClick}) {
        SCOPED_TRACE(how == kClick ? "a click" : how == kEnter ? "Enter" : "a double click");
        const fs::path home = home_.path / ("run" + std::to_string(how));
        RunApart(home, [](DemoRun& run) {
            BeginNewGameAsPlayer(run, "Tester");
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000));
            // Saved from the game menu: Escape, Save, Save new, a name, Enter to end the typing, Enter for OK.
            for (int i = 0; i < 3 && !guiManager.IsMenuModeOn(); ++i) run.Strike("esc");
            ASSERT_TRUE(run.ClickWidget("menu", "save"));
            ASSERT_TRUE(run.ClickWidget("menu", "new"));
            ASSERT_NE(guiManager.FindVisibleWindow("input"), nullptr) << "Save new asked for no name";
            run.Type("by the road");
            run.Strike("enter");
            run.Strike("enter");
            auto* games = dynamic_cast<GUIList*>(run.VisibleWidget("menu", "games"));
            ASSERT_NE(games, nullptr);
            ASSERT_EQ(games->Count(), 1) << "the save's row is not listed";
            run.Strike("esc");
            ASSERT_TRUE(run.ClickWidget("menu", "return"));
            ASSERT_FALSE(guiManager.IsMenuModeOn());
            // The position goes to the parent through a file: the run is a process of its own.
            std::FILE* out = std::fopen((run.UserFolder() / "saved_at").c_str(), "w");
            ASSERT_NE(out, nullptr);
            std::fprintf(out, "%.3f %.3f\n", Hero()->position.x, Hero()->position.z);
            std::fclose(out);
        });
        RunApart(home, [how](DemoRun& run) {
            float x = 0, z = 0;
            std::FILE* in = std::fopen((run.UserFolder() / "saved_at").c_str(), "r");
            ASSERT_NE(in, nullptr);
            ASSERT_EQ(std::fscanf(in, "%f %f", &x, &z), 2);
            std::fclose(in);
            run.Frames(5);
            run.Strike("enter");
            ASSERT_TRUE(run.ClickWidget("menu", "newGame"));
            auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
            ASSERT_TRUE(menu && menu->currentPage);
            ASSERT_EQ(menu->currentPage->name, "selectUser");
            run.Strike("f2");
            ASSERT_EQ(menu->currentPage->name, "selectGame");
            auto* games = dynamic_cast<GUIList*>(run.VisibleWidget("menu", "games"));
            ASSERT_NE(games, nullptr);
            ASSERT_GE(games->Count(), 1) << "the saved games' page lists no save";
            GUIObject* row = games->items.front()->widget;
            ASSERT_NE(row, nullptr);
            const int rx = (row->left + row->right) / 2, ry = (row->top + row->bottom) / 2;
            if (how == kClick) run.Click(rx, ry);
            if (how == kEnter) run.Strike("enter");
            if (how == kDoubleClick) run.DoubleClick(rx, ry);
            ASSERT_TRUE(run.FramesUntil(InGame, 300)) << "the save did not load; the menu shows "
                                                      << (guiManager.activeMenu && menu->currentPage ? menu->currentPage->name : "nothing");
            EXPECT_LT(std::hypot(Hero()->position.x - x, Hero()->position.z - z), 1.0f);
            EXPECT_EQ(gameSession.currentLocation->baseName ? std::string(gameSession.currentLocation->baseName) : "", "demo");
            // The game goes on: the hero walks.
            const Vec3 from = Hero()->position;
            Vec3 goal = from;
            goal.x -= 60.0f;
            NavigationMap& map = *Here()->navigationMap;
            ASSERT_TRUE(map.NearestQuad(goal, 5, nullptr, 0));
            Hero()->WalkToPoint(map.lastPoint, nullptr, map.lastQuad, 60, 0);
            run.Frames(90);
            EXPECT_GT(std::hypot(Hero()->position.x - from.x, Hero()->position.z - from.z), 20.0f) << "the game stands still";
        }, true);
    }
}

// The music volume set on the Options page and left with Escape is kept: after the program ends
// and starts again, the page shows it as chosen.
TEST_F(DemoPersonTest, OptionsLeftWithEscapeKeepTheMusicVolume) {
    const fs::path home = home_.path / "run";
    RunApart(home, [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        ASSERT_TRUE(run.ClickWidget("menu", "options"));
        ASSERT_TRUE(run.ClickWidget("menu", "tabSound"));
        auto* music = dynamic_cast<GUISlideBar*>(run.VisibleWidget("menu", "music"));
        ASSERT_NE(music, nullptr);
        const float before = SoundGetMusicVolume();
        // A click a fifth of the way along the bar.
        run.Click(music->left + (music->right - music->left) / 5, (music->top + music->bottom) / 2);
        const float chosen = SoundGetMusicVolume();
        ASSERT_GT(std::fabs(chosen - before), 0.1f) << "the click did not move the music volume";
        std::FILE* out = std::fopen((run.UserFolder() / "music").c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fprintf(out, "%.4f\n", chosen);
        std::fclose(out);
        run.Strike("esc");
        auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
        ASSERT_TRUE(menu && menu->currentPage);
        EXPECT_EQ(menu->currentPage->name, "main") << "Escape did not leave the options";
    });
    RunApart(
        home,
        [](DemoRun& run) {
            float chosen = -1.0f;
            std::FILE* in = std::fopen((run.UserFolder() / "music").c_str(), "r");
            ASSERT_NE(in, nullptr);
            ASSERT_EQ(std::fscanf(in, "%f", &chosen), 1);
            std::fclose(in);
            run.Frames(5);
            run.Strike("enter");
            ASSERT_TRUE(run.ClickWidget("menu", "options"));
            ASSERT_TRUE(run.ClickWidget("menu", "tabSound"));
            auto* music = dynamic_cast<GUISlideBar*>(run.VisibleWidget("menu", "music"));
            ASSERT_NE(music, nullptr);
            EXPECT_NEAR(SoundGetMusicVolume(), chosen, 0.01f) << "the music volume was not kept";
            EXPECT_NEAR(music->value, chosen, 0.01f);
        },
        true);
}

// Gamma(1/0) typed on the console at the menu: an infinite level shows the picture as one that is no
// number does, as at 0, and the next frames go on (an entry of the ramp was NaN cast to a whole number:
// the sanitizer build stopped, the release build sent an undefined ramp); Gamma(0.25) then takes.
TEST_F(DemoPersonTest, AnInfiniteGammaTypedOnTheConsoleShowsThePictureAsAtZero) {
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.IsMenuModeOn(); }, 120)) << "Enter did not leave the title";
        const auto ramp = [](float level) {
            std::vector<uint16_t> built(768);
            const float* levels = background.gamma.current;
            BuildGammaRamp(built.data(), level, levels[1], levels[2], levels[3], levels[4]);
            return built;
        };
        const auto shown = [] { return std::vector<uint16_t>(demo_run::backend->GammaRamp(), demo_run::backend->GammaRamp() + 768); };
        for (const char* line : {"Gamma(1/0)", "Gamma(-1/0)"}) {
            SCOPED_TRACE(line);
            demo_editor::ConsoleLine(run, line);
            if (testing::Test::HasFatalFailure()) return;
            run.Frames(3);
            EXPECT_EQ(shown(), ramp(0.0f));
        }
        demo_editor::ConsoleLine(run, "Gamma(0.25)");
        run.Frames(3);
        EXPECT_EQ(shown(), ramp(0.25f));
    });
    demo_run::extraSwitches.clear();
}

// The HUD has the helper, portal and skill-tree buttons, each drawn in a place of its own, and the
// skill tree node shows the hero's skill.
TEST_F(DemoPersonTest, TheHudHasHelperPortalAndSkillTreeButtons) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginNewGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        GUIWindow* hud = guiManager.FindVisibleWindow("main");
        ASSERT_NE(hud, nullptr);
        EXPECT_NE(dynamic_cast<GUIHelperButton*>(hud->FindWidget("helper0", 0)), nullptr);
        EXPECT_NE(dynamic_cast<GUIPortalButton*>(hud->FindWidget("portal", 0)), nullptr);
        auto* tree = dynamic_cast<GUISkillTreeButton*>(hud->FindWidget("skillTree", 0));
        ASSERT_NE(tree, nullptr);
        EXPECT_NE(tree->GetSkill(), nullptr) << "the node shows no skill of Velt's";
        for (const char* name : {"helper0", "portal", "skillTree"}) {
            GUIObject* button = hud->FindWidget(name, 0);
            ASSERT_NE(button, nullptr);
            EXPECT_GT(button->right, button->left) << name;
            for (GUIObject* other : hud->widgets.widgets) {
                if (other == button || other->right <= other->left) continue;
                const bool apart = button->right <= other->left || other->right <= button->left ||
                                   button->bottom <= other->top || other->bottom <= button->top;
                EXPECT_TRUE(apart) << name << " covers " << other->name;
            }
        }
    });
}

// The active box of that name in the current location; null when it has none.
ActiveBox* BoxHere(const char* name) {
    return Here() ? dynamic_cast<ActiveBox*>(Here()->levelObjects->FindByName(name, ActiveBox::kKindBit)) : nullptr;
}

bool InLocation(const char* baseName) { return Here() && Here()->baseName && std::string(Here()->baseName) == baseName; }

// The hero takes the portal by the lever to the ridge (a click on the portal whenever the hero
// stands idle) and arrives in its beam of light; there the HUD's portal button brings it home to the base's entry box, the same
// portal, which then leads back to where the button was pressed.
TEST_F(DemoPersonTest, TheHudsPortalButtonBringsTheHeroFromTheRidgeToTheBasesEntry) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginNewGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ends";
        ActiveBox* portal = BoxHere("portal");
        ASSERT_NE(portal, nullptr);
        EXPECT_TRUE(gameSession.IsAtBase()) << "the demo is the hero's base";
        Vec3 stand;
        portal->EntryPosition(stand, nullptr);
        // A player clicks the portal where it shows in the world (not under the HUD), or else walks
        // toward it with a click on the ground on the way.
        std::vector<Vec3> targets;
        for (const float height : {80.0f, 60.0f, 40.0f})
            targets.push_back({portal->position.x, portal->position.y + height, portal->position.z});
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (InLocation("ridge")) return true;
                // Once the hero fades out, the portal has been taken.
                if (!Hero() || !(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f) return false;
                std::vector<Vec3> points = targets;
                const Vec3 from = Hero()->position;
                for (const float part : {0.8f, 0.6f, 0.4f, 0.2f})
                    points.push_back({from.x + (stand.x - from.x) * part, stand.y, from.z + (stand.z - from.z) * part});
                ClickWhereTheWorldShows(run, points);
                return false;
            },
            600))
            << "a click on the portal did not lead to the ridge";
        // The hero fades in where the portal's beam of light stands (the configuration's portalFx).
        Texture* beam = textureManager.GetTexture(0, "data\\fx\\demo\\beam0");
        ASSERT_NE(beam, nullptr);
        LoadPendingTextures();
        ASSERT_NE(beam->handle, 0) << "the beam's picture did not load";
        const std::string beamDrawn = "texture0=" + std::to_string(renderDevice->BackendTexture(beam->handle));
        textureManager.ReleaseTexture(beam);
        int beamFrames = 0;
        for (int frame = 0; frame < 60; ++frame)
            for (const std::string& line : run.FrameTrace())
                if (line.rfind("draw ", 0) == 0 && line.size() >= beamDrawn.size() &&
                    line.compare(line.size() - beamDrawn.size(), beamDrawn.size(), beamDrawn) == 0) {
                    ++beamFrames;
                    break;
                }
        EXPECT_GT(beamFrames, 0) << "no beam of light stood where the hero came through the portal";
        // The ridge's own slide show greets the first arrival; Esc cuts it short, as a player does.
        const auto slidesShown = [] {
            for (GUIWindow* window : guiManager.visibleStack)
                if (window->kindBits & kSlideShowWindowKind) return true;
            return false;
        };
        ASSERT_TRUE(slidesShown()) << "the ridge's slide show did not greet the first arrival";
        run.Strike("esc");
        ASSERT_TRUE(run.FramesUntil([&] { return !slidesShown(); }, 60)) << "Esc did not end the ridge's slide show";
        run.Frames(60);  // the hero fades in
        ASSERT_NE(Hero(), nullptr);
        EXPECT_FALSE(gameSession.IsAtBase());
        const Vec3 pressedAt = Hero()->position;

        // In the ridge the button leads home.
        auto* button = dynamic_cast<GUIPortalButton*>(DemoRun::VisibleWidget("main", "portal"));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(GUIPortalButton::IsAvailable()) << "the portal button is off in the ridge";
        ASSERT_TRUE(run.ClickWidget("main", "portal"));
        ASSERT_TRUE(run.FramesUntil([] { return InLocation("demo"); }, 300)) << "the portal button led nowhere";
        run.Frames(60);
        ASSERT_NE(Hero(), nullptr);
        EXPECT_TRUE(gameSession.IsAtBase());
        ActiveBox* entry = BoxHere("portal");
        ASSERT_NE(entry, nullptr);
        Vec3 arrival;
        entry->TargetPosition(arrival, nullptr);
        EXPECT_LT(std::hypot(Hero()->position.x - arrival.x, Hero()->position.z - arrival.z), 50.0f)
            << "the hero is not at the base's entry box";
        EXPECT_EQ(entry->kind, kBoxPortalBack) << "the entry box is not the way back";

        // At the base the button takes the way back, to where it was pressed in the ridge.
        EXPECT_TRUE(GUIPortalButton::IsAvailable()) << "the portal button is off at the base";
        ASSERT_TRUE(run.ClickWidget("main", "portal"));
        ASSERT_TRUE(run.FramesUntil([] { return InLocation("ridge"); }, 900)) << "the way back led nowhere";
        run.Frames(60);
        EXPECT_FALSE(slidesShown()) << "the ridge's slide show greeted the hero a second time";
        ASSERT_NE(Hero(), nullptr);
        EXPECT_LT(std::hypot(Hero()->position.x - pressedAt.x, Hero()->position.z - pressedAt.z), 50.0f);
    });
}

// The model effects the demo's skills start by name (a critical blow's "blue", a dodge's "invis",
// divine punishment's "freeze") are loaded at start-up, each with its picture.
TEST_F(DemoPersonTest, TheModelEffectsTheSkillsNameExist) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(2);
        for (const char* name : {kCriticalHitLayer, kDodgeLayer, kFreezeDefinition}) {
            const ModelEffectDefinition* effect = modelEffectLibrary.Find(name);
            ASSERT_NE(effect, nullptr) << "no model effect " << name;
        }
        EXPECT_EQ(LogCapture::Text().find("layers"), std::string::npos) << LogCapture::Text();
    });
}

// Every line of the demo's dialogues, for every hero with lines of its own, has its voice file where
// the cut-scene dialogue looks for it.
TEST_F(DemoPersonTest, EveryDialogueLineHasItsVoiceFile) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(2);
        auto* dialog = dynamic_cast<GUICutSceneDialog*>(guiManager.cutSceneDialog);
        ASSERT_NE(dialog, nullptr);
        ASSERT_FALSE(notesManager.allDialogues.empty());
        ScopedValue keepTag{activeHeroTag};
        int lines = 0;
        for (Dialogue* dialogue : notesManager.allDialogues) {
            if (std::find(notesManager.books.begin(), notesManager.books.end(), dialogue) != notesManager.books.end())
                continue;
            for (const auto& entry : dialogue->entries) {
                std::vector<uint32_t> tags = {0};
                for (const auto& variant : entry->variants) tags.push_back(variant->tag);
                for (uint32_t tag : tags) {
                    activeHeroTag = tag;
                    const std::string voice = GUICutSceneDialog::VoicePath(dialog->speaksDir, entry->BuildTextKey());
                    std::string host;
                    EXPECT_TRUE(!voice.empty() && ResolvePath(voice, host) && fs::is_regular_file(host))
                        << "no voice file " << voice;
                    ++lines;
                }
            }
        }
        EXPECT_GE(lines, 3);
    });
}

// The goblin (drop class NORMAL) rolled its drop when the demo location was first visited (again,
// when that roll left nothing); killed, it leaves what it rolled lying beside it.
TEST_F(DemoPersonTest, TheGoblinKilledOnTheFirstVisitDropsWhatItsClassRolled) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginNewGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* goblin = AsActor(Lying("goblin"));
        ASSERT_NE(goblin, nullptr);
        EXPECT_EQ(goblin->dropClass, 4);
        // The class leaves something 45 times in a hundred: where the first visit's roll left
        // nothing, the goblin rolls again as an object placed in the game does, until it has a drop.
        for (int roll = 0; roll < 30 && goblin->dropItems.count == 0; ++roll) goblin->OnLocationPrepare();
        std::vector<std::string> rolled;
        for (Item* item : goblin->dropItems) rolled.push_back(item->definitionName);
        ASSERT_FALSE(rolled.empty()) << "the goblin's class rolled nothing in 30 rolls";
        const int32_t lastId = DynamicObject::lastUniqueId;
        Actor* hero = Hero();
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (goblin->IsDead() || hero->IsDead()) return true;
                if (hero->actionState & Actor::kActionIdle) hero->Attack(goblin, false, false);
                return false;
            },
            900));
        ASSERT_TRUE(goblin->IsDead()) << "the hero died first";
        run.Frames(30);  // the drops fall
        std::vector<std::string> dropped;
        for (DynamicObject* object : Here()->dynamicObjects->objects) {
            auto* item = dynamic_cast<Item*>(object);
            if (item && !item->owner && item->uniqueId > lastId &&
                std::hypot(item->position.x - goblin->position.x, item->position.z - goblin->position.z) < 150.0f)
                dropped.push_back(item->definitionName);
        }
        std::sort(rolled.begin(), rolled.end());
        std::sort(dropped.begin(), dropped.end());
        EXPECT_TRUE(std::includes(dropped.begin(), dropped.end(), rolled.begin(), rolled.end()))
            << "rolled " << testing::PrintToString(rolled) << ", dropped " << testing::PrintToString(dropped);
    });
}

// The road sword, given a pick-up flag as its definition's (pickUpFlag roadSword) gives it: clicks
// on it walk the hero over to take it, which raises the flag and has the location check its quests
// again.
TEST_F(DemoPersonTest, TheRoadSwordRaisesItsPickUpFlagWhenAClickTakesIt) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginNewGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000));
        auto* sword = dynamic_cast<Item*>(Lying("sword"));
        ASSERT_NE(sword, nullptr) << "no sword lies by the road";
        Flag* flag = globalFlags.Find("roadSword", true);
        sword->pickUpFlag = flag;
        ASSERT_EQ(flag->value, 0);
        // Looked at after the frame the hero takes it in: the next frame's quest check consumes the
        // location's note of the flag.
        ASSERT_TRUE(PickUpWithClicks(run, sword, 0)) << "clicks on the sword did not give it to the hero";
        EXPECT_EQ(flag->value, 1);
        EXPECT_NE(Here()->questCheckPending, 0) << "the location was not told of the flag";
    });
}

// An item taken out of the inventory onto the cursor belongs to nobody. The game ended with it in
// the hand (F8), the next game begins with the hand empty.
TEST_F(DemoPersonTest, ANewGameBeginsWithNothingInTheHand) {
    // With a colour plane, so that a save's picture can be taken.
    demo_run::nullBackendMaker = [] {
        NullBackendConfig config = DefaultNullBackendConfig();
        config.pixels = true;
        return std::make_unique<NullBackend>(config);
    };
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginNewGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000));
        auto* ring = dynamic_cast<Item*>(Lying("ring"));
        ASSERT_NE(ring, nullptr) << "no ring lies by the road";
        ASSERT_TRUE(PickUpWithClicks(run, ring)) << "clicks on the ring did not give it to the hero";
        run.Strike("i", 10);
        GUIDynamic* cell = ring->guiObject;
        ASSERT_TRUE(cell && guiManager.FindVisibleWindow("inventory")) << "I did not show the ring in the inventory";
        run.Click((cell->left + cell->right) / 2, (cell->top + cell->bottom) / 2);
        ASSERT_EQ(guiManager.dragWindow.dynamicWidgets.widgets.count, 1) << "the click did not take the ring in hand";
        ASSERT_EQ(ring->owner, nullptr);
        run.Strike("f8");
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.activeMenu && gameSession.userName.empty(); }, 120))
            << "F8 did not end the game";
        // The save F8 wrote carries its own picture of the game, which the load page shows beside it:
        // no menu opened in this game to leave one behind.
        int saves = 0;
        for (const auto& entry : fs::recursive_directory_iterator(run.UserFolder())) {
            if (entry.path().extension() != ".sav") continue;
            ++saves;
            EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".tga")))
                << entry.path() << " was written without its picture";
        }
        EXPECT_EQ(saves, 1) << "F8 wrote no save";
        // The hero choice's button kept its switch from the first game: the first H puts it off.
        for (int i = 0; i < 2 && !guiManager.FindVisibleWindow("choose_hero"); ++i) run.Strike("h");
        run.Strike("f1");
        run.Strike("enter");
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no second game";
        EXPECT_EQ(guiManager.dragWindow.dynamicWidgets.widgets.count, 0) << "the hand still holds the ring";
    });
    demo_run::nullBackendMaker = nullptr;
}

// config.txt may begin a game with a location, a slide show or a window in place of BEGIN_NOW. A
// game begun while another runs (here at the end of the slide show a game's event shows, which
// begins the game again) starts without the last game's progress all the same.
TEST_F(DemoPersonTest, AGameBegunAgainStartsWithoutTheLastGamesProgress) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        // As the line (beginGame TRN data\levels\demo\demo.trn) of config.txt sets it.
        gameSession.beginGameAction = GameAction{kActionTrn, std::string("data\\levels\\demo\\demo.trn")};
        BeginNewGameAsPlayer(run, "First");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        // A walk down to the shore plays its scene, which marks the shore as seen for the whole game.
        const BehaviourEvent* shore = nullptr;
        for (const BehaviourEvent* event : Here()->behaviours->events)
            if (event->name && *event->name == "Lake shore") shore = event;
        ASSERT_TRUE(shore && !shore->points.points.empty());
        const Vec3 point = shore->points.points[0].base;
        ASSERT_TRUE(demo_run::WalkToward(run, point.x, point.z, 40.0f, 60 * 30)) << "the hero never reached the shore";
        ASSERT_TRUE(run.FramesUntil([] { return globalFlags.Lookup("demo.lakeSeen", nullptr) == 1; }, 3000))
            << "the shore scene did not mark the shore as seen";
        ASSERT_TRUE(StartSlideShow("data\\gui\\slides\\play.img"));
        // Known by its kind: a picture slide leaves the show's window without a name.
        const auto showing = [] {
            for (const GUIWindow* window : guiManager.visibleStack)
                if (window->kindBits & kSlideShowWindowKind) return true;
            return false;
        };
        ASSERT_TRUE(run.FramesUntil([&] { return !showing(); }, 600))
            << "the slide show did not end";
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the slide show";
        EXPECT_EQ(globalFlags.Lookup("demo.lakeSeen", nullptr), 0) << "the new game knows the shore";
    });
}

}  // namespace demo_person
}  // namespace
