// The hours and the weather as a player meets them (the whole program headless on the repository's
// data, demo_run.h): the valley's rain hollow, where the hero walks out of the sky's view into rain
// under a grey fog, near a spring he hears, with fireflies that come out at night; and the ridge,
// which keeps the valley's clock, its night under its own sky dome, with light falling on its track.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <cstdio>
#include <string>
#include <vector>

#include "events/slide_show.h"
#include "gui/manager/gui_manager.h"
#include "level/level_object_manager.h"
#include "sound/location_sounds.h"
#include "sound/sound3d.h"
#include "sound/sound3d_source.h"
#include "support/temp_folder.h"
#include "world/location/location.h"
#include "world/sky/weather.h"

namespace {
namespace demo_time_weather {

using demo_run::DemoRun;
using demo_run::DrawnWith;
using demo_run::DrawsWith;
using demo_run::Here;
using demo_run::Hero;
using demo_run::OnTheRidge;
using demo_run::RunApart;
using demo_run::TakeThePortal;
using demo_run::WalkToward;

// The rain hollow's middle (tools/locationgen/demo_location.h).
constexpr float kHollowX = 130.0f, kHollowZ = -470.0f;

// The colour the next frame's picture is cleared with (the fog's colour at the hour and place).
uint32_t ClearColour(const std::vector<std::string>& trace) {
    for (const std::string& line : trace) {
        unsigned colour = 0;
        if (line.rfind("clear ", 0) == 0 && std::sscanf(line.c_str(), "clear flags=%*u colour=%x", &colour) == 1)
            return colour;
    }
    return 0;
}


// Whether two colours differ by at most a few steps in each channel: the clock starts to take its
// hour back at once, a three-second blend that moves the colours a little each frame.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 8 || d < -8) return false;
    }
    return true;
}

bool SlidesShown() {
    for (GUIWindow* window : guiManager.visibleStack)
        if (dynamic_cast<SlideShowWindow*>(window)) return true;
    return false;
}

// A line typed into the console, which Tab opens and closes.
void TypeInConsole(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type(line, 1);
    run.Return(2);
    if (console->state == Console::Open) run.Strike("tab", 1);
}

class DemoTimeWeatherTest : public demo_run::DemoTest {
protected:
    DemoTimeWeatherTest() : DemoTest("veltor_demo_time_weather") {}
    void TearDown() override { demo_run::extraSwitches.clear(); }
};

