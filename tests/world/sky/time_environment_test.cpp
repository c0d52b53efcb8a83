// Time-of-day environments: mixing two records, their text form, the day clock and a timed blend
// of a small location driven by frame time.

#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/developer_mode.h"
#include "app/shell/frame_loop.h"
#include "game/session/game_session.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "level/level_object_manager.h"
#include "models/objects/light_shaft.h"
#include "support/scoped_value.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"
#include "world/sky/time_environment_table.h"
#include "world/sky/time_of_day.h"
#include "world/world_text_util.h"

namespace {

std::unique_ptr<TimeEnvironment> MakeEnvironment(int dayTime, uint32_t light, float fogNear, float fogFar, bool rain,
                                                 const char* sound, float volume) {
    auto made = std::make_unique<TimeEnvironment>();
    TimeEnvironment& e = *made;
    e.dayTime = dayTime;
    SetColourFromPacked(e.lightColour, light);
    e.fogNear = fogNear;
    e.fogFar = fogFar;
    e.rain = rain;
    e.rainRate = 100.0f;
    e.rainSounds[0].SetName(sound);
    e.rainSounds[0].volume = volume;
    return made;
}

TEST(TimeEnvironment, BlendMixesSwitchesAndCrossFades) {
    auto pa = MakeEnvironment(kDay, 0xFF000000u, 100.0f, 1000.0f, true, "wind", 1.0f);
    auto pb = MakeEnvironment(kNight, 0xFFFF8040u, 300.0f, 2000.0f, false, "wind", 0.5f);
    TimeEnvironment& a = *pa;
    TimeEnvironment& b = *pb;
    a.skyTexture = "daysky";
    b.skyTexture = "nightsky";
    b.music = "night";
    TimeEnvironment mix;

    mix.Blend(a, b, 0.5f);
    EXPECT_EQ(mix.dayTime, kDay);  // textures and the mask switch only past half-way
    EXPECT_EQ(mix.skyTexture, "daysky");
    EXPECT_EQ(mix.music, "night");  // the target's music from the first step on
    EXPECT_EQ(mix.lightColour.packed, 0xFF7F4020u);
    EXPECT_FLOAT_EQ(mix.lightColour.r, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(mix.fogNear, 200.0f);
    EXPECT_FLOAT_EQ(mix.rainRate, 50.0f);  // the dry side counts as no rain
    EXPECT_TRUE(mix.rain);
    // The same sound keeps playing in slot 0, fading with the rain that only A has.
    EXPECT_EQ(mix.rainSounds[0].name, "wind");
    EXPECT_FLOAT_EQ(mix.rainSounds[0].volume, 0.5f);
    EXPECT_TRUE(mix.rainSounds[1].name.empty());

    mix.Blend(a, b, 0.51f);
    EXPECT_EQ(mix.dayTime, kNight);
    EXPECT_EQ(mix.skyTexture, "nightsky");

    b.rainSounds[0].SetName("crickets");
    mix.Blend(a, b, 0.25f);
    EXPECT_EQ(mix.rainSounds[0].name, "wind");
    EXPECT_FLOAT_EQ(mix.rainSounds[0].volume, 0.75f);
    EXPECT_EQ(mix.rainSounds[1].name, "crickets");
    EXPECT_FLOAT_EQ(mix.rainSounds[1].volume, 0.125f);
}

TEST(TimeEnvironment, FogKeepsNoFogOnlyWhenBothSidesHaveNone) {
    const struct {
        float a, b, t, expected;
    } kCases[] = {
        {-100.0f, -300.0f, 0.5f, -200.0f},
        {-100.0f, 300.0f, 0.5f, 200.0f},
        {100.0f, -300.0f, 0.25f, 150.0f},
        {0.0f, -300.0f, 1.0f, 300.0f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
        auto a = MakeEnvironment(kDay, 0, c.a, c.a, false, nullptr, 1.0f);
        auto b = MakeEnvironment(kDay, 0, c.b, c.b, false, nullptr, 1.0f);
        TimeEnvironment mix;
        mix.Blend(*a, *b, c.t);
        EXPECT_FLOAT_EQ(mix.fogNear, c.expected);
        EXPECT_FLOAT_EQ(mix.fogFar, c.expected);
    }
}

TEST(TimeEnvironmentTable, TextRoundTripKeepsRecordsAndCurrent) {
    WorldTextFile file;
    TimeEnvironmentTable table(nullptr);
    auto day = MakeEnvironment(kDay, 0xFFFFEEDDu, -50.0f, 2500.0f, true, "rain loop", 0.75f);
    day->name = "NOON";
    day->sunAngle = 45.0f;
    day->storm = 1;
    day->music = "theme";
    table.Add(std::move(day));
    table.Add(MakeEnvironment(kNight, 0xFF102030u, 10.0f, 900.0f, false, nullptr, 1.0f));
    table.current = table.At(1);

    const std::string text = file.Write("t.trn", [&](Stream& out) { table.WriteText(out); });
    EXPECT_NE(text.find(" (actTime 1)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  (light ffffeedd 45.000 0.500 0.900)\n"), std::string::npos) << text;

    ParconList* list = file.Load("t.trn");
    ASSERT_NE(list, nullptr);
    TimeEnvironmentTable back(nullptr);
    back.ReadText(ParconCursor(list));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.CurrentIndex(), 1);
    const TimeEnvironment& read = *back.At(0);
    EXPECT_EQ(read.name, "NOON");
    EXPECT_EQ(read.dayTime, kDay);
    EXPECT_EQ(read.lightColour.packed, 0xFFFFEEDDu);
    EXPECT_FLOAT_EQ(read.fogNear, -50.0f);
    EXPECT_TRUE(read.rain);
    EXPECT_EQ(read.storm, 1);
    EXPECT_EQ(read.rainSounds[0].name, "rain loop");
    EXPECT_FLOAT_EQ(read.rainSounds[0].volume, 0.75f);
    EXPECT_EQ(read.music, "theme");
    EXPECT_EQ(back.FindByName("NOON"), 0);
    EXPECT_EQ(back.FindByDayTime(kNight), 1);
    EXPECT_EQ(back.FindByDayTime(kDay | kNight), -1);

    // An actTime outside the list leaves nothing current; a blend writes none.
    file.Put("u.trn", "(times (time (type DAY)) (actTime 5))\n");
    TimeEnvironmentTable outside(nullptr);
    outside.ReadText(ParconCursor(file.Load("u.trn")));
    EXPECT_EQ(outside.Count(), 1);
    EXPECT_EQ(outside.current, nullptr);
}

TEST(DayClock, AdvancesThroughPhasesByShare) {
    const struct {
        int phase;
        float fraction, seconds;
        int share;
        int expectedPhase;
        float expectedFraction;
    } kCases[] = {
        {1, 0.0f, 720.0f, 40, 1, 0.5f},   // half of DAY's 1440 s
        {1, 0.9f, 720.0f, 40, 2, 0.0f},   // the surplus is dropped
        {3, 0.5f, 1.0f, 0, 0, 0.0f},      // a share of 0 ends the phase at once; NIGHT wraps
        {-1, 0.5f, 0.0f, 0, 0, 0.0f},     // a phase outside the four moves on to SUNRISE
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.phase << " +" << c.seconds);
        dayClock.phase = static_cast<int8_t>(c.phase);
        dayClock.phaseFraction = c.fraction;
        AdvanceDayClock(c.seconds, c.share);
        EXPECT_EQ(dayClock.phase, c.expectedPhase);
        EXPECT_NEAR(dayClock.phaseFraction, c.expectedFraction, 1e-5f);
    }
    EXPECT_EQ(DayPhaseToMask(2), kSunset);
    EXPECT_EQ(DayPhaseToMask(-1), 0);
    EXPECT_EQ(DayPhaseFromMask(kAnyTimeOfDay), -1);
    ResetDayClock();
}

// A 2 x 2 location whose DAY and NIGHT environments differ in every vertex colour and sound.
class DayNightLocation : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "test.trn"));
        Capture(kDay, 0xFF204060u, "wind", "DAY");
        Capture(kNight, 0xFF4080C0u, "crickets", "NIGHT");
        table().SetCurrent(0, true, false, false);
        location.terrainRoot.SetVisibility(2);
    }
    void TearDown() override { ResetDayClock(); }
    void Capture(int mask, uint32_t colour, const char* sound, const char* name) {
        location.dayTime = static_cast<uint8_t>(mask);
        for (TerrainVertex* vertex : location.vertexBlocks) vertex->colour = colour;
        location.weather.sounds[0].StoreName(sound);
        auto environment = std::make_unique<TimeEnvironment>();
        environment->CaptureFrom(location);
        environment->name = name;
        table().Add(std::move(environment));
    }
    TimeEnvironmentTable& table() { return *location.timeEnvironments; }
    // The frames of a running blend as the location's frame update drives them.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            if (table().UpdateBlend()) table().ApplyBlendToLocation();
    }

    Location location;
    ScopedValue<double> keepFrameTime{frameTime};
};

