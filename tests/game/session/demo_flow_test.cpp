// The demo's flow as a person meets it (demo_run.h: the whole program on the repository's data/,
// headless, fed keys and clicks): the title left alone gives way to the introduction (the movie, then
// its slide show, then the menu); Play on the menu shows its slide and begins; the options page in a
// game keeps the game; the hero's death hides the hero's windows behind the death question; and the
// location editor's menu, on Escape or M.

#include "game/demo_run.h"

#include <algorithm>
#include <set>
#include <string>

#include "characters/actor/actor.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/slide_show.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "screens/windows/gui_menu.h"
#include "sound/movie_player.h"
#include "sound/sound_manager.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace demo_flow {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::InGame;
using demo_run::RunApart;
namespace fs = std::filesystem;

class DemoFlowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the build has not made the demo's content";
    }
    void TearDown() override { demo_run::extraSwitches.clear(); }

    TempFolder home_;
};

// What a movie showed while it played: its file and the last frame drawn.
struct MovieSeen {
    std::string file;
    int frames = 0;
    int length = 0;
};
MovieSeen* movieSeen = nullptr;

// The program's idle step, watched: while a movie plays, what it shows is noted.
void (*programIdle)() = nullptr;
void WatchMovie() {
    if (currentMovie && movieSeen) {
        movieSeen->file = currentMovie->fileName;
        movieSeen->frames = std::max(movieSeen->frames, static_cast<int>(currentMovie->currentFrame));
        movieSeen->length = currentMovie->videoLength;
    }
    if (programIdle) programIdle();
}

std::string MenuPageName() {
    auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
    return menu && menu->currentPage ? menu->currentPage->name : std::string();
}

// The slide show that shows (its window takes the name of its picture's text window).
SlideShowWindow* SlideShow() {
    for (GUIWindow* window : guiManager.visibleStack)
        if (auto* show = dynamic_cast<SlideShowWindow*>(window)) return show;
    return nullptr;
}

std::set<std::string> VisibleWindows() {
    std::set<std::string> names;
    for (GUIWindow* window : guiManager.visibleStack) names.insert(window->name);
    return names;
}

bool Visible(const char* name) { return guiManager.FindVisibleWindow(name) != nullptr; }

// The title left alone plays the introduction: the movie to its end, then the slide show of
// intro.img over the menu, which Escape ends at the menu's main page. Play (P) there shows the dawn
// slide of play.img and begins a game. In the game, Escape -> Options -> Back -> Escape leaves the
// game where it was: its location current and entered throughout, its music playing, its windows
// shown again. The hero's equipment and quest log, opened by their keys, close when the hero dies,
// behind the death question.
TEST_F(DemoFlowTest, IntroductionPlayOptionsAndTheHerosDeath) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        MovieSeen seen;
        movieSeen = &seen;
        programIdle = idleHook;
        idleHook = WatchMovie;

        // 1. The title has its time, then the movie plays through and the slide show follows.
        ASSERT_TRUE(run.FramesUntil([] { return SlideShow() != nullptr; }, 400))
            << "the title did not give way to the introduction's slide show";
        EXPECT_EQ(seen.file, "data\\movies\\intro.avi");
        EXPECT_GT(seen.length, 0);
        EXPECT_GE(seen.frames, seen.length - 1) << "the movie did not play to its end";
        EXPECT_EQ(SlideShow()->slideList.size(), 3u) << "not the introduction's slides";
        EXPECT_TRUE(soundManager && soundManager->IsMusicActive()) << "no music after the movie";
        run.Strike("esc", 10);
        EXPECT_EQ(SlideShow(), nullptr) << "Escape did not end the introduction";
        ASSERT_TRUE(run.FramesUntil([] { return MenuPageName() == "main"; }, 30)) << "no menu after the introduction";

        // 2. Play (P): the dawn slide, skipped by Space, then the game.
        run.Strike("p", 3);
        auto* dawn = SlideShow();
        ASSERT_NE(dawn, nullptr) << "P showed no slide";
        EXPECT_EQ(dawn->slideList.size(), 1u);
        run.Strike("space", 3);
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after Play's slide";
        Location* game = Here();
        // Down at the shore the guard's greeting gives the quest the log (J) shows.
        demo_run::WalkToTheShoreScene(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f && !Here()->behaviours->HasActiveCutscene(nullptr); }, 3000))
            << "the shore's scene did not end";

        // 3. Options inside the game.
        run.Strike("j", 5);
        ASSERT_TRUE(Visible("quests")) << "J did not open the quest log";
        std::set<std::string> before;
        for (int i = 0; i < 3 && !guiManager.IsMenuModeOn(); ++i) {
            before = VisibleWindows();
            run.Strike("esc");
        }
        ASSERT_TRUE(guiManager.IsMenuModeOn()) << "Escape did not open the game menu";
        ASSERT_TRUE(run.ClickWidget("menu", "options"));
        EXPECT_EQ(MenuPageName(), "optionsInGame");
        EXPECT_EQ(gameSession.currentLocation, game) << "the options page made another location current";
        EXPECT_TRUE(game->entered) << "the options page left the game's location";
        ASSERT_TRUE(run.ClickWidget("menu", "back"));
        EXPECT_EQ(MenuPageName(), "mainInGame");
        EXPECT_EQ(gameSession.currentLocation, game);
        run.Strike("esc", 10);
        ASSERT_TRUE(InGame()) << "Escape did not return to the game";
        EXPECT_EQ(Here(), game);
        EXPECT_TRUE(game->entered);
        EXPECT_TRUE(soundManager && soundManager->IsMusicActive()) << "the game's music stopped";
        EXPECT_EQ(VisibleWindows(), before) << "the game's windows are not as they were";

        // 4. The hero's windows and its death.
        if (!Visible("quests")) run.Strike("j", 5);
        run.Strike("i", 5);
        ASSERT_TRUE(Visible("inventory") && Visible("quests")) << "I and J did not open the equipment and the quest log";
        demo_run::Hero()->TakeDamage(100000.0f, demo_run::Hero()->position, nullptr, 0, 0, 0);
        ASSERT_TRUE(run.FramesUntil([] { return Visible("msg_restart_after_die"); }, 300)) << "no death question";
        EXPECT_FALSE(Visible("inventory")) << "the equipment stays open behind the death question";
        EXPECT_FALSE(Visible("quests")) << "the quest log stays open behind the death question";
        idleHook = programIdle;
        movieSeen = nullptr;
    });
}

