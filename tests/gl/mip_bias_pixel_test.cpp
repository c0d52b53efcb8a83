// The mipmap level bias of a texture stage: a texture whose levels differ in colour, drawn at half
// size, shows the level the bias selects.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/images/image_desc.h"
#include "gl_test_util.h"
#include "platform/render/render_types.h"
#include "foundation/draw/basic_draw.h"

namespace {

using MipBiasPixelTest = GlDeviceTest;

// Uploads a texture with one flat colour per mip level, draws it on a small screen square under
// three biases and reads back one pixel each time. Point filtering between levels keeps the
// colours unmixed, so they can be compared exactly.
TEST_F(MipBiasPixelTest, LevelBiasPicksTheLevel) {
    RenderDevice& d = *device;
    // 16 x 16 with every level down to 1 x 1: red, green, blue, then white.
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, 16, 16, 5, true);
    ASSERT_NE(block, nullptr);
    const uint32_t colours[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (int level = 0, size = 16; level < 5; ++level, size /= 2)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                std::memcpy(image.levels[level].data + y * image.levels[level].pitch + x * 4, &colours[level], 4);
    const int texture = d.CreateTexture(0, image, -1, 0);
    std::free(block);
    ASSERT_NE(texture, 0);

    d.SetTexture(0, texture);
    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    d.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    const int vb = d.CreateVertexBuffer(0x144, 64, sizeof(ScreenVertex));
    // The whole texture on 8 x 8 pixels: level 1 unbiased.
    auto draw = [&](float bias) {
        // The state takes a 32-bit integer, so the float's bits are passed unchanged: 1.0f goes in
        // as 0x3F800000.
        d.SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, std::bit_cast<uint32_t>(bias));
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        const ScreenVertex v[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                   {8, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                   {8, 8, 0.5f, 1, 0xFFFFFFFFu, 1, 1},
                                   {0, 8, 0.5f, 1, 0xFFFFFFFFu, 0, 1}};
        int start = 0;
        void* room = d.LockVertexBuffer(vb, &start, 4);
        // Black is none of the expected colours, so a failed lock or draw fails the comparison.
        if (!room) return 0u;
        std::memcpy(room, v, sizeof v);
        d.UnlockVertexBuffer(vb);
        if (!d.DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, start, 4)) return 0u;
        // Pixel (4, 4) lies well inside the 8 x 8 square; the mask drops alpha.
        return Colours(d)[4 * kWidth + 4] & 0xFFFFFFu;
    };
    // 16 texels over 8 pixels is 2 texels per pixel, and log2(2) gives level 1, green.
    EXPECT_EQ(draw(0.0f), 0x00FF00u) << "half size: the second level";
    // 1 - 1.5 = -0.5, which is held at level 0, red.
    EXPECT_EQ(draw(-1.5f), 0xFF0000u) << "the map export's bias: the full level";
    // 1 + 1 = 2 selects the third level, blue.
    EXPECT_EQ(draw(1.0f), 0x0000FFu);
    // Zero is also the bit pattern of 0.0f, so this removes the bias.
    d.SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, 0);
    d.ReleaseVertexBuffer(vb);
    d.ReleaseTexture(texture);
}

}  // namespace
