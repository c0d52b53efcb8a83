// The light manager's slots, selections and software lighting, against the Null backend's lights.

#include "app/draw/light_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/math/fast_math.h"
#include "models/nodes/lerp_by_angle.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"

namespace {

// Checks the light manager on two levels at once: its own lists, and the slots that are on in the
// Null device, read back through EnabledSlots. A test creates lights, registers them with
// AddLight, and then picks some for a point. EnableLightsNear switches on device slots and fills
// the list that GetLightDirectionAt averages, while the Select calls fill the selection that the
// software vertex lighting reads. Registration therefore comes first, then the choice, then the
// lighting query. The test of LerpByAngle at the end uses none of this.
class LightManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        ASSERT_NE(nd.device->driver, nullptr);
        lm.Reset();
    }
    void TearDown() override {
        // The lights in owned are destroyed before lm, because they are declared after it.
        // Clearing here drops the entries while those lights still exist.
        lm.Clear();
    }

    // A white point light at (x, 0, 0) of the given range, full strength everywhere in reach.
    Light* Point(float x, float range = 1000.0f, uint32_t colour = 0xFFFFFFFF) {
        auto light = std::make_unique<Light>();
        // With factors 1, 0, 0 the attenuation stays 1 right up to the range, so only position,
        // range, colour and flags tell these lights apart.
        InitPointLight(light.get(), Vec3{x, 0, 0}, colour, range, 1.0f, 0.0f, 0.0f, 1.0f);
        owned.push_back(std::move(light));
        return owned.back().get();
    }
    std::vector<int> EnabledSlots() const {
        std::vector<int> out;
        for (const auto& [index, slot] : nd.device->Lights())
            if (slot.enabled) out.push_back(index);
        return out;
    }

    NullDevice nd;
    LightManager lm;
    // Held by pointer, so growth of the vector moves the pointers but not the lights, and the
    // addresses given to lm stay valid.
    std::vector<std::unique_ptr<Light>> owned;
    // Must stay below nd, since its initialiser reads nd.device.
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, nd.device.get()};
};

TEST_F(LightManagerTest, SlotsAreTheLowestFreeIndices) {
    Light *a = Point(1), *b = Point(2), *c = Point(3), *e = Point(4);
    EXPECT_EQ(lm.AddLight(a, 0)->deviceIndex, 0);
    EXPECT_EQ(lm.AddLight(b, 0)->deviceIndex, 1);
    EXPECT_EQ(lm.AddLight(c, kLightDynamic)->deviceIndex, 2);
    EXPECT_EQ(lm.AddLight(b, 0), nullptr);  // registered already: nothing changes
    EXPECT_EQ(lm.lights.count, 3);
    lm.RemoveLight(b);
    lm.RemoveLight(b);  // absent: nothing
    // Slots 1 and 3 are both free here, and the new light takes the gap at 1.
    EXPECT_EQ(lm.AddLight(e, 0)->deviceIndex, 1);
    ASSERT_EQ(lm.lights.count, 3);
    EXPECT_EQ(lm.lights.data[1]->light, e);  // kept in index order
    EXPECT_EQ(lm.dynamicLights.count, 1);
    // The reused slot holds the new light's data: x is 4, no longer the 2 of the light removed.
    EXPECT_EQ(nd.device->Lights().at(1).light.position.x, 4.0f);
    lm.RemoveLight(a);
    EXPECT_EQ(lm.AddLight(b, 0)->deviceIndex, 0);
    lm.RemoveLight(c);
    EXPECT_EQ(lm.dynamicLights.count, 0);
}

