// The GL device's driver levels draw the same picture: a lit, fogged, clipped scene drawn on the level
// whose vertices the device transforms and lights itself (1) looks as on the hardware level (2).

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gl_test_util.h"

namespace {

// The member order is the layout that the D3DFVF flags in DrawScene describe: position, normal,
// diffuse colour, one texture coordinate pair, 36 bytes in all. A change here needs the matching
// change of flags there.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};

class DriverLevelPixelTest : public GlDeviceTest {
protected:
    // Walks the device's linked list of drivers and gives the first with this level, or null when
    // there is none.
    RenderDriver* Level(int level) {
        for (RenderDriver* d = device->drivers; d; d = d->next)
            if (d->level == level) return d;
        return nullptr;
    }

    // A bumpy ground of 12 x 12 quads reaching behind the camera (so the near plane cuts it), half of
    // it beyond a clip plane, lit by a sun and a red point light, with highlights and range fog.
    std::vector<uint32_t> DrawScene() {
        // All state the picture depends on is set here from scratch, since the test calls this
        // once on each level with a mode change between.
        RenderDevice& d = *device;
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        // The camera stands at z = 3 and looks toward -z, while the ground runs to z = 4.4, so
        // some quads straddle the near plane.
        ApplyPerspective(d, Vec3{0, 0.5f, 3}, Vec3{0, -0.25f, -1}, 70, 1, 1, 100, 0, 0, kWidth, kHeight, kWidth, kHeight);
        d.SetWorldMatrix(nullptr);
        d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        d.SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
        d.SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00202020u);
        d.SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 1);
        d.SetRenderState(D3DRENDERSTATE_LOCALVIEWER, 1);
        d.SetRenderState(D3DRENDERSTATE_NORMALIZENORMALS, 1);
        d.SetRenderState(D3DRENDERSTATE_COLORVERTEX, 1);
        // Takes the diffuse material from the vertex colour, so the white m.diffuse below does not
        // decide the shade.
        d.SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        d.SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
        d.SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF304050u);
        d.SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);
        d.SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, 1);
        // Render states are 32-bit integers, so a float travels as its bit pattern; a plain
        // conversion would pass the integer 2.
        d.SetRenderState(D3DRENDERSTATE_FOGSTART, std::bit_cast<uint32_t>(2.0f));
        d.SetRenderState(D3DRENDERSTATE_FOGEND, std::bit_cast<uint32_t>(14.0f));
        // A point is kept when -x + 2 >= 0: x = 1 gives 1 and stays, x = 5 gives -3 and is cut.
        const float plane[4] = {-1, 0, 0, 2};  // x <= 2
        d.SetClipPlane(0, plane);
        // This is a bit mask and not a switch: bit 0 enables plane 0.
        d.SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 1);
        Material m{};
        m.ambient = {1, 1, 1, 1};
        m.diffuse = {1, 1, 1, 1};
        m.specular = {0.5f, 0.5f, 0.5f, 1};
        m.power = 8;
        d.SetMaterial(m);
        Light sun{};
        sun.type = D3DLIGHT_DIRECTIONAL;
        sun.diffuse = {0.6f, 0.6f, 0.5f, 1};
        sun.specular = {1, 1, 1, 1};
        sun.direction = {0.3f, -1, -0.2f};
        d.SetLight(0, sun);
        d.LightEnable(0, true);
        Light lamp{};
        lamp.type = D3DLIGHT_POINT;
        lamp.diffuse = {0.8f, 0.3f, 0.2f, 1};
        lamp.ambient = {0.1f, 0.0f, 0.0f, 1};
        lamp.position = {-1, 0, -3};
        // Reaches far past the whole ground, so the lamp fades by attenuation alone: 1 / (0.5 +
        // 0.2 * d), which is 2/3 at distance 5.
        lamp.range = 1000;
        lamp.attenuation0 = 0.5f;
        lamp.attenuation1 = 0.2f;
        d.SetLight(1, lamp);
        d.LightEnable(1, true);

        // Points per side, one more than the 12 quads.
        constexpr int kSide = 13;
        std::vector<Vertex> vertices;
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) {
                const float x = -6.0f + i, z = -10.0f + 1.2f * j;
                const float y = -1.0f + 0.4f * std::sin(x) * std::cos(z * 0.7f);
                // The slope of the bump gives the normal.
                const float dx = 0.4f * std::cos(x) * std::cos(z * 0.7f), dz = -0.28f * std::sin(x) * std::sin(z * 0.7f);
                // Red runs from 128 to 236 and green from 200 down to 80, so neither leaves its
                // byte and spills into the next channel. A larger kSide has to keep this true.
                const uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(128 + 9 * i) << 16) |
                                        (static_cast<uint32_t>(200 - 10 * j) << 8) | 160u;
                // The normal is not of unit length; NORMALIZENORMALS above lets the device scale
                // it.
                vertices.push_back({x, y, z, -dx, 1, -dz, colour, 0, 0});
            }
        std::vector<uint16_t> indices;
        for (int j = 0; j + 1 < kSide; ++j)
            for (int i = 0; i + 1 < kSide; ++i) {
                // Row by row numbering: j = 1, i = 2 gives a = 15, b = 16, c = 28, e = 29. The
                // highest index is 168, well within 16 bits.
                const auto a = static_cast<uint16_t>(j * kSide + i);
                const auto b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + kSide),
                           e = static_cast<uint16_t>(a + kSide + 1);
                indices.insert(indices.end(), {a, c, b, b, c, e});
            }
        EXPECT_TRUE(d.BeginScene());
        EXPECT_TRUE(d.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                           vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                           static_cast<int>(indices.size())));
        d.EndScene();
        return Colours(d);
    }
};

