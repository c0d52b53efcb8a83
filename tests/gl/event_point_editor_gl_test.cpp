// The demo location in the cutscene edit mode on headless GL: the lake shore event's cylinder shows
// round its point, its point id is written beside it and the mode's state line is at the top left.
// The frame is written as a TGA for a person to look at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "demo_location_gl.h"
#include "app/draw/font.h"
#include "app/draw/immediate_draw.h"
#include "app/shell/developer_mode.h"
#include "app/shell/frame_loop.h"
#include "app/textures/tga_file_writer.h"
#include "app/view/view_mapping.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/images/image_desc.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "support/scoped_value.h"
#include "world/hero_control_fixture.h"
#include "world/location/location.h"

namespace {

constexpr int kPointViewWidth = 320;
constexpr int kPointViewHeight = 240;

class EventPointEditorGl : public DemoLocationGlTest {
protected:
    EventPointEditorGl() : DemoLocationGlTest(kPointViewWidth, kPointViewHeight) {}

    void SetUp() override {
        DemoLocationGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        hero_test::HeroScene::ResetShared();
        developerMode = 1;
        // The events find their functions' declarations, as at the program's start.
        actionRegistry.Destroy();
        ActionRegistry::Build();
        std::string characters;
        for (char c = ' '; c <= '~'; ++c) characters += c;
        // The font image tools/fontgen draws as the build runs.
        if (std::filesystem::exists(repository / "data" / "fonts" / "default.tga")) {
            font.Load("data\\fonts\\default.tga", characters.c_str());
            fontInUse.emplace(guiFont, &font);
        }
    }
    void TearDown() override {
        fontInUse.reset();
        font.Free();
        developerMode = 0;
        actionRegistry.Destroy();
        hero_test::HeroScene::ResetShared();
        gameSession.currentLocation = nullptr;
        DemoLocationGlTest::TearDown();
    }

    void Frame(Location& location) {
        frameTime = realFrameTime = 1.0 / 30.0;
        gameTime += realFrameTime;
        hero_test::NextInputFrame();
        location.Update();
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        ASSERT_TRUE(device->BeginScene());
        location.Render(0);
        // The editor's texts, drawn over the view as the program's scene does.
        Begin2D();
        location.DrawOverlay();
        End2D();
        device->EndScene();
    }
    std::vector<uint32_t> Pixels(const char* file) {
        std::vector<uint32_t> pixels;
        ImageDesc picture;
        if (!device->LockBackBuffer(picture, 0)) return pixels;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                uint32_t c;
                std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
                pixels.push_back(c);
            }
        if (file) {
            const std::filesystem::path path = std::filesystem::absolute(file);
            EXPECT_TRUE(WriteTgaFile(path.string().c_str(), picture));
            std::printf("frame written to %s\n", path.string().c_str());
        }
        device->UnlockBackBuffer();
        return pixels;
    }
    // Pixels inside the rectangle that the second frame changed by more than a little.
    static int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0, int x1, int y1) {
        int changed = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, kPointViewHeight); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, kPointViewWidth); ++x) {
                const size_t i = static_cast<size_t>(y) * kPointViewWidth + x;
                if (i >= a.size() || i >= b.size()) continue;
                int difference = 0;
                for (int shift : {0, 8, 16}) difference += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
                changed += difference > 40;
            }
        return changed;
    }

    Font font;
    std::optional<ScopedValue<Font*>> fontInUse;
};

TEST_F(EventPointEditorGl, TheDemoEventsShowTheirShapeAndPointIds) {
    Location location;
    ASSERT_NO_FATAL_FAILURE(LoadDemo(location));
    gameSession.currentLocation = &location;
    ASSERT_FALSE(location.behaviours->events.empty()) << "the demo's lake shore event";
    const BehaviourEvent& shore = *location.behaviours->events[0];
    ASSERT_FALSE(shore.points.points.empty());
    const Vec3 point = shore.points.points[0].position;
    location.camera.ResetAngles();
    location.camera.target = point;
    location.camera.distance = 1400.0f;  // the whole cylinder of radius 250 in view
    location.camera.UpdateView();
    location.frameNumber = -1;

    Frame(location);
    ASSERT_TRUE(location.editMode) << "developer mode opens the editor";
    const std::vector<uint32_t> plain = Pixels(nullptr);
    location.editorTool = 32;
    Frame(location);
    Frame(location);
    const std::vector<uint32_t> marked = Pixels("event_point_editor_gl.tga");

    Vec3 screen{};
    WorldToScreenPoint(&screen, point);
    const int sx = static_cast<int>(screen.x), sy = static_cast<int>(screen.y);
    ASSERT_TRUE(sx > 0 && sx < kPointViewWidth && sy > 0 && sy < kPointViewHeight) << "the shore point is in view";
    // The cylinder of radius 250 covers much of the view round the point.
    EXPECT_GT(Changed(plain, marked, 0, 0, kPointViewWidth, kPointViewHeight), 1000) << "the event's cylinder";
    if (guiFont == &font) {
        EXPECT_GT(Changed(plain, marked, 0, 0, 200, 60), 40) << "CUTSCENE EDIT MODE";
        EXPECT_GT(Changed(plain, marked, sx - 2, sy - 2, sx + 16, sy + 20), 4) << "the point id beside its point";
    }
    gameSession.currentLocation = nullptr;
    location.Clear();
}

}  // namespace