TEST_F(LightManagerTest, AttenuationCurve) {
    struct Case {
        float a0, a1, a2, range, distance, expected;
    };
    // The results follow a0 + a1 * t + a2 * t * t with t = 1 - distance / range, clamped to 0..1.
    // At distance 50 of 100, t is 0.5, so a1 = 1 alone gives 0.5.
    const Case cases[] = {
        {0.2f, 0.3f, 0.1f, 100, 0, 0.6f},    // a0 + a1 + a2
        {0.5f, 0.5f, 0.5f, 100, 0, 1.0f},    // clamped
        {0.2f, 0.3f, 0.1f, 100, 100, 0.2f},  // a0 at the range
        {0.2f, 0.3f, 0.1f, 100, 100.5f, 0},  // beyond it
        {0, 1, 0, 100, 50, 0.5f},
        {-1, 0, 0, 100, 0, 0},
        {1, 1, 1, 0, 0, 0},  // no range: 0, not 0 / 0
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LightAttenuation(c.a0, c.a1, c.a2, c.range, c.distance), c.expected, 1e-6)
            << c.a0 << " " << c.range << " " << c.distance;

    // Registration recovers the unscaled factors from the light's.
    Light l;
    InitPointLight(&l, Vec3{0, 0, 0}, 0xFF204080, 460, 0.25f, 0.5f, 2.0f, 0.5f);
    // The light stores its linear factor scaled by 2.3 / range, here 0.5 * 2.3 / 460 = 0.0025. The
    // entry has to undo that scaling to get 0.5 back.
    EXPECT_NEAR(l.attenuation1, 0.5f * 2.3f / 460, 1e-9);
    EXPECT_FLOAT_EQ(l.diffuse.r, 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(l.ambient.b, 0.5f * 0x80 / 255.0f);
    const LightEntry* e = lm.AddLight(&l, 0);
    EXPECT_FLOAT_EQ(e->a1, 0.5f);
    EXPECT_FLOAT_EQ(e->a2, 2.0f);
    EXPECT_EQ(e->colour, 0xFF204080u);
    EXPECT_FLOAT_EQ(e->Attenuation(460), 0.25f);
}

TEST_F(LightManagerTest, EnablesTheNearestWithinTheLimit) {
    // Ten lights in reach, registered far to near.
    std::vector<Light*> ls;
    // Slots follow registration, so x = 100 gets slot 0 and x = 10 gets slot 9. Nearness and slot
    // order run opposite ways, and picking the first eight slots would fail.
    for (int i = 10; i >= 1; --i) {
        ls.push_back(Point(static_cast<float>(i * 10)));
        lm.AddLight(ls.back(), 0);
    }
    EXPECT_EQ(lm.EnableLightsNear(Vec3{0, 0, 0}, 0, 0, 8), 8);
    EXPECT_EQ(EnabledSlots(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));  // all but x = 100 and 90
    EXPECT_EQ(lm.enabled[0]->light, ls[9]);  // nearest first

    // All ten lights still reach x = 1000, the farthest being 990 away with range 1000. The limit
    // of 3 alone leaves x = 100, 90 and 80, in slots 0 to 2.
    EXPECT_EQ(lm.EnableLightsNear(Vec3{1000, 0, 0}, 0, 0, 3), 3);  // the earlier ones are switched off
    EXPECT_EQ(EnabledSlots(), (std::vector<int>{0, 1, 2}));

    lm.SetLimit(2);
    // The smaller of the manager's limit and the caller's applies: 2 against 8.
    EXPECT_EQ(lm.EnableLightsNear(Vec3{0, 0, 0}, 0, 0, 8), 2);
    lm.ClearEnabled();
    EXPECT_TRUE(EnabledSlots().empty());
}

TEST_F(LightManagerTest, DistancesLessThanOneApartStillOrderExactly) {
    // Both distances truncate to 10, so whole-number keys would tie. The farther light is
    // registered first, so a tie settled by list order would pick the wrong one.
    Light *far = Point(10.7f), *near = Point(10.2f);
    lm.AddLight(far, 0);
    lm.AddLight(near, 0);
    ASSERT_EQ(lm.EnableLightsNear(Vec3{0, 0, 0}, 0, 0, 1), 1);
    EXPECT_EQ(lm.enabled[0]->light, near);
}

TEST_F(LightManagerTest, FlagsColourAndReachDecideWhatIsEnabled) {
    Light* black = Point(1, 1000, 0xFF000000);
    Light* staticOnly = Point(2);
    Light* ignored = Point(3);
    Light* dynamic = Point(4);
    Light* farButFirst = Point(500, 600);
    Light* outOfReach = Point(200, 100);  // 200 - 100 - margin 50 > 0
    Light* excluded = Point(5);
    lm.AddLight(black, 0);
    lm.AddLight(staticOnly, kLightStaticOnly);
    lm.AddLight(ignored, kLightIgnored);
    lm.AddLight(dynamic, kLightDynamic);
    lm.AddLight(farButFirst, kLightNearest);
    lm.AddLight(outOfReach, 0);
    lm.AddLight(excluded, 64);
    // The arguments after the point are the reach margin 50, the mask 64 of flags to leave out,
    // and the most lights to enable. Five of the seven lights drop out, each for a different
    // reason.
    EXPECT_EQ(lm.EnableLightsNear(Vec3{0, 0, 0}, 50, 64, 8), 2);
    EXPECT_EQ(lm.enabled[0]->light, farButFirst);  // at distance 0
    EXPECT_EQ(lm.enabled[1]->light, dynamic);

    lm.SetSoftwareLighting(false);  // dynamic lights off: they are skipped
    EXPECT_EQ(lm.EnableLightsNear(Vec3{0, 0, 0}, 50, 64, 8), 1);
}

TEST_F(LightManagerTest, SelectionsTakeTheirKindsAndCutToTheNearest) {
    Light* statics[4] = {Point(40), Point(10), Point(30), Point(20)};
    for (Light* l : statics) lm.AddLight(l, 0);
    Light* dynamic = Point(5);
    lm.AddLight(dynamic, kLightDynamic);
    // The closest light of all, yet it turns up in neither the static nor the dynamic selection,
    // as the counts 5 and 1 below show.
    lm.AddLight(Point(1), kLightNearest);
    Light* sun = owned.emplace_back(std::make_unique<Light>()).get();
    InitDirectionalLight(sun, Vec3{0, -1, 0}, 0xFFFFFFFF, 1, 1);
    lm.AddLight(sun, kLightStaticOnly);

    EXPECT_EQ(lm.SelectStaticLights(Vec3{0, 0, 0}, 0, 8), 5);  // in list order when not cut
    EXPECT_EQ(lm.selection.data[4]->light, sun);
    EXPECT_EQ(lm.SelectStaticLights(Vec3{0, 0, 0}, 0, 2), 2);  // the sun counts as distance 0
    EXPECT_EQ(lm.selection.data[0]->light, sun);
    EXPECT_EQ(lm.selection.data[1]->light, statics[1]);

    EXPECT_EQ(lm.SelectDynamicLights(Vec3{0, 0, 0}, 0, 8), 1);
    EXPECT_EQ(lm.selection.data[0]->light, dynamic);

    lm.SelectStaticLights(Vec3{0, 0, 0}, 0, 8);
    lm.SetSoftwareLighting(false);
    EXPECT_EQ(lm.selection.count, 0);  // switching empties the selection
    lm.SelectStaticLights(Vec3{0, 0, 0}, 0, 8);
    // A return of 0 does not mean an empty selection here: with software lighting off, the call
    // leaves the earlier static selection in place.
    EXPECT_EQ(lm.SelectDynamicLights(Vec3{0, 0, 0}, 0, 8), 0);
    EXPECT_EQ(lm.selection.count, 5);  // left as it was

    // Removal also takes the light out of the current selection, so no entry for it lingers there.
    lm.RemoveLight(statics[0]);
    EXPECT_EQ(lm.selection.count, 4);
}

TEST_F(LightManagerTest, SoftwareLightingMovesChannelsTowardTheLight) {
    Light full, half;
    InitPointLight(&full, Vec3{0, 0, 0}, 0x80FF4000, 100, 1, 0, 0, 1);
    InitPointLight(&half, Vec3{0, 100, 0}, 0xFFFFFFFF, 100, 0, 0, 1, 1);  // a2 t^2 with t = 1/2 at 50
    lm.AddLight(&full, 0);
    ASSERT_EQ(lm.SelectStaticLights(Vec3{0, 0, 0}, 0, 8), 1);
    EXPECT_EQ(lm.LightVertices(Vec3{10, 0, 0}, 0x00000000), 0x80FF4000u);
    // Each channel keeps the larger of vertex and light at full strength: alpha FF over 80, red FF
    // over 00, green FF over 40, blue 10 over 00.
    EXPECT_EQ(lm.LightVertices(Vec3{10, 0, 0}, 0xFF00FF10), 0xFFFFFF10u);  // never darkened
    EXPECT_EQ(lm.LightVertices(Vec3{101, 0, 0}, 0x00000000), 0u);           // out of range
    lm.RemoveLight(&full);
    lm.AddLight(&half, 0);
    ASSERT_EQ(lm.SelectStaticLights(Vec3{0, 50, 0}, 0, 8), 1);
    // The light is 50 away with range 100, so t * t = 0.25 and 255 * 0.25 = 63.75, which becomes
    // 63, or 0x3F.
    EXPECT_EQ(lm.LightVertices(Vec3{0, 50, 0}, 0x00000000), 0x3F3F3F3Fu);  // 255 / 4, truncated

    // Terrain: full toward a face looking at the light, nothing for one looking away.
    lm.RemoveLight(&half);
    lm.AddLight(&full, 0);
    lm.SelectStaticLights(Vec3{0, 0, 0}, 0, 8);
    // The light lies straight above the point, so the normal (0, 1, 0) faces it fully, and the
    // reversed normal below gets nothing.
    EXPECT_EQ(lm.LightTerrainVertices(Vec3{0, -10, 0}, Vec3{0, 1, 0}, 0), 0x80FF4000u);
    EXPECT_EQ(lm.LightTerrainVertices(Vec3{0, -10, 0}, Vec3{0, -1, 0}, 0), 0u);
}

TEST_F(LightManagerTest, LightDirectionIsTheWeightedMeanOfTheEnabled) {
    Vec3 dir;
    // Nothing is enabled yet, so there is no direction to give and the call reports false.
    EXPECT_FALSE(lm.GetLightDirectionAt(Vec3{0, 0, 0}, &dir, 0));
    Light side;
    InitPointLight(&side, Vec3{-100, 0, 0}, 0xFFFFFFFF, 1000, 1, 0, 0, 1);
    lm.AddLight(&side, 0);
    ASSERT_EQ(lm.EnableLightsNear(Vec3{0, 0, 0}, 0, 0, 8), 1);
    ASSERT_TRUE(lm.GetLightDirectionAt(Vec3{0, 0, 0}, &dir, 0));
    // Level with the point, the light counts as 50 above it.
    const float n = std::sqrt(100.0f * 100.0f + 50.0f * 50.0f);
    // The direction runs from the raised light to the point: (100, -50, 0) divided by about 111.8,
    // or roughly (0.894, -0.447, 0).
    EXPECT_NEAR(dir.x, 100 / n, 1e-3);
    EXPECT_NEAR(dir.y, -50 / n, 1e-3);
    EXPECT_NEAR(dir.z, 0, 1e-6);

    Light sun;
    InitDirectionalLight(&sun, Vec3{0, -2, 0}, 0xFFFFFFFF, 1, 1);
    lm.AddLight(&sun, 0);
    ASSERT_EQ(lm.EnableLightsNear(Vec3{0, 0, 0}, 0, 0, 8), 2);
    ASSERT_TRUE(lm.GetLightDirectionAt(Vec3{0, 0, 0}, &dir, 0));
    // The sun was given a vector of length 2, yet the mean still comes out at unit length.
    EXPECT_NEAR(std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z), 1.0f, 1e-3);
    EXPECT_GT(dir.x, 0.0f);           // between the two
    EXPECT_LT(dir.y, -50 / n);
}

