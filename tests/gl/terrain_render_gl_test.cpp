// A generated 4 x 4 terrain drawn on the GL backend the way the location's passes draw it: the
// ground with its base texture, a second layer over part of it, the depth tint and the water
// surface over the low half; read back from the back buffer and written as a TGA for a person to
// look at.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/shell/shell_state.h"
#include "app/textures/tga_file_writer.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/images/image_desc.h"
#include "foundation/draw/texture_ref.h"
#include "gl_test_util.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

// One colour is mainly red and the other mainly green, so a sampled pixel tells which texture
// covers it.
constexpr uint32_t kBase = 0xFFC03020u;
constexpr uint32_t kLayer = 0xFF20C040u;

// Marks the node and everything below it by recursion, in both visibility slots. A null child ends
// its branch.
void SetSeen(TerrainNode* node) {
    if (!node) return;
    node->visibility[0] = node->visibility[1] = 2;
    if (node->IsBranch())
        for (TerrainNode* child : static_cast<TerrainBranch*>(node)->children) SetSeen(child);
}

class TerrainRenderGl : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        reflectionSetting = waterReflection;
        waterReflection = false;
        // The plain grid has nine UV pairs, which the test copies into each rect. Entry 0 of
        // tileUVGrids is built from the same arguments.
        tileUVQuadPlain = RectUVQuad(0, 1, 0, 1, 0);
        tileUVGridPlain = MakeUVGrid(tileUVQuadPlain);
        for (int r = 0; r < 4; ++r) tileUVGrids[r] = MakeUVGrid(RectUVQuad(0, 1, 0, 1, r));
    }
    void TearDown() override {
        // The test stores a made-up pointer here. It is cleared before the location member is
        // destroyed, which happens after TearDown, so nothing can follow it then.
        for (TerrainRect* rect : location.rects) rect->waterSource = nullptr;
        waterReflection = reflectionSetting;
        GlDrawTest::TearDown();
    }
    // A solid 2 x 2 texture.
    int SolidTexture(uint32_t argb) {
        ImageDesc image;
        void* block = ImageCreate(image, pixelFormatA8R8G8B8, 2, 2, 1, true);
        if (!block) return 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::memcpy(image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + x * 4, &argb, 4);
        const int handle = device->CreateTexture(0, image, 1, 0);
        std::free(block);
        return handle;
    }
    // Compares red, green and blue separately and ignores alpha.
    static void ExpectColour(uint32_t argb, uint32_t expected, int tolerance, const char* where) {
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((argb >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), tolerance)
                << where << std::hex << " 0x" << argb;
    }

    bool reflectionSetting = false;
    Location location;
};

TEST_F(TerrainRenderGl, LayersAndWater) {
    // 200 x 200 units: dry and flat for x <= 0, a step down to -30 beyond, water at -10 there.
    ASSERT_TRUE(location.CreateTerrainGrid(4, 4, "gl.trn"));
    for (TerrainVertex* v : location.vertexBlocks) {
        // Vertices at exactly x = 0 stay at height 0, so the ground slopes down from there to the
        // next column of vertices.
        v->position.y = v->position.x > 0.0f ? -30.0f : 0.0f;
        v->colour = 0xFFFFFFFFu;
    }
    // The heights were written straight into the vertices, so the nodes have to take them up
    // before anything is drawn.
    location.terrainRoot.RefreshHeights(true);
    location.waterLevel = -10.0f;
    Texture baseTexture, layerTexture;
    baseTexture.handle = SolidTexture(kBase);
    layerTexture.handle = SolidTexture(kLayer);
    TileTexture base, layer;
    base.texture = &baseTexture;
    layer.texture = &layerTexture;
    for (TerrainRect* rect : location.rects) {
        rect->layers[0] = &base;
        for (int k = 0; k < 9; ++k) {
            rect->baseUVs[k][0] = tileUVGridPlain[k].u;
            rect->baseUVs[k][1] = tileUVGridPlain[k].v;
        }
        // Together with the water line below, this gives three cases: base alone, base under the
        // second layer, and base under water.
        if (rect->column < 2 && rect->row >= 2) rect->layers[1] = &layer;
        // The value 1 only serves as a non-null mark. It points to no object and must not be
        // dereferenced.
        if (rect->column >= 2) rect->waterSource = reinterpret_cast<LevelObject*>(1);
    }
    SetSeen(&location.terrainRoot);

    const Vec3 eye = {0.0f, 330.0f, -160.0f};
    location.camera.Eye() = eye;
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // Eye plus direction gives the origin, so the view centres on the terrain from about 367 units
    // away, well within the 10 to 2000 depth range.
    ApplyPerspective(*device, eye, {0.0f, -330.0f, 160.0f}, 60.0f, 1.0f, 10.0f, 2000.0f, 0, 0, kWidth, kHeight,
                     kWidth, kHeight);
    device->SetWorldMatrix(nullptr);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    // Equal depth passes, so a later pass that draws the same ground again is not rejected.
    device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    ASSERT_TRUE(device->BeginScene());
    location.terrainRoot.Render(1);
    // Blending starts after the opaque ground, because the passes that follow mix with the colours
    // already in the buffer.
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    location.terrainRoot.Render(8);
    // Unbinds the last layer's texture so that it cannot colour the next pass.
    device->SetTexture(0, 0);
    location.terrainRoot.Render(0x400);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    device->EndScene();

    const std::vector<uint32_t> pixels = Colours(*device);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    ImageDesc frame;
    // A failed lock skips only the picture, as the checks use the pixels read above.
    if (device->LockBackBuffer(frame, 0)) {
        const std::filesystem::path picture = std::filesystem::absolute("terrain_render_gl.tga");
        EXPECT_TRUE(WriteTgaFile(picture.string().c_str(), frame));
        device->UnlockBackBuffer();
        std::printf("frame written to %s\n", picture.string().c_str());
    }

    // Both points are centres of 50-unit tiles, away from the borders, and differ only in z.
    ExpectColour(WorldPixel(pixels, {-75.0f, 0.0f, -75.0f}), kBase, 8, "dry base texture");
    ExpectColour(WorldPixel(pixels, {-75.0f, 0.0f, 75.0f}), kLayer, 8, "the second layer over it");
    // Under water: the base darkened by the tint (0.985 x 5 / 100) and then half to four fifths
    // covered by the water colour, depending on the distance from the eye.
    const uint32_t water = WorldPixel(pixels, {75.0f, -10.0f, -25.0f});
    const int red = static_cast<int>((water >> 16) & 0xFF);
    // The ground's red of 192 is about 183 after the tint, leaving roughly 91 at half cover and 37
    // at four fifths. Both lie between 16 and 112, with room for the water's own red.
    EXPECT_GT(red, 0x10) << std::hex << water;
    EXPECT_LT(red, 0x70) << std::hex << water << ": the water covers the red ground";
    EXPECT_GT(static_cast<int>((water >> 8) & 0xFF), 0x0C) << std::hex << water;
}

}  // namespace
