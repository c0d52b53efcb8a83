#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/images/image_desc.h"
#include "gl_test_util.h"
#include "platform/render/render_types.h"
#include "foundation/draw/basic_draw.h"

namespace {

struct LitVertex {  // 0x152
    float x, y, z, nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(LitVertex) == 36);

uint32_t FloatBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// A texture of w x h ARGB texels, rows top first.
int MakeTexture(RenderDevice& d, int w, int h, const std::vector<uint32_t>& texels) {
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, w, h, 1, true);
    if (!block) return 0;
    for (int y = 0; y < h; ++y)
        std::memcpy(image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch, &texels[static_cast<size_t>(y) * w],
                    static_cast<size_t>(w) * 4);
    const int handle = d.CreateTexture(0, image, 1, 0);
    std::free(block);
    return handle;
}

template <typename V>
bool Draw(RenderDevice& d, uint32_t fvf, int type, const std::vector<V>& vertices) {
    const int vb = d.CreateVertexBuffer(fvf, 1024, sizeof(V));
    int start = 0;
    void* room = d.LockVertexBuffer(vb, &start, static_cast<int>(vertices.size()));
    if (!room) return false;
    std::memcpy(room, vertices.data(), vertices.size() * sizeof(V));
    d.UnlockVertexBuffer(vb);
    const bool drawn = d.DrawPrimitiveVB(type, vb, start, static_cast<int>(vertices.size()));
    d.ReleaseVertexBuffer(vb);
    return drawn;
}

void ExpectNear(uint32_t argb, int r, int g, int b, int tolerance, const char* where) {
    EXPECT_NEAR(static_cast<int>((argb >> 16) & 0xFF), r, tolerance) << where;
    EXPECT_NEAR(static_cast<int>((argb >> 8) & 0xFF), g, tolerance) << where;
    EXPECT_NEAR(static_cast<int>(argb & 0xFF), b, tolerance) << where;
}

using GlSceneTest = GlDeviceTest;

