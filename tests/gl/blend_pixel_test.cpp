// HUD rectangles of half and quarter alpha over an opaque background with "sa 1-sa" blending, drawn
// the way the scripts' HUDBegin, SetBlending and DrawRectangle draw them, read back from the GL back buffer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/shell/display_mode.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "gl_test_util.h"
#include "platform/render/render_types.h"

namespace {

using GlBlendTest = GlDrawTest;

// What "sa 1-sa" makes of one channel: source * a + destination * (1 - a), a = alpha / 255.
int Blended(int source, int destination, int alpha) {
    const double a = alpha / 255.0;
    return static_cast<int>(std::lround(source * a + destination * (1.0 - a)));
}

void ExpectChannelsNear(uint32_t argb, int r, int g, int b, const char* where) {
    EXPECT_NEAR(static_cast<int>((argb >> 16) & 0xFF), r, 2) << where;
    EXPECT_NEAR(static_cast<int>((argb >> 8) & 0xFF), g, 2) << where;
    EXPECT_NEAR(static_cast<int>(argb & 0xFF), b, 2) << where;
}

TEST_F(GlBlendTest, TranslucentRectanglesBlendOverTheBackground) {
    constexpr uint32_t kBackground = 0xFF2040C0u;
    constexpr uint32_t kRectangle = 0x80F08010u;
    constexpr uint32_t kQuarter = 0x40F08010u;
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);

    Begin2D();  // HUDBegin()
    ASSERT_EQ(ApplyBlendString("sa 1-sa"), 1);
    // DrawRectangle({x = 16, y = 16, z = 0}, 24, 16, colour): identity world, then the quad. The 2D
    // origin is the bottom-left corner, so it covers columns 16..39 and rows 32..47 from the top.
    device->SetWorldMatrix(identityMatrix);
    DrawQuad(Vec3{16, 16, 0}, 24, 16, kRectangle, nullptr);
    // A quarter-alpha one at columns 44..55, rows 12..23: at half alpha swapped factors would look
    // nearly the same.
    DrawQuad(Vec3{44, 40, 0}, 12, 12, kQuarter, nullptr);
    End2D();

    const std::vector<uint32_t> pixels = Colours(*device);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kWidth + x]; };

    const int r = Blended(0xF0, 0x20, 0x80), g = Blended(0x80, 0x40, 0x80), b = Blended(0x10, 0xC0, 0x80);
    ExpectChannelsNear(at(28, 40), r, g, b, "centre");
    ExpectChannelsNear(at(16, 32), r, g, b, "top-left pixel");
    ExpectChannelsNear(at(39, 47), r, g, b, "bottom-right pixel");
    ExpectChannelsNear(at(50, 18), Blended(0xF0, 0x20, 0x40), Blended(0x80, 0x40, 0x40), Blended(0x10, 0xC0, 0x40),
                       "quarter alpha");

    ExpectChannelsNear(at(28, 24), 0x20, 0x40, 0xC0, "above (where a flipped y would draw)");
    ExpectChannelsNear(at(28, 50), 0x20, 0x40, 0xC0, "below");
    ExpectChannelsNear(at(12, 40), 0x20, 0x40, 0xC0, "left");
    ExpectChannelsNear(at(44, 40), 0x20, 0x40, 0xC0, "right");
    ExpectChannelsNear(at(2, 2), 0x20, 0x40, 0xC0, "corner");
}

}  // namespace