// Enter on the title goes to the menu at once: no movie, no slide show; the menu stands over a quiet
// view of the valley.
TEST_F(DemoFlowTest, EnterOnTheTitleSkipsTheIntroduction) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        run.Frames(200);
        EXPECT_EQ(MenuPageName(), "main");
        EXPECT_EQ(SlideShow(), nullptr);
        EXPECT_EQ(currentMovie, nullptr);
        // Behind the menu lies a quiet view of the valley: nobody there to fight, so nothing wins a
        // level and nothing is announced over the menu while the player reads it.
        ASSERT_NE(Here(), nullptr) << "no valley behind the menu";
        EXPECT_EQ(Here()->hero, nullptr);
        int people = 0;
        for (DynamicObject* object : Here()->dynamicObjects->objects) people += AsActor(object) != nullptr;
        EXPECT_EQ(people, 0) << "creatures stand behind the menu";
        bool announced = false;
        for (int frame = 0; frame < 600 && !announced; ++frame) {
            run.Frames(1);
            announced = Here() && Here()->IsTextShowing("msg.newLevel");
        }
        EXPECT_FALSE(announced) << "a new level was announced behind the menu";
        EXPECT_EQ(MenuPageName(), "main");
    });
}

// In the location editor Escape shows the editor's menu, modal; a click on "Back to editing" closes
// it, the editor goes on; M shows it again, its camera entry gives the standard angles back, and
// "Leave for the menu" ends the location for the menu's main page.
TEST_F(DemoFlowTest, TheEditorsMenuOnEscapeAndM) {
    demo_run::extraSwitches = demo_editor::Switches();
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.Strike("esc", 3);
        GUIWindow* menu = guiManager.FindVisibleWindow("editorMenu");
        ASSERT_NE(menu, nullptr) << "Escape showed no editor menu";
        EXPECT_NE(menu->modalKind, 0) << "the editor's menu is not modal";
        ASSERT_TRUE(run.ClickWidget("editorMenu", "back"));
        EXPECT_FALSE(Visible("editorMenu")) << "Back did not close the editor's menu";
        ASSERT_NE(Here(), nullptr);
        EXPECT_NE(Here()->editMode, 0);

        run.Strike("m", 3);
        ASSERT_TRUE(Visible("editorMenu")) << "M showed no editor menu";
        // The designer's view is steeper and farther than the standard one.
        Camera& camera = Here()->camera;
        camera.pitch = camera.standardPitch - 0.3f;
        camera.distance = camera.standardDistance + 200.0f;
        ASSERT_TRUE(run.ClickWidget("editorMenu", "camera"));
        EXPECT_FALSE(Visible("editorMenu"));
        EXPECT_NEAR(camera.pitch, camera.standardPitch, 0.01f) << "the camera entry did not give the standard angles";
        EXPECT_NEAR(camera.distance, camera.standardDistance, 1.0f);

        run.Strike("m", 3);
        ASSERT_TRUE(run.ClickWidget("editorMenu", "menu"));
        ASSERT_TRUE(run.FramesUntil([] { return MenuPageName() == "main"; }, 60)) << "Leave did not open the menu";
        EXPECT_FALSE(Visible("editorMenu"));
    });
}

}  // namespace demo_flow
}  // namespace
