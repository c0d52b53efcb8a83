// The location's sun, colours, fog range and sun-shadow test.

#include <gtest/gtest.h>

#include <cmath>

#include "app/view/background.h"
#include "app/draw/light_manager.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "models/objects/level_object.h"
#include "support/stub_game_object.h"
#include "world/location/location.h"
#include "support/math_tables.h"

namespace {

// The direction has a horizontal part of cos(angle), split evenly over x and z, and a downward
// part of sin(angle). At 45 degrees that is 0.70711 down and 0.70711 / sqrt(2) = 0.5 on each
// ground axis. The rows for -45 and 180 expect the vectors of 45 and 0, so the sun never shines
// upward in these cases.
TEST(LocationLighting, SunDirectionFollowsTheAngleAndStaysFiniteWhenFlat) {
    struct Case {
        float degrees;
        Vec3 expected;
    };
    const float h = std::sqrt(0.5f);  // a flat sun travels along (1, 0, 1) normalised
    for (const Case& c : {Case{45, {0.5f, -0.70711f, 0.5f}}, Case{90, {0, -1, 0}}, Case{0, {h, -0.001f, h}},
                          Case{180, {h, -0.001f, h}}, Case{-45, {0.5f, -0.70711f, 0.5f}}}) {
        Location location;
        location.SetSunAngle(c.degrees);
        // The vector is compared within 2e-3 rather than exactly, while the angle must come back
        // just as it was given, negative ones included.
        const Vec3& s = location.sunDirection;
        EXPECT_FLOAT_EQ(location.sunAngle, c.degrees);
        EXPECT_NEAR(s.x, c.expected.x, 2e-3f) << c.degrees;
        EXPECT_NEAR(s.y, c.expected.y, 2e-3f) << c.degrees;
        EXPECT_NEAR(s.z, c.expected.z, 2e-3f) << c.degrees;
    }
}

// The far distance is held to a magnitude of 12000 with its sign kept, and a near distance of
// larger magnitude than the far one is pulled in to it: (5000, 300) gives 300 for both, and
// (-5000, -300) gives -300 for both.
TEST(LocationLighting, FogRangeIsBoundedAndKeepsSigns) {
    struct Case {
        float nearIn, farIn, start, end;
    };
    for (const Case& c : {Case{-100, 20000, -100, 12000}, Case{5000, 300, 300, 300}, Case{-5000, -300, -300, -300},
                          Case{100, -20000, 100, -12000}, Case{0, 0, 0, 0}}) {
        Location location;
        location.SetFogRange(c.nearIn, c.farIn);
        EXPECT_FLOAT_EQ(location.baseFogStart, c.start) << c.nearIn << " " << c.farIn;
        EXPECT_FLOAT_EQ(location.baseFogEnd, c.end) << c.nearIn << " " << c.farIn;
    }
}

// FogAt interpolates from start to end: 100 + 0.5 * (1100 - 100) = 600. In the third row a
// negative start gives the end distance, 1100, instead of the midpoint 500. A far end of -20000 is
// returned as it stands by FogAt, but ViewDistance turns it into 12000.
TEST(LocationLighting, ViewDistanceAndFogAtUseTheFogInEffect) {
    struct Case {
        float start, end, fraction, at, view;
    };
    for (const Case& c : {Case{100, 1100, 0.5f, 600, 1100}, Case{0, 1000, 0.25f, 250, 1000},
                          Case{-100, 1100, 0.5f, 1100, 1100}, Case{100, -20000, 1.0f, -20000, 12000}}) {
        Location location;
        // The fields in effect are written directly, because SetFogRange shows its result in
        // baseFogStart and baseFogEnd, a separate pair.
        location.fogStart = c.start;
        location.fogEnd = c.end;
        EXPECT_FLOAT_EQ(location.FogAt(c.fraction), c.at);
        EXPECT_FLOAT_EQ(location.ViewDistance(), c.view);
    }
}

TEST(LocationLighting, CurrentLocationPassesFogAndBackgroundOn) {
    Location location;
    // This differs from the 20 handed to SetFogRange, so the far clip of 4000 expected later shows
    // that the view distance comes from the fog in effect and not from the new base range.
    location.fogEnd = 4000;
    // The background is a global, so it gets known values that neither setter would produce here;
    // a call that wrongly passes its change on is then visible.
    background.view.farClip = 1;
    background.clearColour = 0;
    location.SetFogRange(10, 20);
    location.SetBackgroundColour(0xFF102030u);
    EXPECT_FLOAT_EQ(background.view.farClip, 1) << "not current";
    EXPECT_EQ(background.clearColour, 0u);

    // Being current is not enough for the fog range: it reaches the background only once loading
    // is back at 0 as well.
    gameSession.currentLocation = &location;
    location.loading = 1;
    location.SetFogRange(10, 20);
    EXPECT_FLOAT_EQ(background.view.farClip, 1) << "while loading";
    location.loading = 0;
    location.SetFogRange(10, 20);
    EXPECT_FLOAT_EQ(background.view.farClip, 4000);
    location.SetBackgroundColour(0x80402010u);
    EXPECT_EQ(background.clearColour, 0x80402010u);
    // The packed colour is alpha, red, green, blue from the top byte down, so 0x80402010 has red
    // 0x40 and alpha 0x80.
    EXPECT_NEAR(location.backgroundColour.r, 0x40 / 255.0f, 1e-6f);
    EXPECT_NEAR(location.backgroundColour.a, 0x80 / 255.0f, 1e-6f);
    // 1.5 is clamped to 0xFF, 0.5 * 255 = 127.5 is cut to 0x7F and -1 becomes 0. Alpha is set to
    // 0xFF, since this call has none to give.
    location.SetBackgroundColourRGB(1.5f, 0.5f, -1);
    EXPECT_EQ(background.clearColour, 0xFFFF7F00u) << "channels clamped and truncated";
    // The global points at a local of this test and must be cleared before that local is
    // destroyed, or later tests would follow a dead pointer.
    gameSession.currentLocation = nullptr;
}

// With ambientFromLight 0 a positive factor scales the light: 0.5 * 0.5 * 255 = 63.75, cut to
// 0x3F, and a factor of 0 leaves the ambient colour alone. With ambientFromLight 1 a factor of 0
// uses ambientFactor instead, 0.55 * 255 = 140.25 or 0x8C, and -1 is what leaves it alone.
TEST(LocationLighting, LightColourSetsAmbientByFactor) {
    struct Case {
        uint8_t fromLight;
        float factor;
        uint32_t ambient;
    };
    // Read from a fresh location, so the test holds whatever the default ambient colour is.
    const uint32_t unchanged = Location().ambientColour.packed;
    // Light (1, 0.5, 0.2); ambientFactor 0.55 by default.
    for (const Case& c : {Case{0, 0.5f, 0xFF7F3F19u}, Case{0, 0, unchanged}, Case{1, 0, 0xFF8C461Cu},
                          Case{1, -1, unchanged}, Case{0, 2, 0xFFFFFF66u}}) {
        Location location;
        location.ambientFromLight = c.fromLight;
        location.SetLightColour(1, 0.5f, 0.2f, c.factor);
        // The factor must not touch the light colour itself: 0.2 * 255 = 51 = 0x33 in every row.
        EXPECT_EQ(location.lightColour.packed, 0xFFFF7F33u);
        EXPECT_EQ(location.ambientColour.packed, c.ambient) << int(c.fromLight) << " " << c.factor;
    }
}

TEST(LocationLighting, LightsBindToTheManagerWhileEntered) {
    Location location;
    location.SetLightColourAndUpdate(0.5f, 0.25f, 1, 0);  // no manager: only stored
    EXPECT_EQ(location.sunLight.type, 3);
    EXPECT_FLOAT_EQ(location.sunLight.diffuse.g, 0.25f);

    location.InitLights();
    ASSERT_EQ(location.lightManager, &lightManager);
    // The manager is asked by the address of the location's own sunLight, so the binding is tied
    // to this location and has to end with ReleaseLights.
    ASSERT_NE(lightManager.Find(&location.sunLight), nullptr);
    location.SetAmbientColourAndUpdate(0, 0, 1);
    EXPECT_EQ(lightManager.ambient, 0xFF0000FFu);
    location.SetSunAngleAndUpdate(90);
    // A change of the sun also raises this flag, besides refreshing the bound light's direction.
    EXPECT_EQ(location.lightChanged, 1);
    EXPECT_NEAR(location.sunLight.direction.y, -1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(location.sunLight.attenuation0, 1.0f);

    location.ReleaseLights();
    EXPECT_EQ(location.lightManager, nullptr);
    EXPECT_EQ(lightManager.Find(&location.sunLight), nullptr);
}

// Answers a hit for every ray and counts the rays it was asked.
class Caster : public StubObject<LevelObject> {
public:
    // Leaves the hit point and the distance unwritten, so the shadow test can go by the return
    // value alone. It also checks that the caller asks for hidden geometry too.
    int RayPick(Vec3&, const Vec3&, const Vec3&, float*, bool visibleOnly, int) override {
        ++asked;
        EXPECT_FALSE(visibleOnly);
        return 1;
    }
    int asked = 0;
};

TEST(LocationLighting, ShadowTestAsksTheTerrainThenCastersOverTheGroundPoint) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "shadow.trn"));
    location.SetSunAngle(90);  // straight down: the ground point lies under the point
    EXPECT_FALSE(location.ShadowTest({10, 5, 10})) << "flat ground, nothing above";
    EXPECT_TRUE(location.ShadowTest({10, -5, 10})) << "below the ground";

    // The point tested is (10, 10) on the ground. The first footprint spans 0 to 20 on both axes
    // and contains it; the second spans 30 to 40 and does not.
    Caster over, aside;
    over.footprintMin[0] = over.footprintMin[1] = 0;
    over.footprintMax[0] = over.footprintMax[1] = 20;
    aside.footprintMin[0] = aside.footprintMin[1] = 30;
    aside.footprintMax[0] = aside.footprintMax[1] = 40;
    // The caster that misses goes in alone first, because either caster would answer a hit if it
    // were asked.
    location.shadowCasters.Append(&aside);
    EXPECT_FALSE(location.ShadowTest({10, 5, 10}));
    EXPECT_EQ(aside.asked, 0) << "a footprint that misses the ground point is not ray-tested";
    location.shadowCasters.Append(&over);
    EXPECT_TRUE(location.ShadowTest({10, 5, 10}));
    EXPECT_EQ(over.asked, 1);
    // The casters are declared after the location and so destroyed before it; the list is emptied
    // to leave no pointers to them.
    location.shadowCasters.count = 0;
}

