// Environment zones: the lookups, the fog, sky and rain blend toward the hero's zone, and the hero's
// building level.

#include <gtest/gtest.h>

#include "app/view/background.h"
#include "app/shell/shell_state.h"
#include "foundation/math/fast_math.h"
#include "level/building.h"
#include "support/stub_game_object.h"
#include "world/location/location.h"
#include "world/sky/sky_dome.h"
#include "support/math_tables.h"

namespace {

class Walker : public StubObject<> {
public:
    Vec3& GetPosition(Vec3& out) override { return out = position; }
    Vec3 position = {0, 0, 0};
};

// A 2 x 2 grid (x, z from -50 to 50) in the day; the low-x, low-z quarter of cell 0 (around -40,
// -40) is painted with zone 1, whose preset 0 is enabled for the day.
struct ZoneFixture : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "zones.trn"));
        location.dayTime = 2;
        location.RectAt(0, 0)->SetQuarterZone(0, 1);
        EnviroPreset& preset = location.enviroPresets.presets[0];
        preset.enabled = 1;
        preset.passageFlags = 0x30;
        setting = &preset.settings[2];
        setting->flags = EnviroSetting::kDefined;
        location.hero = &hero;
        hero.position = {-40, 0, -40};
        fogLevel = 0;
    }
    void TearDown() override { fogLevel = 0; }

    Location location;
    Walker hero;
    EnviroSetting* setting = nullptr;
};

TEST_F(ZoneFixture, LookupsAnswerTheZoneOfTheQuarter) {
    struct Case {
        float x, z;
        bool zone;
        int32_t passage;
    };
    for (const Case& c : {Case{-40, -40, true, 0x30}, Case{-10, -40, false, -1}, Case{40, 40, false, -1},
                          Case{500, 0, false, -1}}) {
        EXPECT_EQ(location.EnvironmentAt(c.x, c.z) == setting, c.zone) << c.x << " " << c.z;
        EXPECT_EQ(location.EnviroPassageFlagsAt(c.x, c.z), c.passage) << c.x << " " << c.z;
    }
    location.enviroPresets.presets[0].passageFlags = 0;
    EXPECT_EQ(location.EnviroPassageFlagsAt(-40, -40), -1);
    location.enviroPresets.presets[0].enabled = 0;
    EXPECT_EQ(location.EnvironmentAt(-40, -40), nullptr) << "a preset not in use";
}

TEST_F(ZoneFixture, SettledFogZoneScalesShortFogTo650) {
    location.baseFogStart = 500;
    location.baseFogEnd = 3000;
    setting->flags |= EnviroSetting::kFogRange;
    setting->fogStart = 100;
    setting->fogEnd = 325;
    location.currentZone = setting;
    location.BlendEnvironment(0.1f);
    EXPECT_FLOAT_EQ(location.fogStart, 200);
    EXPECT_FLOAT_EQ(location.fogEnd, 650);

    location.baseFogStart = -500;  // the location's fog is off: the zone's start is kept negative
    location.BlendEnvironment(0.1f);
    EXPECT_FLOAT_EQ(location.fogStart, -200);
}

TEST_F(ZoneFixture, ZoneWithoutFogKeepsTheLocationFogAndBlendsOnlyItsColour) {
    struct Case {
        int32_t flags;
        uint32_t colour;
    };
    location.baseFogStart = 500;
    location.baseFogEnd = 3000;
    location.SetBackgroundColour(0xFF000000u);
    for (const Case& c : {Case{EnviroSetting::kDefined, 0xFF000000u},
                          Case{EnviroSetting::kDefined | EnviroSetting::kFogColour, 0xFF406080u}}) {
        setting->flags = c.flags;
        setting->fogColour = 0xFF406080u;
        location.currentZone = setting;
        location.BlendEnvironment(0.1f);
        EXPECT_FLOAT_EQ(location.fogStart, 500);
        EXPECT_FLOAT_EQ(location.fogEnd, 3000);
        EXPECT_EQ(location.fogColour, c.colour);
        EXPECT_EQ(background.clearColour, c.colour);
    }
}

TEST_F(ZoneFixture, ViewDistanceOptionScalesTheFogOutsideTheEditor) {
    location.baseFogStart = 400;
    location.baseFogEnd = 2000;
    fogLevel = 0.5f;
    location.BlendEnvironment(0.1f);
    EXPECT_FLOAT_EQ(location.fogStart, 600);
    EXPECT_FLOAT_EQ(location.fogEnd, 3000);
    location.editMode = 1;
    location.BlendEnvironment(0.1f);
    EXPECT_FLOAT_EQ(location.fogEnd, 2000);
}

TEST_F(ZoneFixture, EnteringAZoneBlendsFogSkyAndRainOver08Seconds) {
    location.baseFogStart = 1000;
    location.baseFogEnd = 3000;
    location.BlendEnvironment(0.1f);  // settled outside any zone
    hero.position = {40, 0, 40};
    EXPECT_FALSE(location.UpdateEnvironmentZone()) << "no zone, as before";
    location.fogColour = 0x11000000u;

    setting->flags |= EnviroSetting::kFogRange | EnviroSetting::kFogColour | EnviroSetting::kHideSky |
                      EnviroSetting::kRainControl | EnviroSetting::kRainOn;
    setting->fogStart = 200;
    setting->fogEnd = 1000;
    setting->fogColour = 0xFFC8C8C8u;
    hero.position = {-40, 0, -40};
    ASSERT_TRUE(location.UpdateEnvironmentZone());
    EXPECT_FALSE(location.UpdateEnvironmentZone());
    EXPECT_FLOAT_EQ(location.zoneStartFogEnd, 3000);

    location.BlendEnvironment(0.4f);
    EXPECT_FLOAT_EQ(location.fogStart, 600);
    EXPECT_FLOAT_EQ(location.fogEnd, 2000);
    EXPECT_EQ(location.fogColour, 0x11646464u) << "alpha from the start colour";
    EXPECT_FLOAT_EQ(location.skyDome->alpha, 0.5f);
    EXPECT_TRUE(location.weather.forced);
    EXPECT_FALSE(location.weather.suppressed);

    location.BlendEnvironment(0.5f);
    EXPECT_LT(location.zoneBlendTime, 0.0f) << "the blend ended";
    EXPECT_FLOAT_EQ(location.fogStart, 200);
    EXPECT_FLOAT_EQ(location.fogEnd, 1000);
    EXPECT_FLOAT_EQ(location.skyDome->alpha, 0.0f);

    hero.position = {40, 0, 40};  // back out: the sky returns and the rain is left alone
    ASSERT_TRUE(location.UpdateEnvironmentZone());
    location.BlendEnvironment(0.2f);
    EXPECT_FLOAT_EQ(location.skyDome->alpha, 0.25f);
    EXPECT_FALSE(location.weather.forced);
    EXPECT_FALSE(location.weather.suppressed);
}

TEST_F(ZoneFixture, HeroBuildingIsReleasedEachUpdate) {
    Building building;
    building.openLevel = 2;  // no levels: opening any number leaves it closed
    location.heroBuilding = &building;
    location.UpdateHeroBuilding();
    EXPECT_EQ(location.heroBuilding, nullptr);
    EXPECT_EQ(building.openLevel, 0);
}

}  // namespace