TEST_F(DayNightLocation, BlendsColoursOverDrivenFrameTimeAndEndsWithTargetSound) {
    ASSERT_EQ(location.vertexBlocks[0]->colour, 0xFF204060u);
    EXPECT_FALSE(table().GoToName("NIGHT", 3.0f));
    ASSERT_TRUE(table().IsBlending());
    frameTime = 0.1;  // after the start, which restarts the frame timer
    EXPECT_EQ(table().current, nullptr);

    Run(15);  // 1.5 of 3 seconds
    EXPECT_NEAR(table().blendProgress, 0.5f, 1e-4f);
    // Each rect takes its centre; one byte of rounding either way.
    for (const TerrainRect* rect : location.rects)
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int(rect->vertices[8]->colour >> shift & 0xFF), int(0xFF306090u >> shift & 0xFF), 1);
    EXPECT_STREQ(location.weather.sounds[0].name.get(), "wind");
    EXPECT_STREQ(location.weather.sounds[1].name.get(), "crickets");

    Run(16);
    EXPECT_FALSE(table().IsBlending());
    EXPECT_EQ(table().CurrentIndex(), 1);
    EXPECT_EQ(location.dayTime, kNight);
    EXPECT_EQ(location.vertexBlocks.back()->colour, 0xFF4080C0u);
    ASSERT_TRUE(location.weather.sounds[0].name);
    EXPECT_STREQ(location.weather.sounds[0].name.get(), "crickets");
}