TEST(LocationLighting, ComputeLightingColoursTheSelectedVertices) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "lit.trn"));
    location.SetSunAngle(90);  // flat ground faces the sun: every vertex takes the light colour
    location.SetLightColour(1, 0.5f, 0, -1);
    // Lit vertices get alpha 0xFF, so a colour of 0 marks the ones that lighting has not reached.
    for (TerrainVertex* vertex : location.vertexBlocks) vertex->colour = 0;

    location.lightRegionOnly = 1;  // nothing changed yet: nothing is lit
    location.ComputeLighting(true);
    EXPECT_EQ(location.VertexAt(2, 2)->colour, 0u);
    // The argument is stored even when the region is empty and no vertex is coloured.
    EXPECT_EQ(location.lightingShadows, 1);

    location.changedRegion = {0, 0, 0, 0};  // cell (0, 0): vertices 0 .. 1 (from -1) each way
    location.ComputeLighting(false);
    // A 2 x 2 grid has vertices 0 to 4 each way, two steps to a cell. Vertex (1, 1) is inside the
    // changed region's reach, while (2, 2) is one step past it and must stay 0.
    EXPECT_EQ(location.VertexAt(1, 1)->colour, 0xFFFF7F00u);
    EXPECT_EQ(location.VertexAt(2, 2)->colour, 0u);

    // Without the region limit the whole grid is lit, up to its far corner (4, 4).
    location.lightRegionOnly = 0;
    location.ComputeLighting(false);
    EXPECT_EQ(location.VertexAt(4, 4)->colour, 0xFFFF7F00u);
}

}  // namespace
