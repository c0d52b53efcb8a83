// Gamma ramps, surfaces by letter, render targets with depth buffers and texture copies on the Null
// backend.

#include "app/shell/device_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/display_test_util.h"
#include "platform/render/direct_draw.h"
#include "support/render_device_probe.h"

namespace {
using display_test::DisplayTest;
using display_test::NextConfig;

// The ramp holds 256 entries for each colour, one colour after the other, so each pass looks at
// the first and last entry of one block of 256.
TEST(GammaRampTest, StraightRampAndBrightness) {
    struct Case {
        float brightness;
        uint16_t first, last;
    };
    // Brightness shifts the whole line by that share of 65535 and the ends are clamped: 0.5 lifts
    // level 0 to 32767 (32767.5 cut down) while level 255 stays at 65535, and -0.5 does the
    // reverse. At 2 even level 0 saturates.
    const Case cases[] = {{0.0f, 0, 65535}, {0.5f, 32767, 65535}, {-0.5f, 0, 32767}, {2.0f, 65535, 65535}};
    uint16_t ramp[768];
    for (const Case& c : cases) {
        BuildGammaRamp(ramp, 0, c.brightness, 0, 0, 0);
        for (int colour = 0; colour < 3; ++colour) {
            EXPECT_EQ(ramp[colour * 256], c.first) << c.brightness;
            EXPECT_EQ(ramp[colour * 256 + 255], c.last) << c.brightness;
        }
    }
    BuildGammaRamp(ramp, 0, 0, 0, 0, 0);
    // 65535 / 255 is exactly 257, so the straight ramp can be compared as whole numbers, without a
    // tolerance.
    for (int i = 0; i < 768; ++i) ASSERT_EQ(ramp[i], (i % 256) * 65535 / 255) << i;
}

TEST(GammaRampTest, GammaAndColourOffsetsBendTheCurve) {
    uint16_t ramp[768];
    // A positive offset lifts the middle of a colour's curve and a negative one lowers it: level
    // 64 is 16448 on the straight green ramp, 32831 in red and 4128 in blue.
    BuildGammaRamp(ramp, 0, 0, 0.5f, 0, -0.5f);
    // Red: exponent 0.5; green straight; blue: exponent 2.
    EXPECT_EQ(ramp[64], static_cast<uint16_t>(65535.0 * std::sqrt(64 / 255.0)));
    EXPECT_EQ(ramp[256 + 64], 64 * 257);
    EXPECT_EQ(ramp[512 + 64], static_cast<uint16_t>(65535.0 * std::pow(64 / 255.0, 2.0)));
    // A gamma of 0.2 scales by 1.2: the top saturates at 65535.
    BuildGammaRamp(ramp, 0.2f, 0, 0, 0, 0);
    EXPECT_EQ(ramp[255], 65535);
    EXPECT_GT(ramp[100], 100 * 257);
    // Offsets beyond the limit act as 0.95; a gamma below -1 leaves 0, not a wrapped value.
    uint16_t limited[768];
    BuildGammaRamp(ramp, 0, 0, 3.0f, 0, 0);
    BuildGammaRamp(limited, 0, 0, 1.5f, 0, 0);
    // 512 bytes are 256 entries of 16 bits, so only the red block is compared, the one that got
    // the offset.
    EXPECT_EQ(std::memcmp(ramp, limited, 512), 0);
    BuildGammaRamp(ramp, -2.0f, 0, 0, 0, 0);
    // A gamma of -2 scales by -1. Level 255 would come to -65535, which as a 16-bit number wraps
    // to 1, so the clamp has to come before the conversion.
    EXPECT_EQ(ramp[255], 0);
}

// There is no BringUp here: each call has to cope with a missing device and report it by null or
// an error code.
TEST_F(DisplayTest, NothingWithoutADevice) {
    uint16_t ramp[768] = {};
    SetGammaRamp(ramp);
    EXPECT_EQ(GetDeviceSurface('B'), nullptr);
    EXPECT_EQ(GetSurfaceDC('B'), nullptr);
    EXPECT_EQ(GetDirectDraw(), nullptr);
    EXPECT_EQ(CreateRenderTargetTexture(64, 64, false), nullptr);
    EXPECT_EQ(CopyToNewTexture(nullptr, 4, 4), nullptr);
    DirectDrawSurface7* target = nullptr;
    EXPECT_NE(GetRenderTarget(&target), D3D_OK);
}

TEST_F(DisplayTest, GammaRampReachesTheDisplay) {
    BringUp();
    uint16_t ramp[768];
    BuildGammaRamp(ramp, 0, 0.5f, 0, 0, 0);
    SetGammaRamp(ramp);
    EXPECT_EQ(std::memcmp(Backend().GammaRamp(), ramp, sizeof ramp), 0);
    void* control = nullptr;
    EXPECT_NE(GetDeviceSurface('B')->QueryInterface(IID_IDirectDrawGammaControl, &control), D3D_OK);
}

TEST_F(DisplayTest, SurfacesByLetterAndTheirTextContexts) {
    BringUp();
    EXPECT_EQ(GetDeviceSurface('B'), Device().backSurface);
    EXPECT_EQ(GetDeviceSurface('F'), Device().frontSurface);
    EXPECT_EQ(GetDeviceSurface('Z'), Device().depthSurface);
    EXPECT_EQ(GetDeviceSurface('X'), nullptr);
    // The comparison with depthSurface above would also hold if both were null; this line rules
    // that out.
    EXPECT_NE(GetDeviceSurface('Z'), nullptr);
    EXPECT_EQ(GetDirectDraw(), Device().directDraw);

    EXPECT_EQ(GetSurfaceDC('Z'), nullptr);
    BackBufferDC* dc = GetSurfaceDC('B');
    ASSERT_NE(dc, nullptr);
    // One text context can be out at a time, whichever surface it is for, so this request fails
    // until the one for 'B' is released.
    EXPECT_EQ(GetSurfaceDC('F'), nullptr);  // taken already
    dc->TextOut(3, 4, "hi");
    // The trace is emptied after TextOut, so the single text entry found below must come from the
    // release: that is when the text reaches the backend.
    Backend().trace.clear();
    ReleaseSurfaceDC(dc, 'B');
    ASSERT_EQ(Backend().trace.size(), 1u);
    EXPECT_EQ(Backend().trace[0].rfind("text 3,4", 0), 0u);

    DDSurfaceDesc2 desc;
    ASSERT_EQ(GetDeviceSurface('B')->GetSurfaceDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.pixelFormat.rgbBitCount, 32u);
}

// Gives the depth bits of the target's depth buffer, or 0 when it has none. In that case stencil
// is left unwritten, so the caller must set it beforehand.
uint32_t AttachedDepthBits(DirectDrawSurface7* target, uint32_t* stencil) {
    DirectDrawSurface7* depth = target->AttachedSurface();
    if (!depth) return 0;
    DDSurfaceDesc2 desc;
    depth->GetSurfaceDesc(&desc);
    *stencil = desc.pixelFormat.rBitMask;
    // In DirectDraw's pixel format a depth surface keeps its depth in the field that holds the RGB
    // bit count and its stencil bits in the field of the red mask.
    return desc.pixelFormat.rgbBitCount;
}

TEST_F(DisplayTest, RenderTargetsGetADepthBufferToMatch) {
    struct Case {
        int depthBits;  // of the display's depth buffer (16: no stencil)
        int colourBits;
        uint32_t rasterCaps;
        bool noDepth;
        uint32_t targetDepth, targetStencil;
    };
    // The first three rows vary the display, and the last two want no depth buffer: one because
    // the caller declines it, the other because the device removes hidden surfaces without one.
    const Case cases[] = {
        {24, 32, 0, false, 32, 8},  // stencil on the device: a stencil format
        {16, 32, 0, false, 32, 0},
        {16, 16, 0, false, 16, 0},  // a 16-bit display without stencil takes 16 bits
        {24, 32, 0, true, 0, 0},
        {24, 32, D3DPRASTERCAPS_ZBUFFERLESSHSR, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The configuration is reset for each row, or the raster caps and depth of the row before
        // would carry over. It must be filled in before BringUp, which makes the device from it.
        NextConfig() = DefaultNullBackendConfig();
        NextConfig().depthBits = c.depthBits;
        NextConfig().caps.desc.triCaps.rasterCaps = c.rasterCaps;
        displayBits = static_cast<uint8_t>(c.colourBits);
        BringUp();
        int textures = RenderDeviceProbe::TextureCount(Device());
        DirectDrawSurface7* target = CreateRenderTargetTexture(256, 128, c.noDepth);
        ASSERT_NE(target, nullptr);
        DDSurfaceDesc2 desc;
        target->GetSurfaceDesc(&desc);
        EXPECT_EQ(desc.width, 256u);
        EXPECT_EQ(desc.pixelFormat.rgbBitCount, static_cast<uint32_t>(c.colourBits));
        uint32_t stencil = 0;
        EXPECT_EQ(AttachedDepthBits(target, &stencil), c.targetDepth) << c.depthBits << " " << c.colourBits;
        EXPECT_EQ(stencil, c.targetStencil);
        // The target counts as one texture and its depth buffer adds none; the release must bring
        // the count back to where it was.
        EXPECT_EQ(RenderDeviceProbe::TextureCount(Device()), textures + 1);
        target->Release();
        EXPECT_EQ(RenderDeviceProbe::TextureCount(Device()), textures);
        ReleaseRenderDevice();
    }
}

TEST_F(DisplayTest, DeviceSurfacesAreManagedOnHardwareAndInSystemMemoryOtherwise) {
    for (const char* level : {"", "-nohw"}) {
        display_test::SetSwitches({level});
        BringUp();
        DDSurfaceDesc2 desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.caps = DDSCAPS_TEXTURE;
        desc.width = desc.height = 16;
        DirectDrawSurface7* surface = CreateDeviceSurface(desc);
        ASSERT_NE(surface, nullptr);
        bool hardware = Device().driver->level >= 1;
        // The test never sets caps2, so CreateDeviceSurface writes its choice of memory back into
        // the caller's description.
        EXPECT_EQ(desc.caps2, hardware ? DDSCAPS2_TEXTUREMANAGE : 0u);
        EXPECT_EQ((desc.caps & DDSCAPS_SYSTEMMEMORY) != 0, !hardware);
        surface->Release();
        // The same description is used again with no width, which must be refused.
        desc.width = 0;
        EXPECT_EQ(CreateDeviceSurface(desc), nullptr);
        ReleaseRenderDevice();
    }
}

TEST_F(DisplayTest, DrawingGoesToARenderTargetAndBack) {
    BringUp();
    DirectDrawSurface7* target = CreateRenderTargetTexture(64, 64, false);
    ASSERT_NE(target, nullptr);
    Backend().trace.clear();
    ASSERT_EQ(SetRenderTarget(target), D3D_OK);
    EXPECT_EQ(Backend().trace.back().rfind("target ", 0), 0u);
    EXPECT_NE(Backend().trace.back(), "target 0");
    DirectDrawSurface7* current = nullptr;
    ASSERT_EQ(GetRenderTarget(&current), D3D_OK);
    EXPECT_EQ(current, target);
    // GetRenderTarget hands out a reference of its own. If it were kept, the Release further down
    // would not be the last one and the target would stay alive.
    current->Release();
    ASSERT_EQ(SetRenderTarget(GetDeviceSurface('B')), D3D_OK);
    EXPECT_EQ(Backend().trace.back(), "target 0");
    // The depth surface is no valid target, and the refusal must not keep later calls from
    // working.
    EXPECT_NE(SetRenderTarget(GetDeviceSurface('Z')), D3D_OK);
    // Releasing the target while drawing into it sends drawing back to the screen.
    ASSERT_EQ(SetRenderTarget(target), D3D_OK);
    target->Release();
    EXPECT_EQ(Backend().trace.back(), "target 0");
}

TEST_F(DisplayTest, CopyToNewTextureTakesTheTopLeftOfTheSource) {
    NextConfig().pixels = true;  // the copy reads the back buffer
    BringUp();
    Device().Clear(D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0);
    int textures = RenderDeviceProbe::TextureCount(Device());
    DirectDrawSurface7* copy = CopyToNewTexture(GetDeviceSurface('B'), 8, 4);
    ASSERT_NE(copy, nullptr);
    const ImageDesc* image = Device().TextureImage(copy->TextureHandle());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 4);
    uint32_t pixel;
    // Reads the last pixel of the 8 x 4 copy, row 3 and column 7 at 4 bytes a pixel, which shows
    // that the copy was filled to its far corner.
    std::memcpy(&pixel, image->levels[0].data + image->levels[0].pitch * 3 + 7 * 4, 4);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x336699u);