// A perspective triangle over the upper-left half of the screen, lit by a half-bright directional
// light, textured and half fogged: 0.5 * (0.5 * texture) + 0.5 * fog colour.
TEST_F(GlSceneTest, LitTexturedFoggedTriangle) {
    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d.SetProjection(0, -1, -1, 1, 1, -1, -100, {0, 0, 0});  // 90 degrees, eye at the origin
    d.SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
    Light light{};
    light.type = D3DLIGHT_DIRECTIONAL;
    light.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    light.direction.z = -1.0f;  // away from the eye, onto the triangle
    d.SetLight(0, light);
    d.LightEnable(0, true);
    Material material{};
    material.diffuse = {1, 1, 1, 1};
    d.SetMaterial(material);
    d.SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    d.SetRenderState(D3DRENDERSTATE_FOGSTART, FloatBits(0.0f));
    d.SetRenderState(D3DRENDERSTATE_FOGEND, FloatBits(20.0f));
    d.SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF0000FFu);
    const int texture = MakeTexture(d, 4, 4, std::vector<uint32_t>(16, 0xFFC08040u));
    ASSERT_NE(texture, 0);
    d.SetTexture(0, texture);
    // Top-left, top-right, bottom-left: clockwise on the screen, so the default culling keeps it.
    ASSERT_TRUE(Draw<LitVertex>(d, 0x152, D3DPT_TRIANGLELIST,
                                {{-10, 10, -10, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                 {10, 10, -10, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                 {-10, -10, -10, 0, 0, 1, 0xFFFFFFFFu, 0, 1}}));
    const std::vector<uint32_t> pixels = Colours(d);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    ExpectNear(pixels[16 * kWidth + 16], 48, 32, 143, 3, "inside");
    ExpectNear(pixels[48 * kWidth + 48], 0, 0, 0, 0, "below the diagonal");

    // Without the light only the fog is left.
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d.LightEnable(0, false);
    ASSERT_TRUE(Draw<LitVertex>(d, 0x152, D3DPT_TRIANGLELIST,
                                {{-10, 10, -10, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                 {10, 10, -10, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                 {-10, -10, -10, 0, 0, 1, 0xFFFFFFFFu, 0, 1}}));
    ExpectNear(Colours(d)[16 * kWidth + 16], 0, 0, 128, 3, "unlit");
}

// A world-space clip plane keeps x >= 1 of a quad seen through a camera moved along x, so the cut
// lies where world x = 1 falls on the screen (a quarter of the width right of the centre).
TEST_F(GlSceneTest, ClipPlaneIsTakenInWorldSpace) {
    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d.SetProjection(0, -1, -1, 1, 1, -1, -100, {0, 0, 0});
    d.SetLookAt({-4, 0, 0}, {0, 0, 1}, {0, 1, 0});  // eye at x = -4, looking along -z
    const float plane[4] = {1, 0, 0, -1};
    d.SetClipPlane(0, plane);
    d.SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // World x -14 .. 6 at z -10 fills the screen: screen x = (world x + 4) / 10.
    ASSERT_TRUE(Draw<LitVertex>(d, 0x152, D3DPT_TRIANGLEFAN,
                                {{-14, 10, -10, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                 {6, 10, -10, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                 {6, -10, -10, 0, 0, 1, 0xFFFFFFFFu, 1, 1},
                                 {-14, -10, -10, 0, 0, 1, 0xFFFFFFFFu, 0, 1}}));
    const std::vector<uint32_t> p = Colours(d);
    ASSERT_EQ(p.size(), static_cast<size_t>(kWidth * kHeight));
    // World x = 1 is screen x 0.5, pixel 48.
    EXPECT_EQ(p[32 * kWidth + 44] & 0xFFFFFFu, 0u);
    EXPECT_EQ(p[32 * kWidth + 52] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(p[10 * kWidth + 20] & 0xFFFFFFu, 0u);
}

// A screen-space fan with a 2 x 2 texture: the texture's first row shows at the top, and the quad
// covers exactly the pixels whose centres (at whole coordinates) it contains.
TEST_F(GlSceneTest, PretransformedFanKeepsTextureOrientationAndPixelCentres) {
    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    const int texture = MakeTexture(d, 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    ASSERT_NE(texture, 0);
    d.SetTexture(0, texture);
    // Clamped, so that the edges' coordinates of exactly 0 and 1 stay on their texels.
    d.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    ASSERT_TRUE(Draw<ScreenVertex>(d, 0x144, D3DPT_TRIANGLEFAN,
                                   {{8, 8, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                    {56, 8, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                    {56, 56, 0.5f, 1, 0xFFFFFFFFu, 1, 1},
                                    {8, 56, 0.5f, 1, 0xFFFFFFFFu, 0, 1}}));
    const std::vector<uint32_t> p = Colours(d);
    ASSERT_EQ(p.size(), static_cast<size_t>(kWidth * kHeight));
    auto at = [&](int x, int y) { return p[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu; };
    EXPECT_EQ(at(12, 12), 0xFF0000u);
    EXPECT_EQ(at(50, 12), 0x00FF00u);
    EXPECT_EQ(at(12, 50), 0x0000FFu);
    EXPECT_EQ(at(50, 50), 0xFFFFFFu);
    EXPECT_EQ(at(8, 20), 0xFF0000u);
    EXPECT_EQ(at(7, 20), 0u);
    EXPECT_EQ(at(55, 20), 0x00FF00u);
    EXPECT_EQ(at(56, 20), 0u);
    EXPECT_EQ(at(20, 8), 0xFF0000u);
    EXPECT_EQ(at(20, 7), 0u);
    EXPECT_EQ(at(20, 55), 0x0000FFu);
    EXPECT_EQ(at(20, 56), 0u);

    // The same fan wound the other way round is culled.
    d.Clear(D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(Draw<ScreenVertex>(d, 0x144, D3DPT_TRIANGLEFAN,
                                   {{8, 8, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                    {8, 56, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                                    {56, 56, 0.5f, 1, 0xFFFFFFFFu, 1, 1},
                                    {56, 8, 0.5f, 1, 0xFFFFFFFFu, 1, 0}}));
    EXPECT_EQ(Colours(d)[20 * kWidth + 20] & 0xFFFFFFu, 0u);
}

// A DXT1 texture is unpacked for GL: one block of red and blue with its two mixes, a row each.
TEST_F(GlSceneTest, BlockCompressedTextureIsUnpacked) {
    RenderDevice& d = *device;
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatDXT1, 4, 4, 1, true);
    ASSERT_NE(block, nullptr);
    ASSERT_GE(image.levels[0].pitch, 8);
    const uint8_t bytes[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};  // red, blue; rows 0 1 2 3
    std::memcpy(image.levels[0].data, bytes, sizeof bytes);
    const int texture = d.CreateTexture(0, image, 1, 0);
    std::free(block);
    ASSERT_NE(texture, 0);
    d.SetTexture(0, texture);
    d.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(Draw<ScreenVertex>(d, 0x144, D3DPT_TRIANGLEFAN,
                                   {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                    {64, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                    {64, 64, 0.5f, 1, 0xFFFFFFFFu, 1, 1},
                                    {0, 64, 0.5f, 1, 0xFFFFFFFFu, 0, 1}}));
    const std::vector<uint32_t> p = Colours(d);
    ASSERT_EQ(p.size(), static_cast<size_t>(kWidth * kHeight));
    ExpectNear(p[8 * kWidth + 30], 255, 0, 0, 0, "row 0");
    ExpectNear(p[24 * kWidth + 30], 0, 0, 255, 0, "row 1");
    ExpectNear(p[40 * kWidth + 30], 170, 0, 85, 1, "row 2");
    ExpectNear(p[56 * kWidth + 30], 85, 0, 170, 1, "row 3");
}

// Depth and coverage of screen-space points, where the Null backend can answer too.
TEST_F(GlSceneTest, PointsGiveTheSameDepthAndCoverageAsTheNullBackend) {
    RenderDevice null(std::make_unique<NullBackend>([] {
        NullBackendConfig config = DefaultNullBackendConfig();
        config.windowWidth = kWidth;
        config.windowHeight = kHeight;
        config.pixels = true;
        return config;
    }()));
    ASSERT_TRUE(null.Init());
    ASSERT_EQ(null.SetVideoMode(nullptr, null.drivers, -1, 1), 0);

    for (RenderDevice* d : {device.get(), &null}) {
        d->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030u, 1.0f, 0);
        ASSERT_TRUE(Draw<ScreenVertex>(*d, 0x144, D3DPT_POINTLIST,
                                       {{5, 5, 0.25f, 1, 0xFFFF0000u, 0, 0},
                                        {10, 20, 0.5f, 1, 0xFF00FF00u, 0, 0},
                                        {63, 63, 0.75f, 1, 0xFF0000FFu, 0, 0},
                                        {0, 0, 0.125f, 1, 0xFFFFFFFFu, 0, 0},
                                        {40, 50, 0.625f, 1, 0xFF808080u, 0, 0},
                                        {70, 10, 0.5f, 1, 0xFFFFFFFFu, 0, 0}}));
        // Farther at (5, 5): hidden; nearer at (10, 20): drawn over.
        ASSERT_TRUE(Draw<ScreenVertex>(*d, 0x144, D3DPT_POINTLIST,
                                       {{5, 5, 0.5f, 1, 0xFFFFFF00u, 0, 0}, {10, 20, 0.25f, 1, 0xFFFF00FFu, 0, 0}}));
        // Outside a smaller viewport nothing is drawn.
        d->SetViewport(Viewport{0, 0, 32, 32, 0.0f, 1.0f});
        ASSERT_TRUE(Draw<ScreenVertex>(*d, 0x144, D3DPT_POINTLIST,
                                       {{40, 10, 0.5f, 1, 0xFF00FFFFu, 0, 0}, {20, 10, 0.5f, 1, 0xFF00FFFFu, 0, 0}}));
    }
    const std::vector<uint32_t> glColours = Colours(*device), nullColours = Colours(null);
    const std::vector<uint32_t> glDepths = Depths(*device), nullDepths = Depths(null);
    ASSERT_EQ(glColours.size(), nullColours.size());
    ASSERT_EQ(glDepths.size(), nullDepths.size());
    ASSERT_EQ(glColours.size(), static_cast<size_t>(kWidth * kHeight));
    int differentColours = 0, differentDepths = 0;
    for (size_t i = 0; i < glColours.size(); ++i) {
        if ((glColours[i] & 0xFFFFFFu) != (nullColours[i] & 0xFFFFFFu)) ++differentColours;
        const int gd = static_cast<int>(glDepths[i] & 0xFFFFFFu), nd = static_cast<int>(nullDepths[i] & 0xFFFFFFu);
        if (std::abs(gd - nd) > 1 || (glDepths[i] >> 24) != (nullDepths[i] >> 24)) ++differentDepths;
    }
    EXPECT_EQ(differentColours, 0);
    EXPECT_EQ(differentDepths, 0);
    EXPECT_EQ(nullColours[20 * kWidth + 10] & 0xFFFFFFu, 0xFF00FFu);  // the scene is not empty
    EXPECT_EQ(nullColours[10 * kWidth + 40] & 0xFFFFFFu, 0x102030u);
}

}  // namespace
