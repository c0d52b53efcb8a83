// What the demo's locations and its configuration keep, as a player meets it in one play
// (demo_run.h: the whole program on the repository's data/, headless, fed keys and clicks): the
// valley's polished surfaces gleam with its sky by day (its sheen texture), the ridge has none; the
// ridge, left behind, is freed, and a return finds it as it was left; quitting plays the farewell.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include "app/draw/font.h"
#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "events/slide_show.h"
#include "foundation/logging/exception.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "level/level_object_manager.h"
#include "platform/render/render_device.h"
#include "screens/windows/gui_info.h"
#include "support/draw_recorder.h"
#include "world/location/location.h"

namespace {
namespace demo_location_keys {

using demo_run::DemoRun;
using demo_run::WalkToward;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

using draw_recording::recorder;

class DemoLocationKeysTest : public demo_run::DemoTest {
protected:
    DemoLocationKeysTest() : DemoTest("veltor_demo_location_keys") {}
    void SetUp() override {
        DemoTest::SetUp();
        demo_run::nullBackendMaker = draw_recording::MakeRecorder;
        demo_run::extraSwitches = {"-cheat"};  // the console
    }
    void TearDown() override {
        demo_run::nullBackendMaker = nullptr;
        demo_run::extraSwitches.clear();
    }
};

bool InLocation(const char* name) { return Here() && Here()->baseName && std::string(Here()->baseName) == name; }

// The info window's standing notice shown with its text: the key is held and the window draws the text.
bool InfoNoticeShows(const char* key, const std::string& text) {
    for (GUIWindow* window : guiManager.visibleStack)
        if (auto* info = dynamic_cast<GUIInfo*>(window))
            for (const auto& line : info->lines)
                if (line.key == key && line.text && std::string(line.text).find(text) != std::string::npos) return true;
    return false;
}

SlideShowWindow* ShownSlideShow() {
    for (GUIWindow* window : guiManager.visibleStack)
        if (auto* show = dynamic_cast<SlideShowWindow*>(window)) return show;
    return nullptr;
}
bool SlidesShown() { return ShownSlideShow() != nullptr; }

std::string LinesOf(const GUIMemo* memo) {
    std::string text;
    for (const MemoLine& line : memo->lines) text += line.text + "|";
    return text;
}

// Whether a line of the text is drawn in the GUI font in the colour.
bool ShowsText(const std::vector<draw_recording::Drawn>& draws, const std::string& text, uint32_t colour) {
    if (!guiFont || guiFont->pages.count == 0) return false;
    const uint32_t texture = renderDevice->BackendTexture(guiFont->pages[0].texture);
    const int characters = static_cast<int>(text.size());
    return std::any_of(draws.begin(), draws.end(), [&](const draw_recording::Drawn& d) {
        return d.texture == texture && d.colour == colour && d.vertices > 6 * (characters - 1) && d.vertices <= 6 * characters;
    });
}

// The next frame's draws with each picture bound.
std::vector<int> NextFramesDrawsWith(DemoRun& run, const std::vector<std::string>& drawn) {
    const std::vector<std::string> trace = run.FrameTrace();
    std::vector<int> counts;
    for (const std::string& picture : drawn) counts.push_back(demo_run::DrawsWith(trace, picture));
    return counts;
}

// By day the hero's armour mirrors the valley's day sky, not the night's; on the ridge, which keeps
// no sheen, it mirrors nothing. The hero goes to the ridge by the portal; back in the valley the
// ridge is no longer held; the night, called by the console, brings the night's sheen; and the way
// back finds the ridge as it was left: its visit counted, its greeting not shown again. Quitting from the menu there plays the farewell slide show, which, left
// alone, closes the program over its closing text.
TEST_F(DemoLocationKeysTest, TheValleysSheenTheRidgeLeftBehindAndTheFarewell) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(InLocation("demo"));
        // A picture the location does not hold is let go again: its backend texture is asked for
        // each time it is looked for.
        std::string day = demo_run::DrawnWith("data\\sky\\demo_sheen");
        std::string night = demo_run::DrawnWith("data\\sky\\demo_sheen_night");
        ASSERT_FALSE(day.empty()) << "the day's sheen does not load";
        ASSERT_FALSE(night.empty()) << "the night's sheen does not load";
        std::vector<int> seen = NextFramesDrawsWith(run, {day, night});
        EXPECT_GT(seen[0], 0) << "nothing in the valley gleams with the day's sky";
        EXPECT_EQ(seen[1], 0) << "the night's sky gleams by day";