TEST_F(LightManagerTest, LimitsResetAndDefaults) {
    EXPECT_EQ(lm.currentLimit, 8);
    EXPECT_EQ(nd.device->GetRenderState(D3DRENDERSTATE_COLORVERTEX), 1u);
    EXPECT_EQ(nd.device->GetRenderState(D3DRENDERSTATE_SPECULARMATERIALSOURCE), D3DMCS_COLOR2);
    EXPECT_EQ(nd.device->GetMaterial().specular.a, 1.0f);
    lm.SetLimit(20);
    EXPECT_EQ(lm.currentLimit, 8);
    lm.SetLimit(-1);  // never above what the enabled list holds
    EXPECT_EQ(lm.currentLimit, 8);
    // The first number is the limit with software lighting on, the second with it off, so the
    // switch below moves the limit from 6 to 3.
    lm.SetMaxLights(6, 3);
    EXPECT_EQ(lm.currentLimit, 6);
    lm.SetSoftwareLighting(false);
    EXPECT_EQ(lm.currentLimit, 3);
    lm.SetAmbient(0xFF101010);
    EXPECT_EQ(nd.device->GetRenderState(D3DRENDERSTATE_AMBIENT), 0xFF101010u);
    // Changes the device behind the manager's back. The 0 survives the next call because the
    // manager compares with the colour it last set, not with the device's state.
    nd.device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
    lm.SetAmbientIfChanged(0xFF101010);
    EXPECT_EQ(nd.device->GetRenderState(D3DRENDERSTATE_AMBIENT), 0u);  // unchanged: not sent

    Light l = *Point(1);
    lm.AddLight(&l, 0);
    lm.EnableLightsNear(Vec3{0, 0, 0}, 0, 0, 8);
    // Reset has to switch off the device slot as well as empty the list, or the light would go on
    // shining with no entry to control it.
    lm.Reset();
    EXPECT_EQ(lm.lights.count, 0);
    EXPECT_TRUE(EnabledSlots().empty());
}

TEST(LerpByAngleTest, MapsTheAngleBetweenUnitVectors) {
    const Vec3 up{0, 1, 0}, down{0, -1, 0}, side{1, 0, 0};
    EXPECT_EQ(LerpByAngle(up, up, 2, 4, 0.1f, 0.9f), 2.0f);
    EXPECT_EQ(LerpByAngle(up, down, 2, 4, 0.1f, 0.9f), 4.0f);
    // e is 0 for equal vectors and 1 for opposite ones. Between the band's ends the result is
    // linear: (0.5 - 0.2) / (0.7 - 0.2) = 0.6.
    EXPECT_FLOAT_EQ(LerpByAngle(up, side, 0, 1, 0.2f, 0.7f), 0.6f);  // e = 0.5
    // With both ends at 0.5 the band has no width, and e = 0.5 already gives the second value.
    EXPECT_EQ(LerpByAngle(up, side, 0, 1, 0.5f, 0.5f), 1.0f);        // an empty band divides nothing
}

}  // namespace
