// The screen tiles on the Null device: grid size and textures, the ring, the visible range, the
// base pass (uploads and draws), the depth-layer pass over touched tiles, and placements.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/background_test_util.h"
#include "foundation/draw/basic_draw.h"
#include "support/render_device_probe.h"

namespace {

// Tile (0, 0): depth 8 everywhere; tile (1, 0): depths 4, 8 and 12 in bands; below: depth 20.
uint32_t BandedPixel(int x, int y) {
    if (y >= 64) return 0x14000000u | 0x0000FFu;
    if (x < 64) return 0x08000000u | 0x00FF00u;
    return (x < 80 ? 0x04000000u : x < 90 ? 0x08000000u : 0x0C000000u) | 0xFF0000u;
}

class ScreenTest : public BackgroundFixture {
protected:
    void LoadBanded() {
        data.Write("t.bkg", TileFile(100, 70, BandedPixel));
        data.Write("d.txt", std::string("background t.bkg\n") + kCameraBlock);
        ASSERT_EQ(LoadError("d.txt"), "");
        // Distinct depths per index make the drawn depth recognisable.
        for (int k = 0; k < 256; ++k) background.depthZ[k] = 1.0f - static_cast<float>(k) / 256.0f;
    }
    int Count(const char* prefix) {
        const auto& t = nd->backend->trace;
        return static_cast<int>(std::count_if(t.begin(), t.end(), [&](const std::string& line) {
            return line.compare(0, std::strlen(prefix), prefix) == 0;
        }));
    }
    float LastZ() {
        ScreenVertex v;
        std::memcpy(&v, nd->backend->lastVertices.data(), sizeof v);
        return v.z;
    }
    uint32_t TexturePixel(const ScreenTile& tile, int x, int y) {
        const ImageDesc* image = renderDevice->TextureImage(tile.texture);
        uint32_t v;
        std::memcpy(&v, image->levels[0].data + y * image->levels[0].pitch + x * 4, 4);
        return v;
    }
};

TEST_F(ScreenTest, GridCoversTwiceTheScreenWithOneTextureATile) {
    Attach(std::make_unique<NullDevice>(DefaultNullBackendConfig(), 640));
    EXPECT_EQ(screen.columns, 22);
    EXPECT_EQ(screen.rows, 17);
    ASSERT_EQ(screen.tiles.size(), 22u * 17u);
    EXPECT_EQ(screen.textureFormatIndex, 0);
    for (const ScreenTile& tile : screen.tiles) {
        const ImageDesc* image = renderDevice->TextureImage(tile.texture);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 64);
        EXPECT_EQ(image->format, pixelFormatA8R8G8B8);
        EXPECT_EQ(tile.x, ScreenTile::kNone);
    }
    EXPECT_EQ(nd->backend->LiveTextures(), 22 * 17);
    screen.Free();
    EXPECT_EQ(nd->backend->LiveTextures(), 0);
    EXPECT_EQ(screen.tx, 0);
    EXPECT_EQ(screen.textureFormatIndex, -1);

    // A device without a 32-bit format with 8 alpha bits gets no tile textures.
    NullBackendConfig config = DefaultNullBackendConfig();
    config.caps.textureFormats = {pixelFormatX8R8G8B8, pixelFormatR5G6B5};
    Attach(std::make_unique<NullDevice>(config));
    EXPECT_EQ(screen.textureFormatIndex, -1);
    EXPECT_EQ(screen.tiles.front().texture, 0);
    EXPECT_EQ(nd->backend->LiveTextures(), 0);
}

