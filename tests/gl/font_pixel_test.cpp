// Glyph quads on the GL backend, which keeps Direct3D's pixel and texel centres: unscaled and point
// filtered (as the GUI draws unscaled text) each texel of the cell is one pixel of the screen; scaled
// and filtered linearly the glyph covers its cell times the scale, with its ink where the cell has it.

#include <gtest/gtest.h>

#include <cmath>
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
    // corner, scaled by s, filtered linearly or by the nearest texel and blended by its alpha; the
    // back buffer, top row first.
    std::vector<uint32_t> DrawB(float x, float y, float s, bool linear) {
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kFontBackground, 1.0f, 0);
        Begin2D();
        ApplyBlendString("sa 1-sa");
        device->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
        device->SetWorldMatrix(Mat34{{{s, 0, 0, 0, s, 0, 0, 0, 1}}, {0, 0, 0}});
        font.DrawText(Vec3{x / s, y / s, 0}, 0, 0xFFFFFFFF, "b");
        End2D();
        return Colours(*device);
    }
    // The pixel whose centre is at (x, y), y upwards from the bottom edge.
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<size_t>(kHeight - y) * kWidth + static_cast<size_t>(x)];
    }

    DataFolder data;
    Font font;
};

// Scaled, the quad spans the cell's five columns and four rows times the scale from the pen (put on
// a whole position of the font's own pixels): nothing is drawn beside it, and the ink column (the
// cell's third) shows red in the middle of its place.
TEST_F(GlFontTest, ScaledGlyphCoversItsCellTimesTheScale) {
    for (float scale : {2.5f, 7.5f, 11.0f}) {
        SCOPED_TRACE(scale);
        const std::vector<uint32_t> pixels = DrawB(2 * scale, 4, scale, true);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        const uint32_t background = kFontBackground & 0xFFFFFFu;
        const int middle = static_cast<int>(4 + 2 * scale);
        const int inkX = static_cast<int>(std::floor(4.5f * scale + 0.5f));
        EXPECT_GE(Red(At(pixels, inkX, middle)), 150) << "the glyph's ink is not where its cell has it";
        EXPECT_EQ(At(pixels, static_cast<int>(2 * scale) - 1, middle) & 0xFFFFFFu, background) << "drawn left of the pen";
        const int right = static_cast<int>(std::ceil(7 * scale));
        // The last column inside filters in some of the next cell's green; the first outside is clear.
        if (right <= kWidth) {
            EXPECT_GT(Green(At(pixels, right - 1, middle)), 0) << "the cell's last column is missing";
        }
        if (right < kWidth) {
            EXPECT_EQ(At(pixels, right, middle) & 0xFFFFFFu, background) << "drawn right of the cell";
        }
        const int top = static_cast<int>(std::floor(4 + 4 * scale)) + 1;
        EXPECT_EQ(At(pixels, inkX, top) & 0xFFFFFFu, background) << "drawn above the cell";
        EXPECT_NE(At(pixels, inkX, top - 1) & 0xFFFFFFu, background) << "the cell's top row is missing";
        EXPECT_EQ(At(pixels, inkX, 3) & 0xFFFFFFu, background) << "drawn below the pen";
    }
}

TEST_F(GlFontTest, UnscaledGlyphKeepsOneTexelPerPixel) {
    // Pixel centres lie on whole coordinates, y upwards from the bottom edge: the cell's column i
    // shows at x = 4 + i, its k-th row from the bottom at y = 4 + k. The ink is column 2, rows 1-4.
    const std::vector<uint32_t> pixels = DrawB(4, 4, 1, false);
    for (int y = 5; y <= 8; ++y) {
        EXPECT_GE(Red(At(pixels, 6, y)), 250) << y;
        EXPECT_LE(Red(At(pixels, 5, y)), 5) << y;  // the clear columns beside it stay clear
        EXPECT_LE(Red(At(pixels, 7, y)), 5) << y;
        EXPECT_EQ(Green(At(pixels, 4, y)), 0) << y;  // nothing of the cells beside it
        EXPECT_EQ(Green(At(pixels, 8, y)), 0) << y;
    }
    EXPECT_LE(Red(At(pixels, 6, 9)), 5);  // nothing above the band
    EXPECT_LE(Red(At(pixels, 6, 4)), 5);  // nor below
    EXPECT_EQ(Green(At(pixels, 6, 9)), 0);
    EXPECT_EQ(Green(At(pixels, 6, 4)), 0);
}

}  // namespace
