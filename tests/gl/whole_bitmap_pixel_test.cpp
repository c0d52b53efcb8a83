// The frame of the program on the GL backend shows a background's whole bitmaps (with their depth
// in the depth buffer and the animation frames painted into them) and a script's replacement
// bitmap at its origin, read back from the back and depth buffers.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/background_test_util.h"
#include "app/shell/console.h"
#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "app/view/background.h"
#include "app/view/screen.h"
#include "app/view/view_mapping.h"
#include "foundation/system/command_line.h"
#include "platform/lua/script_compat.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/render_device.h"
#include "platform/settings_store.h"

namespace {

// The depth values are read back from a row of 256 pixels: the screen is wider.
constexpr int kScreenWidth = 320, kScreenHeight = 240;
constexpr uint32_t kLeft = 0xC02010u, kRight = 0x1040E0u, kFrame = 0x30D040u;

// Left of x = 80 one colour at depth index 40, right of it another at index 200.
uint32_t RoomPixel(int x, int) { return x < 80 ? 0x28000000u | kLeft : 0xC8000000u | kRight; }

std::unique_ptr<RenderBackend> MakeGl() { return std::make_unique<GlBackend>(); }

class GlBackgroundFrameTest : public testing::Test {
protected:
    void SetUp() override {
        data.Write("data\\local\\strings.txt", "gameTitle = \"Veltor\"\n");
        data.Write("data\\local\\strings_edit.txt", "");
        data.Write("data\\local\\strings_errors.txt", "");
        data.Write("data\\bk\\room.bkg", TileFile(kScreenWidth, kScreenHeight, RoomPixel));
        data.Write("data\\bk\\room.txt", std::string("background data\\bk\\room.bkg\n") + kCameraBlock);
        setenv("VELTOR_DATA_DIR", (data.dir / "user").c_str(), 1);
        savedStore = settingsStore();
        settingsStore() = SettingsStore((data.dir / "config").string());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        GlBackend::PrepareWindow(false);
        window = SDL_CreateWindow("background", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderBackendFactory = MakeGl;
    }
    void TearDown() override {
        ShutdownApplication();
        console->state = Console::Closed;
        quitState = 0;
        old2dMode = 0;
        bkgViewport = {};
        renderBackendFactory = nullptr;
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("VELTOR_DATA_DIR");
        settingsStore() = savedStore;
        InitCommandLine(0, nullptr);
    }

    void Start(std::vector<const char*> switches) {
        switches.insert(switches.begin(), "veltor");
        InitCommandLine(static_cast<int>(switches.size()), switches.data());
        InitApplication(window, false);
        ASSERT_NE(renderDevice, nullptr);
        ASSERT_EQ(renderDevice->width, kScreenWidth);
    }
    // The device as one without the tiles' texture format: the screen grid gets no textures, and
    // the next full load turns the whole-bitmap mode on.
    void WithoutTileTextureFormat() {
        std::vector<PixelFormat>& formats = renderDevice->textureFormats;
        formats.erase(std::remove(formats.begin(), formats.end(), pixelFormatA8R8G8B8), formats.end());
        screen.Resize();
        ASSERT_EQ(screen.textureFormatIndex, -1);
    }
    void Run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(scriptState, code.c_str()), 0) << lua_tostring(scriptState, -1);
    }
    // One frame drawn (not presented), then the back buffer's colours, top row first.
    std::vector<uint32_t> Frame() {
        if (tickCount == 0) tickCount = 1;  // the ticker has ticked
        FrameRender(false);
        std::vector<uint32_t> out;
        ImageDesc image;
        if (!renderDevice->LockBackBuffer(image, 0)) return out;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                uint32_t c;
                std::memcpy(&c, image.levels[0].data + y * image.levels[0].pitch + x * 4, 4);
                out.push_back(c & 0xFFFFFFu);
            }
        renderDevice->UnlockBackBuffer();
        return out;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels.empty() ? 0xDEADu : pixels[static_cast<size_t>(y) * kScreenWidth + x];
    }
    uint32_t DepthAt(int x, int y) {
        ImageDesc image;
        if (!renderDevice->LockDepthBuffer(image, 0)) return 0;
        uint32_t v;
        std::memcpy(&v, image.levels[0].data + y * image.levels[0].pitch + x * 4, 4);
        renderDevice->UnlockDepthBuffer();
        return v;
    }

    DataFolder data;
    SettingsStore savedStore{""};
    SDL_Window* window = nullptr;
};