TEST_F(DriverLevelPixelTest, TheLevelWithoutHardwareLightingDrawsAsTheHardwareLevel) {
    ASSERT_NE(Level(1), nullptr);
    ASSERT_EQ(device->driver->level, 2);
    const std::vector<uint32_t> hardware = DrawScene();
    WriteFrameIfAsked(*device, "VELTOR_PIXEL_DUMP", "level2");
    // The first picture has to be read and dumped before this call moves the device to the other
    // level.
    ASSERT_EQ(device->SetVideoMode(window, Level(1), -1, RenderDevice::kVideoModeStencil), 0);
    const std::vector<uint32_t> processed = DrawScene();
    WriteFrameIfAsked(*device, "VELTOR_PIXEL_DUMP", "level1");
    ASSERT_EQ(hardware.size(), processed.size());
    ASSERT_FALSE(hardware.empty());

    int drawn = 0, apart = 0, far = 0;
    std::vector<int> reds;
    for (size_t i = 0; i < hardware.size(); ++i) {
        const uint32_t a = hardware[i], b = processed[i];
        // The clear colour is black, so any colour left after masking off alpha counts as ground.
        drawn += (a & 0xFFFFFF) != 0;
        int most = 0;
        // Keeps the largest difference of the three channels: 0x804020 against 0x80461F differs by
        // 0, 6 and 1, so the pixel counts as apart but not as far.
        for (int shift : {16, 8, 0})
            most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        apart += most > 4;
        far += most > 24;
        reds.push_back(static_cast<int>((a >> 16) & 0xFF));
    }
    const int pixels = static_cast<int>(hardware.size());
    // The ground fills most of the picture, cut at the clip plane, in more than a few shades.
    EXPECT_GT(drawn, pixels / 3);
    // At least a tenth must stay black, which would fail if the clip plane did not cut.
    EXPECT_LT(drawn, pixels - pixels / 10);
    // Sorted first because std::unique drops only neighbouring duplicates; what remains is the
    // number of distinct reds.
    std::sort(reds.begin(), reds.end());
    EXPECT_GT(std::unique(reds.begin(), reds.end()) - reds.begin(), 20);
    // Alike but for rounding, and a pixel's step at some edges.
    EXPECT_LT(apart, pixels / 50) << apart << " of " << pixels;
    EXPECT_LT(far, pixels / 100) << far << " of " << pixels;
}

}  // namespace