    // A copy of a copy, and a source too small: nothing is left behind.
    DirectDrawSurface7* second = CopyToNewTexture(copy, 2, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CopyToNewTexture(copy, 16, 16), nullptr);
    // The back buffer is 800 wide, so 801 is one column too many.
    EXPECT_EQ(CopyToNewTexture(GetDeviceSurface('B'), 801, 1), nullptr);
    // Two copies succeeded and two failed, so a count of two more shows that the failed ones left
    // no texture.
    EXPECT_EQ(RenderDeviceProbe::TextureCount(Device()), textures + 2);

    // Despite its name the call binds the surface's texture to the stage; null puts handle 0
    // there.
    ASSERT_EQ(InvalidateTextureStage(1, second), D3D_OK);
    EXPECT_EQ(Device().stageTextures[1], static_cast<uint32_t>(second->TextureHandle()));
    EXPECT_EQ(InvalidateTextureStage(1, nullptr), D3D_OK);
    EXPECT_EQ(Device().stageTextures[1], 0u);
    second->Release();
    copy->Release();
    EXPECT_EQ(RenderDeviceProbe::TextureCount(Device()), textures);
}

TEST_F(DisplayTest, SurfacesHeldPastTheDeviceFreeOnlyThemselves) {
    BringUp();
    DirectDrawSurface7* target = CreateRenderTargetTexture(32, 32, false);
    ASSERT_NE(target, nullptr);
    ReleaseRenderDevice();
    // The surface outlives the device but its texture does not, so the handle reads 0.
    EXPECT_EQ(target->TextureHandle(), 0);
    EXPECT_EQ(target->Release(), 0u);  // no device to reach: only the surface goes
}