// On a device without the tiles' texture format a placed background is prepared as whole bitmaps,
// which are what the frame shows, its depth image in the depth buffer.
TEST_F(GlBackgroundFrameTest, WholeBitmapsShowWithTheirDepth) {
    data.Write("data\\bk\\placed.txt", "addbkg data\\bk\\room.txt\nbkgpos 1\n");
    Start({});
    WithoutTileTextureFormat();
    Run("BkgLoad('data\\\\bk\\\\placed.txt')");
    ASSERT_EQ(old2dMode, 1);
    ASSERT_EQ(background.placements.size(), 1u);
    const Background& room = *background.placements[0].background;
    ASSERT_NE(room.bitmap, nullptr);
    ASSERT_TRUE(room.HasDepthValuesImage());
    ASSERT_NE(room.depthValues[40], room.depthValues[200]);

    const std::vector<uint32_t> pixels = Frame();
    EXPECT_EQ(At(pixels, 5, 5), kLeft);
    EXPECT_EQ(At(pixels, 79, 119), kLeft);
    EXPECT_EQ(At(pixels, 80, 0), kRight);
    EXPECT_EQ(At(pixels, 159, 60), kRight);
    // The depth buffer keeps 24 bits through GL's conversions: a value may come back a step off.
    EXPECT_NEAR(DepthAt(5, 5), room.depthValues[40], 2);
    EXPECT_NEAR(DepthAt(150, 100), room.depthValues[200], 2);

    // Scrolled by the scripts' viewport, as the tiles would be.
    Run("BkgSetViewport(40, 0)");
    const std::vector<uint32_t> scrolled = Frame();
    EXPECT_EQ(At(scrolled, 39, 10), kLeft);
    EXPECT_EQ(At(scrolled, 40, 10), kRight);
    EXPECT_NEAR(DepthAt(40, 10), room.depthValues[200], 2);
}

// An animation frame painted over a background shown as whole bitmaps reaches the screen.
TEST_F(GlBackgroundFrameTest, FramesPaintedIntoWholeBitmapsShow) {
    data.Write("data\\bk\\frame.tga", PictureTga(10, 6, [](int, int) { return 0xFF000000u | kFrame; }));
    Start({});
    WithoutTileTextureFormat();
    // Loaded in full, as a background is until start-up makes the program's one set only its view.
    background.cameraOnly = 0;
    Run("BkgLoad('data\\\\bk\\\\room.txt')\n"
        "f = BkgLoadAnimFrame('data\\\\bk\\\\frame.tga', 70, 30)\n"
        "BkgDrawAnimFrame(f, 70, 30)");
    ASSERT_EQ(old2dMode, 1);
    const std::vector<uint32_t> pixels = Frame();
    EXPECT_EQ(At(pixels, 70, 30), kFrame);
    EXPECT_EQ(At(pixels, 79, 35), kFrame);
    EXPECT_EQ(At(pixels, 69, 30), kLeft);
    EXPECT_EQ(At(pixels, 80, 36), kRight);
}

// With the tiles' format, "-old2d" prepares the whole bitmaps too but leaves the whole-bitmap mode off:
// the tiles are kept, and the script's tile pass draws them.
TEST_F(GlBackgroundFrameTest, UnderOld2dTheTilePassStillDraws) {
    Start({"-old2d"});
    background.cameraOnly = 0;  // loaded in full, as in the test above
    Run("BkgLoad('data\\\\bk\\\\room.txt')\n"
        "BkgSetClearColor(RGBA(0, 0, 1, 1))\n"
        "function Render() BkgDraw1() end");
    EXPECT_EQ(old2dMode, 0);
    ASSERT_FALSE(background.tileData.empty());
    EXPECT_NE(background.bitmap, nullptr);
    const std::vector<uint32_t> pixels = Frame();
    EXPECT_EQ(At(pixels, 5, 5), kLeft);
    EXPECT_EQ(At(pixels, 150, 100), kRight);
}

// A script's bitmap shows at its origin in place of the background; the rest of the screen is not
// cleared. Without it the frame is cleared again.
TEST_F(GlBackgroundFrameTest, AScriptBitmapShowsAtItsOrigin) {
    data.Write("data\\bk\\sign.tga", PictureTga(20, 10, [](int x, int) { return x < 10 ? 0xFFFFFF00u : 0xFF00FFFFu; }));
    Start({});
    Run("BkgSetClearColor(RGBA(0, 0, 1, 1))");
    EXPECT_EQ(At(Frame(), 45, 25), 0x0000FFu);
    Run("sign = LoadBitmap('data\\\\bk\\\\sign.tga')\nSetBkgBitmap(sign)\nSetBkgOrigin(40, 20)");
    std::vector<uint32_t> pixels = Frame();
    EXPECT_EQ(At(pixels, 40, 20), 0xFFFF00u);
    EXPECT_EQ(At(pixels, 49, 29), 0xFFFF00u);
    EXPECT_EQ(At(pixels, 50, 20), 0x00FFFFu);
    EXPECT_EQ(At(pixels, 59, 29), 0x00FFFFu);
    EXPECT_EQ(At(pixels, 39, 20), 0x0000FFu) << "left as the frame before drew it";
    EXPECT_EQ(At(pixels, 60, 30), 0x0000FFu);
    // SetBkgBitmap puts the origin back at the top-left corner.
    Run("SetBkgBitmap(sign)");
    pixels = Frame();
    EXPECT_EQ(At(pixels, 0, 0), 0xFFFF00u);
    EXPECT_EQ(At(pixels, 19, 9), 0x00FFFFu);
    Run("SetBkgBitmap(nil)");
    EXPECT_EQ(At(Frame(), 5, 5), 0x0000FFu);
}

}  // namespace
