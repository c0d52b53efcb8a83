/*
 * Draws pictures on a recording render device and checks the vertices, colours and filter states
 * that come out. Pictures are read from text into the fixture's list and fitted to an 800 x 600
 * screen, which also fetches their texture; the trace is emptied after that where loading must not
 * count. Draws() then gives the recorded draw calls and Last() the vertices of the latest one.
 * Device y grows upwards from the bottom of the 600 pixel screen, while positions in the
 * definitions count downwards from the top.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/gui_image_fixture.h"
#include "platform/render/render_types.h"
#include "support/render_device_probe.h"

namespace {

// A picture at (100, 200) of 64 x 32 pixels, moved by (3, 4), orange, alpha 200, on the whole
// 64 x 32 texture; the device is 600 pixels high.
constexpr const char* kPicture =
    "(img (name p) (pos 100 200) (size 64 32) (move 3 4) (color 1 0.5 0) (alpha 200)\n"
    "     (def (screenSize 800 600) (coords 0 0 64 32) (fileName data\\gui\\btn)))";

class GuiImageDrawTest : public GuiImageTest {
protected:
    // The picture belongs to the fixture's list, so the pointer is good only until the list is
    // cleared. The trace is emptied last, to drop whatever the fitting sent to the device.
    GUIImage* Picture() {
        GUIImage* image = Read(kPicture);
        image->SetScreenSize(800, 600, nullptr);
        nd.backend->trace.clear();
        return image;
    }
};

// One drawing call with the quad it must give: the lower left corner in device pixels, the size,
// and the colour with the final alpha in its top byte.
struct DrawCase {
    const char* what;
    std::function<void(GUIImage&)> draw;
    float left, bottom, width, height;
    uint32_t colour;
    bool textured;
};

TEST_F(GuiImageDrawTest, EachOperationDrawsOneQuadAtItsCorner) {
    // Draw gives x 100 + 3 + 10 = 113 and y 600 - 200 + 4 - 5 = 399. DrawCentered ignores position
    // and move: 300 - 32 = 268 and 600 - 100 - 16 = 484. DrawAt gives whole pixels: 600 - 70.6 =
    // 529.4 becomes 529.
    const DrawCase cases[] = {
        // Alpha 200 x 0.5; the offset's y grows downwards, "move" y upwards.
        {"Draw", [](GUIImage& i) { i.Draw(10, 5, 0.5f); }, 113, 399, 64, 32, 0x64FF7F00u, true},
        {"DrawCentered", [](GUIImage& i) { i.DrawCentered(300, 100, 1.0f); }, 268, 484, 64, 32, 0xC8FF7F00u, true},
        {"DrawAt", [](GUIImage& i) { i.DrawAt(50.4f, 70.6f, 20, 10, 1.0f, false, 0); }, 50, 529, 20, 10,
         0xC8FF7F00u, true},
        {"DrawAt with colour", [](GUIImage& i) { i.DrawAt(50, 70, 20, 10, 1.0f, false, 0x11223344u); }, 50, 530, 20,
         10, 0x11223344u, true},
        {"DrawWithTexture", [](GUIImage& i) { i.DrawWithTexture(nullptr, 0x80FFFFFFu, nullptr); }, 103, 404, 64, 32,
         0x80FFFFFFu, false},
    };
    // The u and v of the four corners in vertex order: top left, bottom left, bottom right, top
    // right. v is 0 at the top edge.
    const std::vector<float> pairs = {0, 0, 0, 1, 1, 1, 1, 0};
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        GUIImage* image = Picture();
        c.draw(*image);
        const std::vector<std::string> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].find("draw type=6 "), 0u) << draws[0];  // one fan
        // A draw without a texture is recorded with "texture0=0", so finding that text must be the
        // opposite of textured.
        EXPECT_EQ(draws[0].find("texture0=0") == std::string::npos, c.textured) << draws[0];
        const std::vector<SharedVertex> v = Last();
        ASSERT_EQ(v.size(), 4u);
        const float xs[4] = {c.left, c.left, c.left + c.width, c.left + c.width};
        const float ys[4] = {c.bottom + c.height, c.bottom, c.bottom, c.bottom + c.height};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(v[k].x, xs[k]) << k;
            EXPECT_FLOAT_EQ(v[k].y, ys[k]) << k;
            EXPECT_EQ(v[k].colour, c.colour) << k;
            EXPECT_FLOAT_EQ(v[k].u, pairs[2 * k]) << k;
            EXPECT_FLOAT_EQ(v[k].v, pairs[2 * k + 1]) << k;
        }
        list.Clear();
    }
}

TEST_F(GuiImageDrawTest, NothingIsDrawnInvisibleOrWithoutTexture) {
    GUIImage* image = Picture();
    image->SetAlpha(0, 0);
    image->Draw(0, 0, 1);
    image->DrawCentered(0, 0, 1);
    image->DrawAt(0, 0, 5, 5, 1, true, 0);
    EXPECT_TRUE(Draws().empty());
    image->DrawWithTexture(nullptr, 0xFFFFFFFFu, nullptr);  // no alpha test
    EXPECT_EQ(Draws().size(), 1u);

    GUIImage untextured;
    untextured.SetAlpha(255, 0);
    untextured.Draw(0, 0, 1);
    untextured.DrawSweep(1, 0xFFFFFFFFu);
    // The trace was not cleared, so the one draw counted is still that of DrawWithTexture; full
    // alpha alone does not make a picture without a texture draw.
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(GuiImageDrawTest, TurningPicturesAndSweeps) {
    GUIImage* image = Picture();
    // A speed other than 0 is enough to select the rotated path, whose quad is 63 wide instead of
    // 64.
    image->rotateSpeed = 90;  // turning, though still at angle 0: the rotated rectangle
    image->Draw(0, 0, 1);
    std::vector<SharedVertex> v = Last();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[1].x, 103);
    EXPECT_FLOAT_EQ(v[2].x, 103 + 63);

    image->rotateSpeed = 0;
    nd.backend->trace.clear();
    image->DrawSweep(6.2831853f, 0xFF00FF00u);  // a whole turn fills the rectangle
    ASSERT_EQ(Draws().size(), 1u);
    v = Last();
    ASSERT_GE(v.size(), 3u);
    // The sweep ignores "move": with it, the corners would reach x 167 and y 436, outside these
    // limits.
    for (const SharedVertex& p : v) {
        EXPECT_GE(p.x, 100);
        EXPECT_LE(p.x, 164);
        EXPECT_GE(p.y, 400);
        EXPECT_LE(p.y, 432);
        EXPECT_EQ(p.colour, 0xFF00FF00u);
    }
}

// "p" is shown at its design size and needs no filtering, while "q" is scaled down from 1024 x 768
// and does. Drawing them in turn shows when the states are sent.
TEST_F(GuiImageDrawTest, FilterStatesAreSentOnlyWhenTheyChange) {
    Read(std::string(kPicture) +
         "\n(img (name q) (alpha 255) (size 8 8) (def (screenSize 1024 768) (fileName data\\gui\\btn)))");
    GUIImage* sharp = list.Find("p");
    GUIImage* smooth = list.Find("q");
    sharp->SetScreenSize(800, 600, nullptr);
    smooth->SetScreenSize(800, 600, nullptr);
    ASSERT_FALSE(sharp->filter);
    ASSERT_TRUE(smooth->filter);
    auto stage = [&](uint32_t type) { return RenderDeviceProbe::TextureStageState(d, 0, type); };
    // Writes 99 straight to the device without touching guiFilterState. A state that still reads
    // 99 afterwards was not sent again.
    auto mark = [&] {
        for (uint32_t type : {D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER}) d.SetTextureStageState(0, type, 99);
    };

    mark();
    smooth->Draw(0, 0, 1);
    EXPECT_EQ(guiFilterState, 1);
    EXPECT_EQ(stage(D3DTSS_MINFILTER), D3DTFN_LINEAR);
    EXPECT_EQ(stage(D3DTSS_MAGFILTER), D3DTFG_LINEAR);
    EXPECT_EQ(stage(D3DTSS_MIPFILTER), D3DTFP_LINEAR);  // the device filters mip levels linearly

    mark();
    smooth->Draw(0, 0, 1);
    smooth->DrawSweep(1, 0xFFFFFFFFu);
    sharp->DrawCentered(0, 0, 1);  // leaves the filtering alone
    EXPECT_EQ(stage(D3DTSS_MINFILTER), 99u);

    sharp->Draw(0, 0, 1);
    EXPECT_EQ(guiFilterState, 0);
    EXPECT_EQ(stage(D3DTSS_MINFILTER), D3DTFN_POINT);
    EXPECT_EQ(stage(D3DTSS_MAGFILTER), D3DTFG_POINT);
    EXPECT_EQ(stage(D3DTSS_MIPFILTER), D3DTFP_POINT);

    // A software driver keeps point filtering; the byte still follows the picture.
    mark();
    const int32_t level = d.driver->level;
    // The level is lowered for a single draw and put back before the checks, so nothing later runs
    // on the changed driver.
    d.driver->level = 0;
    smooth->Draw(0, 0, 1);
    d.driver->level = level;
    EXPECT_EQ(guiFilterState, 1);
    EXPECT_EQ(stage(D3DTSS_MINFILTER), 99u);
}

}  // namespace
