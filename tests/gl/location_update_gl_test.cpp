// The demo location played for 300 frames on headless GL the way the session plays the current
// location: each frame the input snapshot, the location's frame step and its drawing. A left click
// on the ground in front of the hero gives it a walk order; the last frame is written as a TGA for a
// person to look at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "demo_location_gl.h"
#include "app/view/background.h"
#include "app/shell/frame_loop.h"
#include "app/shell/shell_state.h"
#include "app/textures/tga_file_writer.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/images/image_desc.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/navigation_map.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "world/hero_control_fixture.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

using hero_test::RecordingHero;

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
constexpr int kFrames = 300;
constexpr int kClickFrame = 60;

class LocationUpdateGl : public DemoLocationGlTest {
protected:
    LocationUpdateGl() : DemoLocationGlTest(kFrameWidth, kFrameHeight) {}

    void SetUp() override {
        DemoLocationGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        hero_test::HeroScene::ResetShared();
    }
    void TearDown() override {
        hero_test::HeroScene::ResetShared();
        gameSession.currentLocation = nullptr;
        DemoLocationGlTest::TearDown();
    }

    // One turn of the game loop for the location: the input snapshot, the frame step, the drawing.
    void Frame(Location& location) {
        frameTime = realFrameTime = 1.0 / 30.0;
        gameTime += realFrameTime;
        hero_test::NextInputFrame();
        guiManager.mouseFree = true;  // no window took the mouse
        location.Update();
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        ASSERT_TRUE(device->BeginScene());
        location.Render(0);
        device->EndScene();
    }
};

TEST_F(LocationUpdateGl, ClickOnTheGroundOfTheDemoWalksTheHero) {
    {
        Location location;
        ASSERT_NO_FATAL_FAILURE(LoadDemo(location));
        gameSession.currentLocation = &location;

        // The hero on the valley floor west of the plateau, the camera behind it as on entering.
        auto* hero = new RecordingHero;
        hero->ownName = "hero";
        hero->position = {250.0f, location.GroundHeightAt(250.0f, 0.0f), 0.0f};
        location.dynamicObjects->Add(hero, true);
        location.SetHero(hero);
        NavigationMap& map = *location.navigationMap;
        hero->currentCell = map.NearestQuad(hero->position, 1, nullptr, 0) ? map.lastQuad : nullptr;
        location.camera.ResetAngles();
        location.camera.target = hero->position;
        location.camera.UpdateView();
        location.frameNumber = -1;

        for (int frame = 0; frame < kFrames; ++frame) {
            // Below the middle of the view lies the ground between the camera and the hero.
            if (frame == kClickFrame) hero_test::Button(true, SDL_BUTTON_LEFT, kFrameWidth / 2, kFrameHeight * 2 / 3);
            if (frame == kClickFrame + 2) hero_test::Button(false, SDL_BUTTON_LEFT, kFrameWidth / 2, kFrameHeight * 2 / 3);
            Frame(location);
            if (HasFatalFailure()) break;
        }
        EXPECT_EQ(location.frameNumber, kFrames);

        int walks = 0;
        for (const std::string& order : hero->ownLog)
            if (order.rfind("walk ", 0) == 0 && order.find(" cell 60") != std::string::npos) ++walks;
        EXPECT_GE(walks, 1) << "the hero recorded no walk order on the network";

        std::set<uint32_t> colours;
        ImageDesc picture;
        ASSERT_TRUE(device->LockBackBuffer(picture, 0));
        for (int y = 0; y < picture.height; y += 4)
            for (int x = 0; x < picture.width; x += 4) {
                uint32_t c;
                std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
                colours.insert(c & 0xFFFFFFu);
            }
        const std::filesystem::path file = std::filesystem::absolute("location_update_gl.tga");
        EXPECT_TRUE(WriteTgaFile(file.string().c_str(), picture));
        device->UnlockBackBuffer();
        std::printf("last frame written to %s\n", file.string().c_str());
        EXPECT_GT(colours.size(), 16u) << "the valley, not one flat colour";

        gameSession.currentLocation = nullptr;
        location.Clear();
    }
}

}  // namespace