TEST_F(ScreenTest, RingIndexingAndVisibleRange) {
    Attach(std::make_unique<NullDevice>(DefaultNullBackendConfig(), 640));
    screen.SetVisibleRect(-64, 0, 640, 480);
    EXPECT_EQ(screen.firstColumn, -2);
    EXPECT_EQ(screen.endColumn, 10);
    EXPECT_EQ(screen.firstRow, 0);
    EXPECT_EQ(screen.endRow, 8);
    EXPECT_FLOAT_EQ(screen.scaleX, 640.0f / 704.0f);
    EXPECT_FLOAT_EQ(screen.scaleY, 1.0f);
    EXPECT_EQ(&screen.TileAt(-2, 0), &screen.tiles[20]);
    EXPECT_EQ(&screen.TileAt(-1, -1), &screen.tiles[16 * 22 + 21]);
    EXPECT_EQ(&screen.TileAt(22 + 3, 17 * 2 + 1), &screen.tiles[22 + 3]);
    // A rectangle larger than the grid keeps its whole range: the ring's indices wrap round it.
    screen.SetVisibleRect(0, 0, 1 << 30, 1 << 30);
    EXPECT_EQ(screen.endColumn, (1 << 30) / 64);
    EXPECT_EQ(screen.endRow, (1 << 30) / 64);
    // A rectangle of no width keeps the last scale.
    screen.SetVisibleRect(5, 5, 5, 5);
    EXPECT_GT(screen.scaleX, 0.0f);
}

TEST_F(ScreenTest, BasePassUploadsOnlyWhatChangedAndDrawsAtTheFarthestDepth) {
    LoadBanded();
    screen.SetVisibleRect(0, 0, 800, 600);
    const int visible = 13 * 10;
    nd->backend->trace.clear();
    screen.DrawBaseLayer(UploadBackgroundTile, 0, 0);
    EXPECT_EQ(Count("updateTexture"), visible);
    EXPECT_EQ(Count("draw type=6"), visible);

    const ScreenTile& first = screen.TileAt(0, 0);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.minDepth, 8);
    EXPECT_EQ(first.maxDepth, 8);
    EXPECT_EQ(TexturePixel(first, 10, 10), BandedPixel(10, 10));
    const ScreenTile& second = screen.TileAt(1, 0);
    EXPECT_EQ(second.minDepth, 0);  // its pixels beyond the picture count
    EXPECT_EQ(second.maxDepth, 12);
    EXPECT_EQ(second.depthSet[0], (1u << 0) | (1u << 4) | (1u << 8) | (1u << 12));
    EXPECT_EQ(TexturePixel(second, 30, 5), BandedPixel(94, 5));
    // Outside the background: black with depth index 0.
    const ScreenTile& outside = screen.TileAt(5, 5);
    EXPECT_EQ(TexturePixel(outside, 0, 0), 0u);
    EXPECT_EQ(outside.maxDepth, 0);

    // Nothing changed: nothing is uploaded again.
    nd->backend->trace.clear();
    screen.DrawBaseLayer(UploadBackgroundTile, 0, 0);
    EXPECT_EQ(Count("updateTexture"), 0);
    // A tile an animation frame changed is uploaded again and its flag cleared.
    background.dirtyTiles[1] = 1;
    nd->backend->trace.clear();
    screen.DrawBaseLayer(UploadBackgroundTile, 0, 0);
    EXPECT_EQ(Count("updateTexture"), 1);
    EXPECT_EQ(background.dirtyTiles[1], 0);
    // After an invalidation every visible tile is uploaded.
    screen.InvalidateTiles();
    nd->backend->trace.clear();
    screen.DrawBaseLayer(UploadBackgroundTile, 0, 0);
    EXPECT_EQ(Count("updateTexture"), visible);

    // One tile filling the screen: drawn at the depth of its farthest index.
    screen.SetVisibleRect(0, 0, 64, 64);
    screen.DrawBaseLayer(UploadBackgroundTile, 0, 0);
    EXPECT_FLOAT_EQ(LastZ(), background.depthZ[8]);
    ScreenVertex v[4];
    std::memcpy(v, nd->backend->lastVertices.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[2].x, 800.0f);
    EXPECT_FLOAT_EQ(v[2].y, 600.0f);
    RenderDevice& d = *renderDevice;
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_CULLMODE), D3DCULL_CW);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_LASTPIXEL), 1u);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_ADDRESS), D3DTADDRESS_WRAP);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_MINFILTER), D3DTFN_LINEAR);
}

