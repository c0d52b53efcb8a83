// A hero chosen in the start menus by a person. A new player's game starts its hero on the level of
// the experience its definition gives, with the attributes of its code name and the purse of that
// level; the quick hero choice sets the hero and goes to the location, whose hero is as its
// definition makes it.

#include "game/demo_run.h"

#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_label.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_types.h"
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
    demo_run::OpenTheNewGamePage(run, "Ann");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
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
        {false, "f2", "mirel", {10, 15, 45, 20}, 0},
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

// A Null backend that keeps the window point and the colour of every coloured vertex it draws.
class ScreenColourRecorder : public NullBackend {
public:
    struct Drawn {
        float x, y;
        uint32_t colour;
    };
    void Draw(const DrawCall& call, const DrawState& state) override {
        const bool pretransformed = (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        if (call.vertices && (call.fvf & D3DFVF_DIFFUSE)) {
            const int colourAt = pretransformed ? 16 : (call.fvf & D3DFVF_NORMAL) ? 24 : 12;
            for (int i = 0; i < call.vertexCount; ++i) {
                const uint8_t* v = call.vertices + static_cast<size_t>(i) * call.stride;
                float p[3];
                std::memcpy(p, v, sizeof p);
                Drawn d{p[0], p[1], 0};
                std::memcpy(&d.colour, v + colourAt, sizeof d.colour);
                if (!pretransformed) {
                    // Through the clip transform to the viewport, as the device maps the 2D passes.
                    const float* m = state.clip;
                    float c[4];
                    for (int r = 0; r < 4; ++r) c[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
                    if (c[3] == 0.0f) continue;
                    const Viewport& port = state.viewport;
                    d.x = static_cast<float>(port.x) + (c[0] / c[3] + 1.0f) * 0.5f * static_cast<float>(port.width);
                    d.y = static_cast<float>(port.y) + (1.0f - c[1] / c[3]) * 0.5f * static_cast<float>(port.height);
                }
                drawn.push_back(d);
            }
        }
        NullBackend::Draw(call, state);
    }
    std::vector<Drawn> drawn;
};

ScreenColourRecorder* screenColours = nullptr;

std::unique_ptr<NullBackend> MakeScreenColourRecorder() {
    auto made = std::make_unique<ScreenColourRecorder>();
    screenColours = made.get();
    return made;
}

// The colours one frame draws inside the widget's rectangle.
std::set<uint32_t> ColoursDrawnIn(DemoRun& run, const GUIObject& widget) {
    screenColours->drawn.clear();
    run.Frame();
    std::set<uint32_t> colours;
    for (const ScreenColourRecorder::Drawn& d : screenColours->drawn)
        if (d.x >= static_cast<float>(widget.left) && d.x <= static_cast<float>(widget.right) &&
            d.y >= static_cast<float>(widget.top) && d.y <= static_cast<float>(widget.bottom))
            colours.insert(d.colour);
    return colours;
}

// On the new player's page Play waits for a hero: until a face is clicked it is drawn greyed and a
// click on it begins nothing; after the click on a face it begins the game.
TEST(NewGameHeroTest, PlayIsGreyedAndDoesNothingUntilAHerosFaceIsClicked) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    demo_run::nullBackendMaker = MakeScreenColourRecorder;
    TempFolder home{"veltor_new_game_play"};
    RunApart(home.path / "run", [](DemoRun& run) {
        demo_run::OpenTheNewGamePage(run, "Ann");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        auto* play = dynamic_cast<GUILabel*>(DemoRun::VisibleWidget("menu", "play"));
        ASSERT_NE(play, nullptr);
        const uint32_t grey = play->text.disabledColour;
        ASSERT_NE(grey, 0u) << "the page gives Play no greyed colour";
        ASSERT_NE(grey, play->text.fontColour);

        std::set<uint32_t> colours = ColoursDrawnIn(run, *play);
        EXPECT_EQ(colours.count(grey), 1u) << "Play is not drawn greyed before a hero is chosen";
        ASSERT_TRUE(run.ClickWidget("menu", "play"));
        EXPECT_FALSE(run.FramesUntil(InGame, 60)) << "a click on Play began a game without a hero";
        EXPECT_NE(DemoRun::VisibleWidget("menu", "heroVELT"), nullptr) << "the page was left";

        ASSERT_TRUE(run.ClickWidget("menu", "heroVELT"));
        colours = ColoursDrawnIn(run, *play);
        EXPECT_EQ(colours.count(grey), 0u) << "Play is still greyed after a face was clicked";
        ASSERT_TRUE(run.ClickWidget("menu", "play"));
        EXPECT_TRUE(run.FramesUntil(InGame, 600)) << "no game after Play";
        EXPECT_TRUE(gameSession.userName.ends_with("Ann")) << gameSession.userName;
    });
    demo_run::nullBackendMaker = nullptr;
}

}  // namespace new_game_hero
}  // namespace