TEST_F(DayNightLocation, SwitchesAtOnceWhenBlendCannotRun) {
    const struct {
        const char* what;
        float seconds;
        bool dropSnapshot;
    } kCases[] = {{"zero seconds", 0.0f, false}, {"negative seconds", -20.0f, false}, {"no snapshot", 3.0f, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        table().SetCurrent(0, true, false, false);
        std::vector<uint8_t> kept = table().At(0)->colourSnapshot;
        if (c.dropSnapshot) table().At(0)->colourSnapshot.clear();
        table().GoToIndex(1, c.seconds);
        EXPECT_FALSE(table().IsBlending());
        EXPECT_EQ(table().CurrentIndex(), 1);
        EXPECT_EQ(location.dayTime, kNight);
        table().At(0)->colourSnapshot = kept;
    }
}

TEST_F(DayNightLocation, DayTimeStepFollowsTheClock) {
    location.updateDayTime = 1;
    dayClock.phase = 1;
    dayClock.phaseFraction = 0.99f;
    location.dayTimes[1] = 0;
    location.dayTimes[0] = 1;  // ignored: the location's DAY share is 0, so the defaults apply
    location.UpdateDayTime(100.0f, 0.0f);
    EXPECT_EQ(dayClock.phase, 2);
    EXPECT_EQ(table().CurrentIndex(), 0);  // no SUNSET environment: DAY stays

    dayClock.phase = 3;
    location.UpdateDayTime(0.0f, 0.0f);
    EXPECT_EQ(table().CurrentIndex(), 1);

    // A location that does not let time run sets the clock to its own time.
    location.updateDayTime = 0;
    dayClock.phase = 0;
    location.UpdateDayTime(5000.0f, 0.0f);
    EXPECT_EQ(dayClock.phase, 3);
}

// In developer mode a designer's location (no game running) keeps the clock and its environment as
// loaded, however much time passes and whatever the clock says; once a game runs in it, the day goes on.
TEST_F(DayNightLocation, InDeveloperModeTheDayStandsStillUntilAGameRuns) {
    ScopedValue<uint8_t> developer(developerMode, 1);
    ScopedValue<Location*> current(gameSession.currentLocation, &location);
    location.updateDayTime = 1;
    location.dayTimes[1] = 0;
    const struct {
        bool gameRuns;
        int8_t phase;          // the clock's phase after a long step from DAY at 0.99
        int environment;       // the table's current index after the step
    } cases[] = {{false, 1, 0}, {true, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gameRuns ? "a game runs" : "a designer's location");
        ScopedValue<uint8_t> game(gameMode, c.gameRuns ? 1 : 0);
        table().SetCurrent(0, true, false, false);
        dayClock.phase = 1;
        dayClock.phaseFraction = 0.99f;
        location.UpdateDayTime(100.0f, 0.0f);
        EXPECT_EQ(dayClock.phase, c.phase);
        EXPECT_EQ(table().CurrentIndex(), c.environment);
        // The clock at night: entering (no time passing) switches to the night only in a game.
        dayClock.phase = 3;
        location.UpdateDayTime(0.0f, 0.0f);
        EXPECT_EQ(table().CurrentIndex(), c.gameRuns ? 1 : 0);
        EXPECT_EQ(location.dayTime, c.gameRuns ? kNight : kDay);
    }
}

// A light shaft made as the editor makes one stands in the location while the time of day changes
// under it: at night, through a blend back to the day, and when the light is set outright, it takes
// the location's light colour, where it stayed white.
TEST_F(DayNightLocation, ALightShaftFollowsTheLightOfTheTimeOfDay) {
    SetColourFromPacked(table().At(0)->lightColour, 0xFFFFFFFFu);
    SetColourFromPacked(table().At(1)->lightColour, 0xFF2040A0u);
    table().SetCurrent(0, true, false, false);
    LightShaft shaft;
    shaft.SetDefaults();
    shaft.SetLocation(&location);
    auto expectColour = [&shaft](uint32_t rgb, const char* when) {
        shaft.Animate();
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int(shaft.colour >> shift & 0xFF), int(rgb >> shift & 0xFF), 1) << when << ", bits " << shift;
    };
    expectColour(0xFFFFFF, "by day");

    location.updateDayTime = 1;
    dayClock.phase = 3;
    location.UpdateDayTime(0.0f, 0.0f);
    ASSERT_EQ(location.dayTime, kNight);
    expectColour(0x2040A0, "at night");

    EXPECT_FALSE(table().GoToName("DAY", 2.0f));
    ASSERT_TRUE(table().IsBlending());
    frameTime = 0.1;
    Run(10);  // half-way
    expectColour(0x90A0D0, "half-way to the day");
    Run(11);
    ASSERT_FALSE(table().IsBlending());
    expectColour(0xFFFFFF, "by day again");

    // The location's light set outright, as its file and the script's TerrainLightColor set it.
    location.SetLightColour(0.5f, 0.25f, 0.0f, 0.0f);
    expectColour(0x7F3F00, "under a light set outright");
}

}  // namespace
