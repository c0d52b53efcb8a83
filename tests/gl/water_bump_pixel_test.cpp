// The bump stage on the GL backend: a du/dv map on one stage moves the texture coordinates of the
// next, as the water draws its ripples, read back from the GL back buffer.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gl_test_util.h"
#include "platform/render/render_types.h"

namespace {

using GlBumpStageTest = GlDrawTest;

// Colours are packed as alpha, red, green, blue from the top byte down, the layout that the
// diffuse colours and the A8R8G8B8 picture share.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

// A pre-transformed vertex with a colour and two coordinate sets.
struct Vertex {
    // The order of the fields has to match the vertex format passed to the draw: position with
    // rhw, diffuse colour, then two coordinate pairs.
    float x, y, z, rhw;
    uint32_t colour;
    float u0, v0, u1, v1;
};

// Builds a one-level texture from one value per texel, row by row from the top. Only the low
// BytesPerPixel bytes of each value are copied, so a V8U8 texel is the low 16 bits. The caller
// releases the returned handle.
int MakeTexture(RenderDevice& d, const PixelFormat& format, int width, int height, const std::vector<uint32_t>& values) {
    ImageDesc image;
    void* block = ImageCreate(image, format, width, height, 1, true);
    const int bytes = format.BytesPerPixel();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(image.levels[0].data + y * image.levels[0].pitch + x * bytes, &values[y * width + x], bytes);
    const int handle = d.CreateTexture(0, image, 1, 0);
    std::free(block);
    return handle;
}

// Stage states take 32-bit integers, so a float goes in by its bits: 1.0f becomes 0x3F800000,
// where a plain cast would give 1.
uint32_t FloatState(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

TEST_F(GlBumpStageTest, TheBumpMapMovesTheNextStagesCoordinates) {
    RenderDevice& d = *device;
    // Both bits must be present for the comparison below to hold; one alone counts as not offered.
    const uint32_t bumpOps = D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE;
    // Offered exactly where the context runs fragment programs; elsewhere the water goes without.
    const bool programs = SDL_GL_ExtensionSupported("GL_ARB_fragment_program") == SDL_TRUE;
    EXPECT_EQ((d.deviceDesc.textureOpCaps & bumpOps) == bumpOps, programs);
    const bool listed = std::find(d.textureFormats.begin(), d.textureFormats.end(), pixelFormatV8U8) !=
                        d.textureFormats.end();
    EXPECT_EQ(listed, programs);
    if (!programs) GTEST_SKIP() << "this GL has no fragment programs";

    // Stage 1 shows red on its left half and green on its right.
    const int picture = MakeTexture(d, pixelFormatA8R8G8B8, 2, 1, {kRed, kGreen});
    ASSERT_NE(picture, 0);
    const float w = kWidth, h = kHeight;
    // Both coordinate sets run from 0 to 1 across the screen, and the white diffuse leaves the
    // picture's colours unchanged when modulated.
    const Vertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0, 0},
                            {w, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0, 1, 0},
                            {0, h, 0.5f, 1, 0xFFFFFFFFu, 0, 1, 0, 1},
                            {w, h, 0.5f, 1, 0xFFFFFFFFu, 1, 1, 1, 1}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};

    // The shift in u is m00 * du + m10 * dv, with 64 read as about 0.5. For "du moves right" the
    // left sample goes from 0.25 to 0.75, which is green, and the right one from 0.75 to 1.25,
    // which clamps to green.
    const struct {
        const char* what;
        uint32_t op;
        int8_t du, dv;
        float m00, m10, scale;
        uint32_t left, right;  // the colours at a quarter and three quarters of the width
    } cases[] = {
        {"no offset", D3DTOP_BUMPENVMAP, 0, 0, 1, 0, 1, kRed, kGreen},
        {"du moves right", D3DTOP_BUMPENVMAP, 64, 0, 1, 0, 1, kGreen, kGreen},
        {"negative du moves left", D3DTOP_BUMPENVMAP, -64, 0, 1, 0, 1, kRed, kRed},
        {"dv through the matrix", D3DTOP_BUMPENVMAP, 0, 64, 0, 1, 1, kGreen, kGreen},
        {"the matrix scales", D3DTOP_BUMPENVMAP, 64, 0, 0, 0, 1, kRed, kGreen},
        {"luminance scales the colour", D3DTOP_BUMPENVMAPLUMINANCE, 64, 0, 1, 0, 0.5f, 0xFF008000u, 0xFF008000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // du fills the low byte and dv the next. Going through uint8_t makes -64 into 0xC0; sign
        // extension would otherwise set dv's bits as well.
        const uint32_t texel = static_cast<uint8_t>(c.du) | static_cast<uint32_t>(static_cast<uint8_t>(c.dv)) << 8;
        // Every texel is the same, so the offset does not depend on where or how stage 0 samples
        // the map.
        const int bump = MakeTexture(d, pixelFormatV8U8, 4, 4, std::vector<uint32_t>(16, texel));
        ASSERT_NE(bump, 0);
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        d.SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        d.SetTexture(0, bump);
        d.SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        d.SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatState(c.m00));
        d.SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatState(0));
        d.SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatState(c.m10));
        d.SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatState(0));
        d.SetTextureStageState(0, D3DTSS_BUMPENVLSCALE, FloatState(c.scale));
        d.SetTextureStageState(0, D3DTSS_BUMPENVLOFFSET, FloatState(0));
        d.SetTexture(1, picture);
        d.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        // Shifted coordinates leave the 0 to 1 range: with wrapping, 1.25 would come back as 0.25
        // and show red where green is expected.
        d.SetTextureStageState(1, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
        d.SetTextureStageState(1, D3DTSS_MINFILTER, D3DTFN_POINT);
        d.SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTFG_POINT);
        d.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
        ASSERT_TRUE(d.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2, quad, 4,
                                           indices, 6));
        const std::vector<uint32_t> pixels = Colours(d);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        // Compares red, green and blue within 2 steps and ignores alpha; half of 255 may round to
        // 127 or 128.
        auto near = [](uint32_t got, uint32_t wanted) {
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)) > 2)
                    return false;
            return true;
        };
        // Both samples lie on the middle row, where u before the shift is about 0.25 and 0.75.
        const uint32_t left = pixels[static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 4];
        const uint32_t right = pixels[static_cast<size_t>(kHeight / 2) * kWidth + 3 * kWidth / 4];
        EXPECT_TRUE(near(left, c.left)) << std::hex << left;
        EXPECT_TRUE(near(right, c.right)) << std::hex << right;
        // The bump map is unbound before its release, as each case makes its own.
        d.SetTexture(0, 0);
        d.ReleaseTexture(bump);
    }
    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d.ReleaseTexture(picture);
}

}  // namespace
