// The demo location in the editor on headless GL: with the raise tool and the mouse over the middle
// of the view, the frame shows the brush's green lines and its yellow and red dots on the ground.
// The frame is written as a TGA for a person to look at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/background.h"
#include "app/developer_mode.h"
#include "app/frame_loop.h"
#include "app/shell_state.h"
#include "app/tga_file_writer.h"
#include "foundation/basic_draw.h"
#include "foundation/fast_math.h"
#include "foundation/image_desc.h"
#include "foundation/texture_ref.h"
#include "game/game_session_placeholder.h"
#include "gui/gui_manager.h"
#include "platform/path_resolver.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/render_device.h"
#include "world/hero_control_fixture.h"
#include "world/location.h"
#include "world/terrain_model_library.h"
#include "world/terrain_texture_library.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr const char* kDemo = "data\\levels\\demo\\demo.trn";

struct BrushPixels {
    int green = 0, yellow = 0, red = 0;
};

class EditorOverlayGl : public testing::Test {
protected:
    void SetUp() override {
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(repository / "data" / "levels" / "demo" / "demo.trn"))
            GTEST_SKIP() << "the demo location is made by the build's demo_location target";
        previousRoot = DataRoot();
        SetDataRoot(repository.string());
        ClearPathCache();

        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        GlBackend::PrepareWindow(false);
        window = SDL_CreateWindow("editor overlay", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        device = std::make_unique<RenderDevice>(std::make_unique<GlBackend>());
        ASSERT_TRUE(device->Init());
        ASSERT_EQ(device->SetVideoMode(window, device->drivers, -1, 1), 0);
        InitMathTables();
        renderDevice = device.get();
        sharedVertexBuffer = device->CreateVertexBuffer(kSharedVertexFormat, kSharedVertexCapacity, 36);
        sharedVertexBuffer2 = device->CreateVertexBuffer(kSharedVertexFormat2, 1024, 44);
        screenVertexBuffer = device->CreateVertexBuffer(kScreenVertexFormat, 1024, 28);
        cachedStateKey = 0;
        background.ResetView(1.0f);
        hero_test::HeroScene::ResetShared();
        developerMode = 1;
    }
    void TearDown() override {
        developerMode = 0;
        hero_test::HeroScene::ResetShared();
        gameSession.currentLocation = nullptr;
        if (device) {
            for (int* buffer : {&sharedVertexBuffer, &sharedVertexBuffer2, &screenVertexBuffer}) {
                if (*buffer) device->ReleaseVertexBuffer(*buffer);
                *buffer = 0;
            }
        }
        renderDevice = nullptr;
        cachedStateKey = 0;
        device.reset();
        if (window) SDL_DestroyWindow(window);
        if (!previousRoot.empty() || !repository.empty()) {
            SetDataRoot(previousRoot);
            ClearPathCache();
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // One turn of the game loop with the mouse resting over the middle of the view.
    void Frame(Location& location) {
        frameTime = realFrameTime = 1.0 / 30.0;
        gameTime += realFrameTime;
        SDL_Event motion = {};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = kWidth / 2;
        motion.motion.y = kHeight / 2;
        hero_test::Feed(motion);
        hero_test::NextInputFrame();
        guiManager.mouseFree = true;
        location.Update();
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        ASSERT_TRUE(device->BeginScene());
        location.Render(0);
        device->EndScene();
    }
    // The pixels of the brush's colours in the back buffer; with a file name the frame is written.
    BrushPixels Count(const char* file) {
        BrushPixels n;
        ImageDesc picture;
        if (!device->LockBackBuffer(picture, 0)) return n;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                uint32_t c;
                std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                n.green += g > 200 && r < 60 && b < 60;
                n.yellow += r > 200 && g > 200 && b < 60;
                n.red += r > 200 && r - g > 80 && r - b > 80;  // the rim's dots are half transparent
            }
        if (file) {
            const std::filesystem::path path = std::filesystem::absolute(file);
            EXPECT_TRUE(WriteTgaFile(path.string().c_str(), picture));
            std::printf("frame written to %s\n", path.string().c_str());
        }
        device->UnlockBackBuffer();
        return n;
    }

    std::filesystem::path repository;
    std::string previousRoot;
    SDL_Window* window = nullptr;
    std::unique_ptr<RenderDevice> device;
};

TEST_F(EditorOverlayGl, TheRaiseBrushShowsOnTheDemoGround) {
    TerrainTextureLibrary textures;
    TerrainModelLibrary models;
    ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\default.txrs"));
    models.Load("data\\Terrain_Mdl\\default.mdls");
    {
        Location location;
        location.terrainTextureLibrary = &textures;
        location.terrainModelLibrary = &models;
        ASSERT_TRUE(location.Load(kDemo, nullptr, 0, 0));
        gameSession.currentLocation = &location;
        // Looking down on the valley floor west of the plateau.
        location.camera.ResetAngles();
        location.camera.target = {250.0f, location.GroundHeightAt(250.0f, 0.0f), 0.0f};
        location.camera.UpdateView();
        location.frameNumber = -1;

        Frame(location);
        ASSERT_TRUE(location.editMode) << "developer mode opens the editor";
        const BrushPixels without = Count(nullptr);

        location.editorTool = 1;
        location.brushShape = 0x12;
        location.brushSize = 4;
        for (int frame = 0; frame < 30 && !HasFatalFailure(); ++frame) Frame(location);
        ASSERT_NE(location.brushCentre, nullptr) << "the mouse is over the ground";
        const BrushPixels with = Count("editor_overlay_gl.tga");
        EXPECT_GT(with.green, without.green + 20) << "the brush's lines";
        EXPECT_GT(with.yellow, without.yellow + 20) << "the dots inside the brush";
        EXPECT_GT(with.red, without.red + 10) << "the dots on its rim";

        gameSession.currentLocation = nullptr;
        location.Clear();
    }
    textures.Clear();
    models.Clear();
}

}  // namespace