TEST(TextureProjectionTest, PointsMapIntoTextureSpace) {
    Mat34 identity{};
    identity.rot.m[0] = identity.rot.m[4] = identity.rot.m[8] = 1;
    float u = 0, v = 0;
    EXPECT_FLOAT_EQ(ProjectToTexture(u, v, Vec3{1, 2, -1}, identity), 1.0f);
    // With y at 2 and a distance of 1, v is 0.5 - 2 / 2 = -0.5: v falls as y rises, and values
    // outside 0 .. 1 are not clamped.
    EXPECT_FLOAT_EQ(v, -0.5f);
    Mat34 moved = identity;
    // The offset moves z from 1 to -2, so the point lies on the -z side like the first one.
    moved.pos = Vec3{0, 0, -3};
    ProjectToTexture(u, v, Vec3{0, 0, 1}, moved);  // on the axis: the centre
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(DisplayTest, ProjectWithDeviceMatrixAppliesTheGivenMatrixFirst) {
    BringUp();
    Device().SetProjection(0, -0.5f, -0.375f, 0.5f, 0.375f, 0, -99.0f, Vec3{0, 0, 1});
    Device().SetLookAt(Vec3{1, 2, 3}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
    Device().UpdateViewProjection();
    Mat34 shift{};
    shift.rot.m[0] = shift.rot.m[4] = shift.rot.m[8] = 1;
    shift.pos = Vec3{5, 0, 0};
    Mat34 out;
    ProjectWithDeviceMatrix(out, shift);
    // The shift adds 5 to x, so (1, 1, 1) through the combined matrix must land where (6, 1, 1)
    // lands through the device's matrix alone. Combined in the other order, the 5 would be added
    // after the projection and the results would differ.
    Vec3 viaOut{1, 1, 1}, viaBoth{6, 1, 1};
    out.Transform(&viaOut);
    Device().textureProjection.Transform(&viaBoth);
    EXPECT_NEAR(viaOut.x, viaBoth.x, 1e-5f);
    EXPECT_NEAR(viaOut.y, viaBoth.y, 1e-5f);
    EXPECT_NEAR(viaOut.z, viaBoth.z, 1e-5f);
}

}  // namespace
