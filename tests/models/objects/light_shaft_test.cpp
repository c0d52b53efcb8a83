// The light shaft: its defaults and text form, the crossed triangles along the location's shadow
// direction, the pulse and scroll while it is seen, its colour under the location's light, the
// six-vertex draw and picking.

#include <cmath>
#include <memory>
#include <string>

#include "app/shell/frame_loop.h"
#include "models/editor_object_fixture.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "models/objects/light_shaft.h"
#include "foundation/text/localisation.h"
#include "support/scoped_value.h"

namespace {

// The fixture keeps one shaft tied to the base fixture's location, so that each rebuild of its
// triangles follows that location's sun direction. The shaft is a member and is destroyed only
// after TearDown has run, so its use of the texture is given up there by hand, before the base
// fixture is torn down.
class LightShaftTest : public EditorObjectTest {
protected:
    void SetUp() override {
        EditorObjectTest::SetUp();
        shaft.SetLocation(&location);
        // Its view test writes only the byte; the frame's stamp comes from the manager's collection.
        shaft.SetVisibleInPass(false);
    }
    void TearDown() override {
        // The game clock is a global that the animation test moves, so it goes back to zero for
        // the tests that follow.
        gameTime = 0.0;
        shaft.SetTexture(nullptr);
        EditorObjectTest::TearDown();
    }

