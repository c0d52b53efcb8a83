// Scaled text on the GL backend with linear filtering: a glyph shows its own ink and nothing of the
// cells and rows around it in the page image.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/font_test_util.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "gl_test_util.h"
#include "platform/render/render_types.h"
#include "support/pixels.h"

namespace {

// One band of four rows. Glyph a (columns 1-4) and glyph c (10-14) are solid green; glyph b
// (5-9) has one red column in the middle and is clear around it. The row above the band and the
// closing row below it are green too, so a glyph quad sampling outside its own cell turns green.
const std::vector<std::string> kPage = {
    "MGGGGGGGGGGGGGGG",
    "SGGGS..#.SGGGGSG",
    "SGGGG..#..GGGGGG",
    "SGGGG..#..GGGGGG",
    "SGGGG..#..GGGGGG",
    "MGGGGGGGGGGGGGGG",
    "MGGGGGGGGGGGGGGG",
    "MGGGGGGGGGGGGGGG",
};

uint32_t PageColour(char c) {
    switch (c) {
        case 'S': return 0xFFFFFF00u;  // separator
        case 'G': return 0xFF00FF00u;
        case '#': return 0xFFFF0000u;
        default: return 0x00000000u;  // marker and clear paper
    }
}

constexpr uint32_t kFontBackground = 0xFF000080u;

class GlFontTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        WriteFontImage(data, "data/page.tga", kPage, PageColour);
        font.Load("data\\page.tga", "abc");
        ASSERT_EQ(font.cells[uint8_t{'b'}].x, 5);
        ASSERT_EQ(font.cells[uint8_t{'b'}].width, 5);
    }
    void TearDown() override {
        font.Free();
        GlDrawTest::TearDown();
    }

    // Draws "b" with its cell's bottom-left corner at (x, y) pixels from the screen's bottom-left
    // corner, scaled by s, filtered linearly and blended by its alpha; the back buffer, top row first.
    std::vector<uint32_t> DrawB(float x, float y, float s) {
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kFontBackground, 1.0f, 0);
        Begin2D();
        ApplyBlendString("sa 1-sa");
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        device->SetWorldMatrix(Mat34{{{s, 0, 0, 0, s, 0, 0, 0, 1}}, {0, 0, 0}});
        font.DrawText(Vec3{x / s, y / s, 0}, 0, 0xFFFFFFFF, "b");
        End2D();
        return Colours(*device);
    }

    DataFolder data;
    Font font;
};

TEST_F(GlFontTest, ScaledGlyphShowsNothingOfItsNeighbours) {
    for (float scale : {1.0f, 2.5f, 7.5f, 11.0f}) {
        const std::vector<uint32_t> pixels = DrawB(4, 4, scale);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        int maxGreen = 0, maxRed = 0;
        for (uint32_t p : pixels) {
            maxGreen = std::max(maxGreen, Green(p));
            maxRed = std::max(maxRed, Red(p));
        }
        EXPECT_EQ(maxGreen, 0) << "a neighbouring cell or row bled in at scale " << scale;
        // Magnified, the one-texel ink column peaks between pixel centres; the nearest lies within
        // 0.2 texels at these scales and keeps 0.8 of the colour and 0.8 of the alpha.
        EXPECT_GE(maxRed, 150) << "the glyph's own ink is missing at scale " << scale;
    }
}

TEST_F(GlFontTest, UnscaledGlyphKeepsOneTexelPerPixel) {
    // Pixel centres lie on whole coordinates, y upwards from the bottom edge: the cell's column i
    // shows at x = 4 + i, its k-th row from the bottom at y = 4 + k. The ink is column 2, rows 1-4.
    const std::vector<uint32_t> pixels = DrawB(4, 4, 1);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(kHeight - y) * kWidth + x]; };
    for (int y = 5; y <= 8; ++y) {
        EXPECT_GE(Red(at(6, y)), 250) << y;
        EXPECT_LE(Red(at(5, y)), 5) << y;  // the clear columns beside it stay clear
        EXPECT_LE(Red(at(7, y)), 5) << y;
    }
    EXPECT_LE(Red(at(6, 9)), 5);  // nothing above the band
    EXPECT_LE(Red(at(6, 4)), 5);  // nor below
}

}  // namespace