// In one game, played with -cheat. In the valley by day the sky dome is drawn and the plateau's
// escarpment wears the atlas's faces; walking into the rain
// hollow, the sky goes, rain falls, the picture clears to the hollow's grey fog, the spring is heard,
// and no firefly shows; the console's SafeSetTime brings the night, and
// the fireflies come out, until the valley's clock takes the day back. Through the portal the ridge
// shows its day under its sky dome and the light shaft over its track; set to night it clears to the night's colour under the dome, the
// clock brings its day back there too, and a sunrise typed after it shows its warm colours.
TEST_F(DemoTimeWeatherTest, TheRainHollowItsSpringShaftAndFirefliesAndTheRidgesNightUnderItsSky) {
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const std::string sky = DrawnWith("data\\sky\\demo_sky");
        const std::string spark = DrawnWith("data\\fx\\demo\\spark");
        ASSERT_FALSE(sky.empty() || spark.empty()) << "a picture of the sky or a firefly does not load";
        EXPECT_EQ(Here()->dayTime, 2) << "the game does not begin by day";
        std::vector<std::string> trace = run.FrameTrace();
        EXPECT_GT(DrawsWith(trace, sky), 0) << "the valley's sky dome is not drawn by day";
        // The first view looks across to the plateau, whose escarpment wears the atlas's faces.
        EXPECT_GT(DrawsWith(trace, DrawnWith("data\\Terrain_Mdl\\escatlas")), 0) << "no escarpment tile wears the atlas";
        EXPECT_FALSE(Here()->weather.IsActive()) << "it rains in the valley by day";
        EXPECT_FALSE(demo_run::SoundHeard("spring.wav")) << "the spring is heard from the entry, far from it";

        // Into the hollow.
        ASSERT_TRUE(WalkToward(run, kHollowX, kHollowZ, 35.0f, 1200)) << "the hero did not reach the rain hollow";
        run.Frames(40);  // the zone's change takes 0.8 s
        trace = run.FrameTrace();
        EXPECT_EQ(DrawsWith(trace, sky), 0) << "the sky dome shows in the hollow, under its cloud";
        EXPECT_TRUE(Here()->weather.IsRunning()) << "no rain falls in the hollow";
        EXPECT_GT(Here()->weather.alive, 0) << "no raindrop is drawn in the hollow";
        EXPECT_EQ(ClearColour(trace) & 0xFFFFFFu, 0x58646Eu) << "the hollow's grey fog does not close in";
        EXPECT_TRUE(demo_run::SoundHeard("spring.wav")) << "the spring is not heard in the hollow";
        int fireflies = 0;
        for (int frame = 0; frame < 20; ++frame) fireflies += DrawsWith(run.FrameTrace(), spark);
        EXPECT_EQ(fireflies, 0) << "fireflies show by day";

        // Night, typed into the console: the fireflies come out.
        TypeInConsole(run, "SafeSetTime(\"NIGHT\", 0)");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        EXPECT_EQ(Here()->dayTime, 8) << "night did not fall";
        fireflies = 0;
        for (int frame = 0; frame < 30 && fireflies == 0; ++frame)
            fireflies += DrawsWith(run.FrameTrace(), DrawnWith("data\\fx\\demo\\spark"));
        EXPECT_GT(fireflies, 0) << "no firefly shows in the hollow at night";
        // The valley's clock still says day: the night gives way to it.
        EXPECT_TRUE(run.FramesUntil([] { return Here()->dayTime == 2; }, 300)) << "the clock did not take the day back";

        // To the ridge, by day: back up the road to the portal by the entry.
        ASSERT_TRUE(WalkToward(run, -190.0f, -265.0f, 40.0f, 1200)) << "the hero did not come back to the portal";
        TakeThePortal(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return OnTheRidge() && Hero() && Here()->viewActive && SlidesShown(); }, 600))
            << "no hero on the ridge";
        run.Frames(30);
        run.Strike("esc");
        ASSERT_TRUE(run.FramesUntil([] { return !SlidesShown(); }, 150)) << "Esc did not end the ridge's greeting";
        run.Frames(30);
        EXPECT_EQ(Here()->dayTime, 2) << "the ridge is not in the valley's day";
        trace = run.FrameTrace();
        EXPECT_EQ(ClearColour(trace), 0xFFA8C0D8u) << "the ridge's day does not show";
        EXPECT_GT(DrawsWith(trace, sky), 0) << "the ridge's sky dome is not drawn by day";

        // The shaft's picture, as the shaft on the ridge holds it.
        const std::string shaft = DrawnWith("data\\fx\\dynamic\\smuga1");
        ASSERT_FALSE(shaft.empty()) << "the shaft's picture does not load";
        int shaftDraws = 0;
        for (int frame = 0; frame < 10; ++frame) shaftDraws += DrawsWith(run.FrameTrace(), shaft);
        EXPECT_GT(shaftDraws, 0) << "the light shaft over the track is not drawn";

        // The ridge's night.
        TypeInConsole(run, "SafeSetTime(\"NIGHT\", 0)");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        EXPECT_EQ(Here()->dayTime, 8) << "night did not fall on the ridge";
        trace = run.FrameTrace();
        EXPECT_TRUE(Near(ClearColour(trace), 0xFF101828u))
            << std::hex << ClearColour(trace) << ": the ridge's night colours do not show";
        EXPECT_GT(DrawsWith(trace, sky), 0) << "the ridge's sky dome is not drawn at night";
        EXPECT_TRUE(run.FramesUntil([] { return Here()->dayTime == 2; }, 300))
            << "the ridge does not keep the valley's clock";

        // Sunrise, once the day is back: a low sun's warm colours.
        run.Frames(60);
        TypeInConsole(run, "SafeSetTime(\"DAWN\", 0)");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        EXPECT_EQ(Here()->dayTime, 1) << "no sunrise on the ridge";
        trace = run.FrameTrace();
        EXPECT_TRUE(Near(ClearColour(trace), 0xFFD0A898u)) << std::hex << ClearColour(trace) << ": the ridge's sunrise does not show";
    });
}

}  // namespace demo_time_weather
}  // namespace
