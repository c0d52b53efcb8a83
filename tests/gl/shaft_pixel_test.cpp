// A light shaft drawn on headless GL as the blended group draws it: over a dark background the
// upright triangle facing the camera lightens the screen, strongly near its apex and faintly at the
// ground, and leaves every pixel beside it untouched.

#include <gtest/gtest.h>

#include "app/draw/render_state_string.h"
#include "gl_test_util.h"
#include "models/objects/light_shaft.h"
#include "world/location/location.h"

namespace {

class GlShaftTest : public GlDrawTest {};

TEST_F(GlShaftTest, BlendsBrightAtTheApexAndFaintAtTheGround) {
    identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    Location location;
    location.SetSunAngle(90);  // the sun overhead: the shaft stands upright
    LightShaft shaft;
    shaft.SetLocation(&location);
    shaft.height = 80;
    shaft.radius = 30;
    shaft.colour = 0xFFFFFF;
    shaft.alpha = 200;
    shaft.SetPosition({0, -40, 0});

    RenderDevice& d = *device;
    constexpr uint32_t kBackground = 0xFF000040u;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    ApplyPerspective(d, Vec3{0, 0, 100}, Vec3{0, 0, -1}, 60, 1, 1, 1000, 0, 0, kWidth, kHeight, kWidth, kHeight);
    ASSERT_EQ(ApplyBlendString("sa 1-sa"), 1);
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    ASSERT_TRUE(shaft.CheckVisible());
    shaft.Render(8, 0, 0, 0);

    const std::vector<uint32_t> pixels = Colours(d);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    auto red = [](uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); };
    auto blue = [](uint32_t c) { return static_cast<int>(c & 0xFF); };
    // On the centre line the apex's share of the alpha grows with the height: 20 + (200 - 20) x share.
    const uint32_t high = WorldPixel(pixels, {0, 30, 0});
    const uint32_t low = WorldPixel(pixels, {0, -30, 0});
    EXPECT_NEAR(red(high), 20 + 180 * 70 / 80, 16) << std::hex << high;
    EXPECT_NEAR(red(low), 20 + 180 * 10 / 80, 16) << std::hex << low;
    EXPECT_GT(blue(high), 0x40) << "the background shows through, lightened";
    EXPECT_LT(blue(high), 0xFF);
    EXPECT_EQ(WorldPixel(pixels, {45, 0, 0}), kBackground) << "beside the shaft";
    EXPECT_EQ(WorldPixel(pixels, {0, 50, 0}), kBackground) << "above the apex";
}

}  // namespace
