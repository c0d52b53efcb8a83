// A hero chosen in the start menus by a person. A new player's game starts its hero on the level of
// the experience its definition gives, with the attributes of its code name and the purse of that
// level; the quick hero choice sets the hero and goes to the location, whose hero is as its
// definition makes it.

#include "game/demo_run.h"

#include <array>
#include <string>

#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace new_game_hero {

using demo_run::DemoRun;
using demo_run::RunApart;

Actor* Hero() { return AsActor(gameSession.GetHero()); }

bool InGame() {
    return Hero() && gameSession.currentLocation && gameSession.currentLocation->viewActive &&
           !guiManager.IsMenuModeOn();
}

// The two ways a new game begins: the quick hero choice (H, the hero's key, Enter), and a new
// player's page (New game, a name typed, the hero's face clicked, Play).
void ChooseQuickly(DemoRun& run, const char* key) {
    run.Frames(5);
    run.Strike("enter");
    run.Strike("h");
    run.Strike(key);
    run.Strike("enter");
}

void BeginAsNewPlayer(DemoRun& run, const char* face) {
    run.Frames(5);
    run.Strike("enter");
    ASSERT_TRUE(run.ClickWidget("menu", "newGame"));
    ASSERT_TRUE(run.ClickWidget("menu", "user"));
    run.Type("Ann");
    ASSERT_TRUE(run.ClickWidget("menu", face));
    ASSERT_TRUE(run.ClickWidget("menu", "play"));
}

TEST(NewGameHeroTest, ANewPlayersHeroStartsAnewAndAQuickChoicesHeroAsItsDefinitionMakesIt) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    struct Case {
        bool newPlayer;
        const char* choice;  // the quick choice's key, or the new player's face
        const char* codeName;
        std::array<int16_t, 4> attributes;
        int gold;
    };
    const Case kCases[] = {
        // The definitions' points and no purse.
        {false, "f1", "veltor", {15, 20, 35, 20}, 0},
        {false, "f2", "mirel", {10, 15, 20, 45}, 0},
        // The code name's attributes and the first level's purse.
        {true, "heroKESH", "kesh", {35, 20, 10, 25}, 1500},
    };
    TempFolder home{"veltor_new_game_hero"};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.codeName);
        RunApart(home.path / c.codeName, [&c](DemoRun& run) {
            if (c.newPlayer) {
                BeginAsNewPlayer(run, c.choice);
                ASSERT_FALSE(testing::Test::HasFatalFailure());
            } else {
                ChooseQuickly(run, c.choice);
            }
            ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
            Actor* hero = Hero();
            EXPECT_EQ(hero->baseName, c.codeName);
            // The definitions give no experience: level 1, no points earned.
            EXPECT_EQ(hero->experience, 0);
            EXPECT_EQ(hero->level, 1);
            EXPECT_EQ(hero->freePoints, 0);
            EXPECT_EQ(hero->gold, c.gold);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(hero->baseAttributes[i], c.attributes[i]) << "attribute " << i;
        });
    }
}

}  // namespace new_game_hero
}  // namespace
