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
#include <vector>

#include "demo_location_gl.h"
#include "app/view/background.h"
#include "app/shell/developer_mode.h"
#include "app/shell/frame_loop.h"
#include "app/shell/shell_state.h"
#include "app/textures/tga_file_writer.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/images/image_desc.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "world/hero_control_fixture.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

constexpr int kOverlayWidth = 320;
constexpr int kOverlayHeight = 240;

struct BrushPixels {
    int green = 0, yellow = 0, red = 0;
    std::vector<uint32_t> frame;
};

class EditorOverlayGl : public DemoLocationGlTest {
protected:
    EditorOverlayGl() : DemoLocationGlTest(kOverlayWidth, kOverlayHeight) {}

    void SetUp() override {
        DemoLocationGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        hero_test::HeroScene::ResetShared();
        developerMode = 1;
    }
    void TearDown() override {
        developerMode = 0;
        hero_test::HeroScene::ResetShared();
        gameSession.currentLocation = nullptr;
        DemoLocationGlTest::TearDown();
    }

    // One turn of the game loop with the mouse resting over the middle of the view.
    void Frame(Location& location) {
        frameTime = realFrameTime = 1.0 / 30.0;
        gameTime += realFrameTime;
        SDL_Event motion = {};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = kOverlayWidth / 2;
        motion.motion.y = kOverlayHeight / 2;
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
    // The rim's dots are faint (their alpha is the brush's weight there), so they count where the
    // pixel turned redder than in the frame before (given as before).
    BrushPixels Count(const char* file, const BrushPixels* before) {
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
                const size_t i = n.frame.size();
                if (before && i < before->frame.size()) {
                    const uint32_t o = before->frame[i];
                    const int r0 = (o >> 16) & 0xFF, g0 = (o >> 8) & 0xFF;
                    n.red += r - r0 > 30 && g <= g0 + 5;
                }
                n.frame.push_back(c);
            }
        if (file) {
            const std::filesystem::path path = std::filesystem::absolute(file);
            EXPECT_TRUE(WriteTgaFile(path.string().c_str(), picture));
            std::printf("frame written to %s\n", path.string().c_str());
        }
        device->UnlockBackBuffer();
        return n;
    }
};

TEST_F(EditorOverlayGl, TheRaiseBrushShowsOnTheDemoGround) {
    {
        Location location;
        ASSERT_NO_FATAL_FAILURE(LoadDemo(location));
        // The level's own pictures: the demo's hero and actors, who walk and follow, stay out of them.
        location.dynamicObjects->Clear();
        gameSession.currentLocation = &location;
        // Looking down on the valley floor west of the plateau.
        location.camera.ResetAngles();
        location.camera.target = {250.0f, location.GroundHeightAt(250.0f, 0.0f), 0.0f};
        location.camera.UpdateView();
        location.frameNumber = -1;

        Frame(location);
        ASSERT_TRUE(location.editMode) << "developer mode opens the editor";
        const BrushPixels without = Count(nullptr, nullptr);

        location.editorTool = 1;
        location.brushShape = 0x12;
        location.brushSize = 4;
        for (int frame = 0; frame < 30 && !HasFatalFailure(); ++frame) Frame(location);
        ASSERT_NE(location.brushCentre, nullptr) << "the mouse is over the ground";
        const BrushPixels with = Count("editor_overlay_gl.tga", &without);
        EXPECT_GT(with.green, without.green + 20) << "the brush's lines";
        EXPECT_GT(with.yellow, without.yellow + 20) << "the dots inside the brush";
        EXPECT_GT(with.red, 50) << "the dots on its rim";

        gameSession.currentLocation = nullptr;
        location.Clear();
    }
}

}  // namespace