    LightShaft shaft;
};

TEST_F(LightShaftTest, DefaultsAndTheTextForm) {
    LightShaft plain;
    Read(" (obj SHAFT)\n", plain);
    EXPECT_FLOAT_EQ(plain.height, 1.0f);
    EXPECT_FLOAT_EQ(plain.radius, 50.0f);
    EXPECT_EQ(plain.colour, 0u);
    EXPECT_EQ(plain.texture, nullptr);
    EXPECT_EQ(plain.contentFlags, 8);
    EXPECT_EQ(plain.kindMask, 0x1000u);
    // The default rate is checked as a range from 0.01 to 0.1, so no test may count on one value;
    // those that need one set it.
    EXPECT_GE(plain.rate, 0.01f);
    EXPECT_LE(plain.rate, 0.1f);
    Vec3 s;
    EXPECT_FLOAT_EQ(plain.GetScale(s).x, 0.0f);

    const std::string entry =
        " (obj SHAFT\n"
        "  (id 2)\n"
        "  (pos 1.000 2.000 3.000 0.000)\n"
        "  (angs 0.000 0.000 0.000)\n"
        "  (name \"sun \\\"ray\\\"\")\n"
        "  (tex \"data\\fx\\dynamic\\smuga1\")\n"
        "  (height 800.000)\n"
        "  (rad 60.000)\n"
        "  (color ffffff)\n"
        "  (bcolor ffffff)\n"
        "  (maxalpha 40)\n"
        "  (minalpha 20)\n"
        "  (speed 0.300)\n"
        "  (alphasp 3.000)\n"
        " )\n";
    LightShaft placed;
    location.levelObjects->Register(&placed);
    placed.SetDefaults();
    placed.SetPosition({1, 2, 3});
    placed.SetName("sun \"ray\"", false);
    EXPECT_EQ(Written(placed), entry);
    LightShaft read;
    Read(entry, read);
    // The id is set by hand so that the comparison covers the whole entry, whatever reading does
    // with the id key.
    read.id = 2;
    EXPECT_EQ(Written(read), entry);
    EXPECT_EQ(read.texture, placed.texture);
    // One use belongs to placed and one to read: the same path gives the same texture object,
    // counted twice.
    EXPECT_EQ(read.texture->refCount, 2);
    EXPECT_FLOAT_EQ(read.vertices[1].y, 2.0f + 800.0f * -location.sunDirection.y) << "built after reading";

    // Colours are base 16 both ways, all 32 bits.
    Read(" (obj SHAFT (color FF00A0) (bcolor 80ff0000) (minalpha 300))\n", read);
    EXPECT_EQ(read.colour, 0xff00a0u);
    EXPECT_EQ(read.bcolor, 0x80ff0000u);
    // The value is kept in one byte, so 300 wraps to 300 - 256 = 44 and is not clamped to 255.
    EXPECT_EQ(read.minAlpha, 44);
    EXPECT_NE(Written(read).find("  (color ff00a0)\n  (bcolor 80ff0000)\n"), std::string::npos);
}

// The texture is a path: ".\" names a file beside the level file, "LOCAL_PATH\" one in the language
// folder.
TEST_F(LightShaftTest, TheTextureIsReadAsAPath) {
    ScopedValue<std::string> local(languageFolder, "data\\local\\");
    const struct {
        const char* written;
        const char* name;
    } cases[] = {{".\\beams\\ray", "data\\beams\\ray"},
                 {"LOCAL_PATH\\ray", "data\\local\\ray"},
                 {"data\\fx\\ray", "data\\fx\\ray"}};
    for (const auto& c : cases) {
        LightShaft read;
        Read(std::string(" (obj SHAFT (tex \"") + c.written + "\"))\n", read);
        ASSERT_NE(read.texture, nullptr) << c.written;
        EXPECT_EQ(read.texture->name, c.name);
    }
}

TEST_F(LightShaftTest, GeometryRisesAgainstTheShadowDirection) {
    // The angle, height and radius must be set before SetPosition, which builds the vertices from
    // them. Writing height or radius alone would leave the old triangles in place.
    location.SetSunAngle(45);
    shaft.height = 100;
    shaft.radius = 10;
    shaft.SetPosition({50, 0, -20});
    const Vec3 up = {-location.sunDirection.x, -location.sunDirection.y, -location.sunDirection.z};
    const Vec3 apex = {50 + 100 * up.x, 100 * up.y, -20 + 100 * up.z};
    // Both triangles share the apex, at indices 1 and 4. The first has its foot along x, from 50 -
    // 10 to 50 + 10; the second along z, from -20 + 10 to -20 - 10.
    const Vec3 expected[6] = {{40, 0, -20}, apex, {60, 0, -20}, {50, 0, -10}, apex, {50, 0, -30}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_VEC3_NEAR(shaft.vertices[i], expected[i].x, expected[i].y, expected[i].z, 1e-4f);
    }
    // The box is held as two corner points: the foot moved by the radius along x and z, and the
    // apex. They are not sorted into a minimum and a maximum.
    EXPECT_VEC3_NEAR(shaft.boxPointA, 60, 0, -10, 1e-4f);
    EXPECT_VEC3_NEAR(shaft.boxPointB, apex.x, apex.y, apex.z, 1e-4f);
    Vec3 min, max;
    Mat34 m;
    ASSERT_TRUE(shaft.GetBoundingBox(min, max, m));
    EXPECT_FLOAT_EQ(m.rot.m[0], 1.0f);

    LightShaft alone;  // no location: straight up, the box collapsed to the foot
    alone.height = 100;
    alone.SetPosition({1, 2, 3});
    EXPECT_VEC3_NEAR(alone.vertices[1], 1, 102, 3, 1e-6f);
    EXPECT_VEC3_NEAR(alone.boxPointB, 1, 2, 3, 1e-6f);
}

TEST_F(LightShaftTest, AnimatesOnlyWhileSeen) {
    shaft.SetDefaults();
    shaft.SetPosition({0, -100, 0});
    // A fixed rate makes the scroll computable: at step 4 the time is 1.48 and the scroll 0.05 *
    // 1.48 * 0.3 = 0.0222.
    shaft.rate = 0.05f;
    ASSERT_TRUE(shaft.CheckVisible()) << "the unsorted box points";
    shaft.Update();
    const float angle = location.sunAngle;
    EXPECT_EQ(shaft.lastShadowAngle, angle);

    // The apex pulses within 20..40; the ground stays at 20.
    int lowest = 255, highest = 0;
    // The 400 steps cover about 148 seconds of game time, enough to meet both ends of the pulse.
    // No sample has to land exactly on the peak, which is why 39 is accepted as the highest.
    for (int step = 0; step < 400; ++step) {
        gameTime = step * 0.37;
        shaft.Update();
        lowest = std::min<int>(lowest, shaft.alpha);
        highest = std::max<int>(highest, shaft.alpha);
        EXPECT_FLOAT_EQ(shaft.scroll, static_cast<float>(0.05f * static_cast<float>(gameTime) * 0.3f));
    }
    EXPECT_EQ(lowest, 20);
    EXPECT_GE(highest, 39);
    EXPECT_LE(highest, 40);

    // A new sun angle and a new light wait while the shaft is out of view.
    const uint8_t alpha = shaft.alpha;
    const float scroll = shaft.scroll;
    const Vec3 apex = shaft.vertices[1];
    location.SetSunAngle(60);
    location.lightColour = {0.5f, 1.0f, 0.25f, 1.0f, 0};
    ++location.lightColourStamp;
    shaft.SetPosition({100000, -100, 0});
    const Vec3 farApex = shaft.vertices[1];
    // SetPosition rebuilt the box far away, and writing the field leaves that box as it is. The
    // view test goes by the box, so the shaft still counts as out of view.
    shaft.position = {0, -100, 0};  // moved back without a rebuild
    EXPECT_FALSE(shaft.CheckVisible());
    // The clock moves on, so alpha and scroll would change here if Update animated an unseen
    // shaft.
    gameTime += 5;
    shaft.Update();
    EXPECT_EQ(shaft.alpha, alpha);
    EXPECT_EQ(shaft.scroll, scroll);
    EXPECT_EQ(shaft.colour, 0xffffffu);
    EXPECT_FALSE(farApex.x == apex.x);

    // Seen again: rebuilt along the new direction and coloured by the light.
    shaft.visibleInPass[0] = 1;
    // The visibility byte is written by hand because the box is still the far one and CheckVisible
    // would clear it again.
    shaft.Update();
    EXPECT_EQ(shaft.lastShadowAngle, 60.0f);
    EXPECT_NEAR(shaft.vertices[1].y, -100 - 800 * location.sunDirection.y, 1e-3f);
    const uint32_t a = static_cast<uint32_t>(shaft.alpha);
    // Each channel of bcolor is scaled by the light and cut to a whole number: 255 * 0.5 gives 7f,
    // 255 * 1 gives ff and 255 * 0.25 gives 3f.
    EXPECT_EQ(shaft.colour, 0x007fff3fu) << "bcolor has alpha 0";
    shaft.bcolor = 0xff204080;
    // With full alpha in bcolor the pulse alpha comes through whole, and the channels become 20 *
    // 0.5 = 10, 40 * 1 = 40 and 80 * 0.25 = 20, all in hex.
    EXPECT_EQ(shaft.ComputeColour(), (a << 24) | 0x104020u);
}

TEST_F(LightShaftTest, DrawsSixVerticesFaintAtTheGround) {
    shaft.SetDefaults();
    shaft.SetPosition({0, 0, 0});
    shaft.alpha = 33;
    shaft.scroll = 0.25f;
    shaft.colour = 0xff112233;
    shaft.Render(8, 0, 0, 0);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_NE(Draws()[0].find("type=4 fvf=0x152 vertices=6"), std::string::npos) << Draws()[0];
    const std::vector<SharedVertex> v = Last();
    ASSERT_EQ(v.size(), 6u);
    // The scroll is taken off the second coordinate: 1 - 0.25 on the ground and 0 - 0.25 at the
    // apex.
    const float u[3] = {0, 0.5f, 1}, w[3] = {0.75f, -0.25f, 0.75f};
    for (int i = 0; i < 6; ++i) {
        // The apex takes the current alpha, 33 or 0x21, and the ground takes minAlpha, 20 or 0x14.
        // The alpha held in colour is replaced in both.
        EXPECT_EQ(v[i].colour, (i % 3 == 1 ? 0x21112233u : 0x14112233u)) << i;
        EXPECT_FLOAT_EQ(v[i].u, u[i % 3]) << i;
        EXPECT_FLOAT_EQ(v[i].v, w[i % 3]) << i;
        EXPECT_FLOAT_EQ(v[i].x, shaft.vertices[i].x) << i;
    }
    EXPECT_FLOAT_EQ(d.worldMatrix.rot.m[0], 1.0f);

    shaft.Render(8, static_cast<int>(0xff00ff00u), 0, 0);
    EXPECT_EQ(Last()[1].colour, 0x2100ff00u) << "the override keeps the shaft's alpha";
}

TEST_F(LightShaftTest, PickingTakesTheNearerTriangle) {
    shaft.height = 100;
    shaft.radius = 50;
    location.SetSunAngle(90);  // light straight down: the shaft stands upright
    shaft.SetPosition({0, 0, 0});
    Vec3 hit;
    // Along x at height 10 through both triangles: the one across z (at x = 0) is met first from +x.
    float distance = 1e9f;
    ASSERT_EQ(shaft.RayPick(hit, {100, 10, 1}, {-100, 10, 1}, &distance, false, 0), 1);
    EXPECT_NEAR(hit.x, 0.0f, 1e-3f);
    // The distance is the square of the length from the segment's start, here 100 units.
    EXPECT_NEAR(distance, 100.0f * 100.0f, 1.0f);
    // The value passed in is also a limit. A squared limit of 4 reaches 2 units, so the hit 100
    // units away is refused.
    float nearer = 4.0f;
    EXPECT_EQ(shaft.RayPick(hit, {100, 10, 1}, {-100, 10, 1}, &nearer, false, 0), 0);
    EXPECT_EQ(shaft.RayPick(hit, {1, 10, 100}, {1, 10, -100}, nullptr, false, 0), 1);
    EXPECT_NEAR(hit.z, 0.0f, 1e-3f);
    EXPECT_EQ(shaft.RayPick(hit, {1, 200, 100}, {1, 200, -100}, nullptr, false, 0), 0) << "above the apex";
    shaft.visibleInPass[0] = 0;
    // This segment was hit above with the flag false; with it true, a shaft not seen in the pass
    // cannot be picked.
    EXPECT_EQ(shaft.RayPick(hit, {1, 10, 100}, {1, 10, -100}, nullptr, true, 0), 0);
}

TEST_F(LightShaftTest, CopyTakesEveryFieldAndAUseOfTheTexture) {
    shaft.SetDefaults();
    shaft.SetPosition({5, 0, 5});
    shaft.alpha = 30;
    std::unique_ptr<GameObject> clone(shaft.Clone());
    auto& copy = dynamic_cast<LightShaft&>(*clone);
    EXPECT_EQ(copy.texture, shaft.texture);
    // The shaft and its clone each hold one use, and destroying the clone must give back only its
    // own.
    EXPECT_EQ(shaft.texture->refCount, 2);
    EXPECT_EQ(copy.alpha, 30);
    EXPECT_EQ(copy.rate, shaft.rate);
    EXPECT_EQ(copy.colour, 0xffffffu);
    EXPECT_VEC3_NEAR(copy.vertices[1], shaft.vertices[1].x, shaft.vertices[1].y, shaft.vertices[1].z, 0);
    clone.reset();
    EXPECT_EQ(shaft.texture->refCount, 1);
}

}  // namespace
