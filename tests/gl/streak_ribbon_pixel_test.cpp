// A blade streak and a path spell's route ribbon drawn on headless GL, blended over a black screen
// as the location draws them: the streak fades toward its oldest samples and from tip to base; the
// ribbon is a bright band along the route.

#include <gtest/gtest.h>

#include <vector>

#include "app/draw/render_state_string.h"
#include "app/shell/frame_loop.h"
#include "foundation/draw/basic_draw.h"
#include "gl_test_util.h"
#include "magic/spells/spell.h"
#include "magic/missiles/streak_effect.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"

namespace {

class GlStreakRibbonTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
        RenderDevice& d = *device;
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        // A 60 degree view from (0, 0, 100) toward the origin: about 1.8 units a pixel there.
        ApplyPerspective(d, Vec3{0, 0, 100}, Vec3{0, 0, -1}, 60, 1, 1, 1000, 0, 0, kWidth, kHeight, kWidth, kHeight);
        ASSERT_EQ(ApplyBlendString("sa 1-sa"), 1);
        d.SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    void TearDown() override {
        frameTime = 0.0;
        GlDrawTest::TearDown();
    }
    // The green channel of the pixel over the world point (x, y, 0).
    int GreenAt(const std::vector<uint32_t>& pixels, float x, float y) const {
        const int px = static_cast<int>(kWidth / 2 + x / 1.8f);
        const int py = static_cast<int>(kHeight / 2 - y / 1.8f);
        return static_cast<int>((pixels[static_cast<size_t>(py) * kWidth + px] >> 8) & 0xFF);
    }
};

TEST_F(GlStreakRibbonTest, ABladeStreakFadesTowardItsOldestSamplesAndItsBase) {
    // A blade from (x, -20) to (x, 20) swept from x = -40 to 40; each sample ages 5 ms before the next.
    StreakEffect streak;
    streak.Start();
    frameTime = 0.005;
    for (int x = -40; x <= 40; x += 2) {
        streak.SetPosition({static_cast<float>(x), -20, 0});
        streak.SetEndPosition({static_cast<float>(x), 20, 0});
        streak.Update();
    }
    ASSERT_TRUE(streak.IsFading());
    streak.Render(8, 0);
    const std::vector<uint32_t> pixels = Colours(*device);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));

    const int newTip = GreenAt(pixels, 34, 17), newBase = GreenAt(pixels, 34, -17);
    const int oldTip = GreenAt(pixels, -34, 17);
    EXPECT_GE(newTip, 55) << "tip of the newest samples: near alpha 76";
    EXPECT_LE(newTip, 80);
    EXPECT_LT(newBase, newTip / 2) << "the base edge is fainter";
    EXPECT_GT(newBase, 0);
    EXPECT_LT(oldTip, newTip / 2) << "older samples have faded";
    EXPECT_EQ(GreenAt(pixels, 0, 28), 0) << "above the blade";
    EXPECT_EQ(GreenAt(pixels, -50, 0), 0) << "before the swing";
}

TEST_F(GlStreakRibbonTest, APathSpellsRouteShowsAsABandAlongIt) {
    // A route from (-40, 0, 0) over (0, 0, 0) to (40, 0, 0): the ribbon's upright quads face the
    // camera, a band 12 high at height 8.
    Spell spell;
    frameTime = 0.05;
    spell.DrawIndicator({{-40, 0, 0}, {0, 0, 0}, {40, 0, 0}}, {-40, 0, 0}, {40, 0, 0}, 0, nullptr);
    const std::vector<uint32_t> pixels = Colours(*device);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    for (float x : {-30.0f, -10.0f, 10.0f, 30.0f}) {
        EXPECT_GE(GreenAt(pixels, x, 8), 200) << x;
        EXPECT_EQ(GreenAt(pixels, x, 24), 0) << x;
        EXPECT_EQ(GreenAt(pixels, x, -10), 0) << x;
    }
    EXPECT_EQ(GreenAt(pixels, -52, 8), 0) << "before the start";
    EXPECT_EQ(GreenAt(pixels, 52, 8), 0) << "past the end";
}

}  // namespace