        // To the ridge: up to the portal, then clicks on it whenever the hero stands idle.
        auto* portal = dynamic_cast<ActiveBox*>(Here()->levelObjects->FindByName("portal", ActiveBox::kKindBit));
        ASSERT_NE(portal, nullptr);
        Vec3 stand;
        portal->EntryPosition(stand, nullptr);
        ASSERT_TRUE(WalkToward(run, stand.x, stand.z, 40.0f, 900)) << "the hero never came to the portal";
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (InLocation("ridge")) return true;
                if (!(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f) return false;
                run.ClickWorld({portal->position.x, portal->position.y + 60.0f, portal->position.z}, 1);
                return false;
            },
            600))
            << "a click on the portal did not lead to the ridge";
        ASSERT_TRUE(run.FramesUntil(SlidesShown, 30)) << "the ridge's greeting did not show";
        run.Strike("esc");
        ASSERT_TRUE(run.FramesUntil([] { return !SlidesShown(); }, 60)) << "Esc did not end the ridge's greeting";
        run.Frames(60);  // the hero fades in
        seen = NextFramesDrawsWith(run, {day, night});
        EXPECT_EQ(seen[0] + seen[1], 0) << "the valley's sheen gleams on the ridge";
        const int visits = Here()->visitCount;
        // The first arrival leaves a notice of the way home, which the portal button's press takes off.
        EXPECT_TRUE(InfoNoticeShows("info.base", "The portal button takes you")) << "the ridge told nothing of the way home";

        // Home by the HUD's portal button: the ridge is let go.
        ASSERT_TRUE(run.ClickWidget("main", "portal"));
        EXPECT_FALSE(InfoNoticeShows("info.base", "")) << "the portal button left the notice of the way home";
        ASSERT_TRUE(run.FramesUntil([] { return InLocation("demo"); }, 300)) << "the portal button led nowhere";
        run.Frames(30);
        EXPECT_EQ(gameSession.FindLocation("data\\levels\\demo\\ridge.trn"), nullptr) << "the ridge is still held";
        seen = NextFramesDrawsWith(run, {day, night});
        EXPECT_GT(seen[0], 0) << "back in the valley, nothing gleams with its sky";

        // A designer's line in the console brings the night: the armour gleams with the night's sky.
        run.Strike("tab", 1);
        ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
        run.Type("SafeSetTime(\"NIGHT\", 0)", 1);
        run.Return(2);
        if (console->state == Console::Open) run.Strike("tab", 1);
        run.Frames(10);
        day = demo_run::DrawnWith("data\\sky\\demo_sheen");
        night = demo_run::DrawnWith("data\\sky\\demo_sheen_night");
        seen = NextFramesDrawsWith(run, {day, night});
        EXPECT_EQ(seen[0], 0) << "the day's sky gleams by night";
        EXPECT_GT(seen[1], 0) << "nothing in the valley gleams with the night's sky";

        // The way back: the ridge read again, and as it was left.
        run.Frames(30);
        ASSERT_TRUE(run.ClickWidget("main", "portal"));
        ASSERT_TRUE(run.FramesUntil([] { return InLocation("ridge"); }, 900)) << "the way back led nowhere";
        run.Frames(60);
        EXPECT_FALSE(SlidesShown()) << "the ridge greeted the hero a second time";
        EXPECT_EQ(Here()->visitCount, visits + 1) << "the ridge forgot the hero's first visit";

        // Esc, Quit and yes.
        run.Strike("esc", 5);
        ASSERT_TRUE(guiManager.IsMenuModeOn()) << "Esc opened no menu";
        run.Strike("q", 5);
        ASSERT_NE(guiManager.FindVisibleWindow("msg_quit"), nullptr) << "Q asked nothing";
        run.Strike("enter", 10);
        SlideShowWindow* farewell = ShownSlideShow();
        ASSERT_NE(farewell, nullptr) << "yes showed no farewell";
        run.Frames(30);  // faded in
        EXPECT_EQ(demo_run::ShownPicture("farewell"), "256 x 256") << "the farewell's JPEG dawn is not drawn";
        ASSERT_EQ(farewell->textMemos.size(), 1u) << "the farewell shows no words";
        EXPECT_EQ(LinesOf(farewell->textMemos[0]), "Farewell|The road waits for your return.|");
        bool closed = false;
        try {
            // The draws of the frame the show ends in are kept: the closing screen is drawn there.
            for (int frame = 0; frame < 600; ++frame) {
                if (SlidesShown()) recorder->draws.clear();
                run.Frame();
            }
        } catch (const Exception& e) {
            closed = e.text[0] == 0 && quitState == 2;
        }
        EXPECT_TRUE(closed) << "the farewell, played through, did not close the program";
        EXPECT_TRUE(ShowsText(recorder->draws, localStrings.Get("screen.farewell", true), 0xFFFFE599u))
            << "the program closed without its closing text";
        quitState = 0;
    });
}

}  // namespace demo_location_keys
}  // namespace
