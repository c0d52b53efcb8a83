// The background's depth calibration and read-back on the Null device, the whole-bitmap
// preparation, and animation frames in tile and whole-bitmap mode.

#include <cmath>
#include <cstring>

#include "app/background_test_util.h"
#include "foundation/system/command_line.h"

namespace {

uint32_t Banded(int x, int y) {
    if (y >= 64) return 0x14000000u | 0x0000FFu;
    if (x < 64) return 0x08000000u | 0x00FF00u;
    return (x < 80 ? 0x04000000u : x < 90 ? 0x08000000u : 0x0C000000u) | 0xFF0000u;
}

uint32_t Pixel32(const ImageDesc& image, int x, int y) {
    uint32_t v;
    std::memcpy(&v, image.levels[0].data + y * image.levels[0].pitch + x * 4, 4);
    return v;
}

uint32_t RecordPixel(const uint8_t* record, int x, int y) {
    uint32_t v;
    std::memcpy(&v, record + kBackgroundTileHeaderBytes + (y * 64 + x) * 4, 4);
    return v;
}

// A windowed Null device of the given size.
std::unique_ptr<NullDevice> WindowedDevice(int width, int height) {
    NullBackendConfig config = WithPixels();  // the depth values are read back
    config.windowWidth = width;
    config.windowHeight = height;
    auto nd = std::make_unique<NullDevice>(config, 0);
    RenderDriver* tl = nd->device->drivers->next;
    nd->device->SetVideoMode(nullptr, tl, -1, 1);
    return nd;
}

class BackgroundDepthTest : public BackgroundFixture {
protected:
    void LoadTiles() {
        data.Write("t.bkg", TileFile(100, 70, Banded));
        data.Write("d.txt", std::string("background t.bkg\n") + kCameraBlock);
        ASSERT_EQ(LoadError("d.txt"), "");
    }
};

TEST_F(BackgroundDepthTest, DepthTableSpansTheProbedRangeFarToNear) {
    struct Case {
        const char* description;
        float far, near;
    } cases[] = {
        // Clip distances 400 .. 600; pulling the near clip to 300 puts index 255 (at 400) half way
        // into the depth range.
        {"sx 800\nsy 600\ncamera\npos 0 0 500\naim 0 0 0\np0 -1 0 -100\np1 1 0 -100\np2 0 1 -100\ndist -200\nend\n", 1.0f, 0.0f},
        {"sx 800\nsy 600\nadjustfcp 100\ncamera\npos 0 0 500\naim 0 0 0\np0 -1 0 -100\np1 1 0 -100\np2 0 1 -100\ndist -200\nend\n",
         1.0f, 0.5f},
        // Parallel: clip 0 .. 1000, gradient 100 .. 900.
        {"sx 800\nsy 600\ncamera\nparallel\ncb 1000\ncf 0\ngb 900\ngf 100\nend\n", 0.9f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Reset();
        data.Write("d.txt", c.description);
        ASSERT_EQ(LoadError("d.txt"), "");
        const float* z = background.depthZ;
        EXPECT_NEAR(z[0], c.far, 2e-3f);
        EXPECT_NEAR(z[255], c.near, 2e-3f);
        for (int i = 1; i < 256; ++i) {
            ASSERT_LE(z[i], z[i - 1]) << i;
            ASSERT_GE(z[i], 0.0f);
        }
    }
}

TEST_F(BackgroundDepthTest, DepthValuesAreReadBackFromTheDepthBuffer) {
    data.Write("d.txt", std::string("sx 800\nsy 600\n") + kCameraBlock);
    ASSERT_EQ(LoadError("d.txt"), "");
    ASSERT_TRUE(background.ReadDepthValues(*renderDevice));
    EXPECT_EQ(background.depthFormat.bitsPerPixel, 32);
    for (int i : {0, 100, 255})
        EXPECT_EQ(background.depthValues[i] & 0xFFFFFF,
                  static_cast<uint32_t>(std::lround(static_cast<double>(background.depthZ[i]) * 0xFFFFFF)))
            << i;

    // A 16-bit depth buffer gives 16-bit values.
    NullBackendConfig config = WithPixels();  // the depth values are read back
    config.depthBits = 16;
    Attach(std::make_unique<NullDevice>(config));
    ASSERT_EQ(LoadError("d.txt"), "");
    ASSERT_TRUE(background.ReadDepthValues(*renderDevice));
    EXPECT_EQ(background.depthValues[0] & 0xFFFF,
              static_cast<uint32_t>(std::lround(static_cast<double>(background.depthZ[0]) * 0xFFFF)));
    EXPECT_EQ(background.depthValues[0] >> 16, 0u);

    // Fewer than 16 depth bits or a back buffer narrower than 256 pixels: no values.
    nd->device->depthBits = 8;
    EXPECT_FALSE(background.ReadDepthValues(*renderDevice));
    EXPECT_EQ(background.depthValues[0], 0u);
    EXPECT_EQ(background.depthFormat.bitsPerPixel, 0);
    Attach(WindowedDevice(200, 150));
    ASSERT_EQ(renderDevice->width, 200);
    ASSERT_EQ(LoadError("d.txt"), "");
    EXPECT_FALSE(background.ReadDepthValues(*renderDevice));
    Attach(WindowedDevice(256, 1));
    ASSERT_EQ(LoadError("d.txt"), "");
    EXPECT_TRUE(background.ReadDepthValues(*renderDevice));
}

TEST_F(BackgroundDepthTest, WholeBitmapsAreBuiltFromTheTiles) {
    for (int bits : {32, 16}) {
        SCOPED_TRACE(bits);
        // A device without a tile texture format switches every later load to whole bitmaps.
        NullBackendConfig config = WithPixels();  // the depth values are read back
        config.caps.textureFormats = {pixelFormatX8R8G8B8, pixelFormatR5G6B5};
        Attach(std::make_unique<NullDevice>(config, 800, bits));
        LoadTiles();
        EXPECT_EQ(old2dMode, 1);
        EXPECT_TRUE(background.tileData.empty());
        ASSERT_NE(background.bitmap, nullptr);
        ASSERT_NE(background.depthBitmap, nullptr);
        const ImageDesc& picture = background.bitmap->desc;
        EXPECT_EQ(picture.width, 100);
        EXPECT_EQ(picture.height, 70);
        if (bits == 32) {
            EXPECT_EQ(picture.format, pixelFormatX8R8G8B8);
            EXPECT_EQ(Pixel32(picture, 10, 10) & 0xFFFFFF, 0x00FF00u);
            EXPECT_EQ(Pixel32(picture, 99, 69) & 0xFFFFFF, 0x0000FFu);
        } else {
            EXPECT_EQ(picture.format, pixelFormatR5G6B5);
            uint16_t v;
            std::memcpy(&v, picture.levels[0].data + 10 * picture.levels[0].pitch + 85 * 2, 2);
            EXPECT_EQ(v, 0xF800);
        }
        const ImageDesc& depth = background.depthBitmap->desc;
        EXPECT_EQ(depth.width, 100);
        EXPECT_EQ(Pixel32(depth, 10, 10), background.depthValues[8]);
        EXPECT_EQ(Pixel32(depth, 95, 10), background.depthValues[12]);
        EXPECT_EQ(Pixel32(depth, 99, 69), background.depthValues[20]);
        EXPECT_NE(background.depthValues[8], background.depthValues[12]);
    }

    // On a device with the tiles' format, the "-old2d" switch prepares whole bitmaps as well and
    // keeps the tiles; the whole-bitmap mode stays off, so the tiles are what the tile passes draw.
    Attach(std::make_unique<NullDevice>(WithPixels()));
    const char* argv[] = {"veltor", "-old2d"};
    InitCommandLine(2, argv);
    LoadTiles();
    InitCommandLine(0, nullptr);
    EXPECT_EQ(old2dMode, 0);
    EXPECT_NE(background.bitmap, nullptr);
    EXPECT_FALSE(background.tileData.empty());
}

TEST_F(BackgroundDepthTest, WholeBitmapModeExpandsTheGradientAndFramesCarryTheirDepth) {
    data.Write("p.tga", PictureTga(8, 8, [](int, int) { return 0x405060u; }));
    data.Write("g.tga", DepthTga(8, 8, [](int x, int) { return static_cast<uint8_t>(x * 10); }));
    data.Write("d.txt", std::string("bitmap p.tga\ngradient g.tga\nbitmap \"\"\n") + kCameraBlock);
    old2dMode = 1;
    ASSERT_EQ(LoadError("d.txt"), "");
    ASSERT_NE(background.bitmap, nullptr);
    EXPECT_EQ(background.bitmap->desc.format, pixelFormatX8R8G8B8);
    ASSERT_NE(background.depthBitmap, nullptr);
    EXPECT_EQ(Pixel32(background.depthBitmap->desc, 3, 5), background.depthValues[30]);

    data.Write("f.tga", PictureTga(2, 2, [](int, int) { return 0x30ABCDEFu; }, 32));
    std::unique_ptr<Bitmap> frame = background.LoadAnimFrame("f.tga", 6, 6);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->desc.format, pixelFormatX8R8G8B8);
    ASSERT_NE(frame->companion, nullptr);
    EXPECT_EQ(Pixel32(frame->companion->desc, 1, 1), background.depthValues[0x30]);
    background.DrawAnimFrame(*frame, 6, 6);
    EXPECT_EQ(Pixel32(background.bitmap->desc, 7, 7) & 0xFFFFFF, 0xABCDEFu);
    EXPECT_EQ(Pixel32(background.bitmap->desc, 5, 5) & 0xFFFFFF, 0x405060u);
    EXPECT_EQ(Pixel32(background.depthBitmap->desc, 7, 7), background.depthValues[0x30]);
    EXPECT_EQ(Pixel32(background.depthBitmap->desc, 5, 6), background.depthValues[50]);

    // Without a usable read-back the depth image is dropped.
    nd->device->depthBits = 8;
    Reset();
    old2dMode = 1;
    ASSERT_EQ(LoadError("d.txt"), "");
    EXPECT_NE(background.bitmap, nullptr);
    EXPECT_EQ(background.depthBitmap, nullptr);
}

TEST_F(BackgroundDepthTest, TileModeFramesTakeOrGiveDepthAndMarkTheirTiles) {
    LoadTiles();
    ASSERT_FALSE(background.tileData.empty());
    // Without alpha, a frame takes the depth indices of the background under it. 10 x 10 at
    // (-5, 60) covers tile column 0 and rows 0 and 1.
    data.Write("f.tga", PictureTga(10, 10, [](int, int) { return 0x123456u; }));
    std::unique_ptr<Bitmap> frame = background.LoadAnimFrame("f.tga", -5, 60);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->desc.format, pixelFormatA8R8G8B8);
    EXPECT_EQ(Pixel32(frame->desc, 5, 0), 0x08123456u);
    EXPECT_EQ(Pixel32(frame->desc, 5, 4), 0x14123456u);
    background.DrawAnimFrame(*frame, -5, 60);
    const int columns = background.dirtyColumns;
    EXPECT_EQ(background.dirtyTiles[0], 1);
    EXPECT_EQ(background.dirtyTiles[columns], 1);
    EXPECT_EQ(background.dirtyTiles[1], 0);
    EXPECT_EQ(background.dirtyTiles[columns + 1], 0);
    EXPECT_EQ(RecordPixel(background.GetTile(0, 0), 0, 60), 0x08123456u);
    EXPECT_EQ(RecordPixel(background.GetTile(0, 0), 5, 60), 0x0800FF00u);
    EXPECT_EQ(RecordPixel(background.GetTile(0, 1), 4, 5), 0x14123456u);

    // With alpha, the frame's own depth indices (cut to multiples of 4) widen the tiles' ranges.
    data.Write("a.tga", PictureTga(4, 4, [](int, int) { return 0x87000000u | 0x010203u; }, 32));
    frame = background.LoadAnimFrame("a.tga", 70, 10);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Pixel32(frame->desc, 0, 0), 0x84010203u);
    BackgroundTile t = BackgroundTile::Read(background.GetTile(1, 0));
    EXPECT_EQ(t.minDepth, 0);
    EXPECT_EQ(t.maxDepth, 0x84);
    EXPECT_TRUE(t.depthSet[0x84 >> 5] & (1u << (0x84 & 31)));
    EXPECT_TRUE(t.depthSet[0] & (1u << 12));
    background.DrawAnimFrame(*frame, 70, 10);
    EXPECT_EQ(RecordPixel(background.GetTile(1, 0), 6, 10), 0x84010203u);
    EXPECT_EQ(background.dirtyTiles[1], 1);

    // Frames far outside the picture touch nothing.
    background.DrawAnimFrame(*frame, -1000, 5000);
    background.DrawAnimFrame(*frame, INT32_MAX - 2, INT32_MIN + 1);
}

}  // namespace