// A view three screens wide and high needs more tiles than the ring holds: every tile of it is still
// drawn, so the picture reaches the screen's right and bottom edges.
TEST_F(ScreenTest, AViewLargerThanTheGridIsDrawnToTheScreensEdges) {
    LoadBanded();
    ASSERT_EQ(screen.columns, 27);
    ASSERT_EQ(screen.rows, 21);
    screen.SetVisibleRect(0, 0, 3 * 800, 3 * 600);
    nd->backend->trace.clear();
    screen.DrawBaseLayer(UploadBackgroundTile, 0, 0);
    EXPECT_EQ(Count("draw type=6"), 38 * 29);
    ScreenVertex v[4];
    std::memcpy(v, nd->backend->lastVertices.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[0].x, 37 * 64 / 3.0f);
    EXPECT_FLOAT_EQ(v[2].x, 800.0f);
    EXPECT_FLOAT_EQ(v[2].y, 600.0f);
}

TEST_F(ScreenTest, DepthLayersDrawEachNearerIndexOfTouchedTiles) {
    LoadBanded();
    screen.SetVisibleRect(0, 0, 800, 600);
    screen.DrawBaseLayer(UploadBackgroundTile, 0, 0);
    // Nothing drawn over the background: no depth layers.
    nd->backend->trace.clear();
    screen.DrawDepthLayers();
    EXPECT_EQ(Count("draw"), 0);

    // Over tiles (0, 0) .. (3, 0): only tile (1, 0) has more than one depth index.
    screen.TouchRect(0.0f, 10.0f, 200.0f, 20.0f);
    EXPECT_TRUE(screen.TileAt(3, 0).touched);
    EXPECT_FALSE(screen.TileAt(4, 0).touched);
    EXPECT_FALSE(screen.TileAt(0, 1).touched);
    nd->backend->trace.clear();
    screen.DrawDepthLayers();
    EXPECT_EQ(Count("draw"), 3);  // depth indices 4, 8 and 12 above the farthest, 0
    EXPECT_FLOAT_EQ(LastZ(), background.depthZ[12]);
    RenderDevice& d = *renderDevice;
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ALPHAREF), 12u);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ALPHATESTENABLE), 0u);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ALPHAFUNC), D3DCMP_ALWAYS);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_CULLMODE), D3DCULL_CW);

    // The next base pass clears the flags.
    screen.DrawBaseLayer(UploadBackgroundTile, 0, 0);
    nd->backend->trace.clear();
    screen.DrawDepthLayers();
    EXPECT_EQ(Count("draw"), 0);

    // A rectangle outside the visible range flags nothing; NaN coordinates are harmless.
    screen.TouchRect(-500.0f, -500.0f, -400.0f, -400.0f);
    screen.TouchRect(NAN, NAN, NAN, NAN);
    EXPECT_TRUE(std::none_of(screen.tiles.begin(), screen.tiles.end(), [](const ScreenTile& t) { return t.touched; }));
}

TEST_F(ScreenTest, PlacementsFillTheirRowsFromEachBackground) {
    data.Write("s1.bkg", TileFile(70, 300, [](int, int) { return 0x10000001u; }));
    data.Write("s2.bkg", TileFile(70, 200, [](int, int) { return 0x20000002u; }));
    data.Write("s1.txt", std::string("background s1.bkg\n") + kCameraBlock);
    data.Write("s2.txt", std::string("background s2.bkg\n") + kCameraBlock);
    data.Write("main.txt", "addbkg s1.txt\naddbkg s2.txt\nbkgpos 1\nbkgpos 2\n");
    ASSERT_EQ(LoadError("main.txt"), "");
    screen.SetVisibleRect(0, 0, 800, 600);
    screen.DrawBaseLayer(UploadBackgroundTile, 0, 0);
    EXPECT_EQ(TexturePixel(screen.TileAt(0, 4), 0, 0), 0x10000001u);
    EXPECT_EQ(TexturePixel(screen.TileAt(0, 5), 0, 0), 0x20000002u);
    EXPECT_EQ(screen.TileAt(0, 5).minDepth, 0x20);
    EXPECT_EQ(TexturePixel(screen.TileAt(0, 9), 0, 0), 0u);
}

}  // namespace
