// A HUD window on the GL backend: the life bar fills from the bottom by the hero's hit points, and
// the zoomed map, much larger than its widget, is cut to the widget by the clip planes.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/texture_test_util.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "gl_test_util.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_map.h"
#include "support/data_folder.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

// Draws one GUI frame into a 64 x 64 target and checks it pixel by pixel. The fixture points the
// global texture manager, GUI manager and game session at its own device and location, and through
// that location the widgets reach the hero's points and the fog map. The test loads a window from
// text, shows it, sets zoom and hit points, then renders between Begin2D and End2D. TearDown
// unhooks these globals before the fixture's members are destroyed.
constexpr uint32_t kBlack = 0xFF000000u;

class GlHudTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the lines below could run with no device.
        if (HasFatalFailure()) return;
        RegisterGameScreenClasses();
        textureManager.device = device.get();
        guiManager.Init(nullptr);
        guiFilterState = 0;
        data.Write("data\\gui\\fill.tga", TgaFile(32, 32));
        ASSERT_TRUE(location.CreateTerrainGrid(4, 4, "hud.trn"));
        location.hero = &hero;
        locationInUse.emplace(gameSession.currentLocation, &location);
    }
    void TearDown() override {
        // The session lets go of the location first. The hero member is destroyed before the
        // location, so the location's pointer to it is cleared here. After an early stop in SetUp
        // the optional is empty and reset does nothing.
        locationInUse.reset();
        location.hero = nullptr;
        if (location.fogMapTexture) textureManager.ReleaseTexture(location.fogMapTexture);
        location.fogMapTexture = nullptr;
        // The manager was given a plain pointer, so the window leaves it before being freed. The
        // test may have stopped before making one.
        if (window) guiManager.RemoveWindow(window.get());
        window.reset();
        textureManager.Clear();
        textureManager.device = nullptr;
        GlDrawTest::TearDown();
    }

    DataFolder data;
    Location location;
    Actor hero;
    std::optional<ScopedValue<Location*>> locationInUse;
    std::unique_ptr<GUIWindow> window;
};

TEST_F(GlHudTest, TheLifeBarFillsByHitPointsAndTheMapStaysInsideItsWidget) {
    // The bar covers x 4..19, y 12..59; the map widget x 32..55, y 16..39 (top-down pixels).
    data.Write("data\\gui\\main.win",
               "(name main) (screenSize 64 64) (size 64 64)"
               " (field BUTTON_GAME LIFE_BAR (name life) (pos 4 60) (size 16 48)"
               "  (img (name full) (alpha 255) (def (screenSize 64 64) (coords 0 0 32 32) (fileName data\\gui\\fill))))"
               " (field MAP (name map) (pos 32 40) (size 24 24))");
    window = std::make_unique<GUIWindow>();
    ASSERT_TRUE(window->LoadFile("data\\gui\\main.win"));
    window->SetScreenSize(kWidth, kHeight, true);
    guiManager.AddWindow(window.get(), false);
    ASSERT_TRUE(guiManager.ShowWindow(window.get(), true, 0, true));
    // The map gets the same picture as the bar, so both show up against black.
    location.fogMapTexture = textureManager.GetTexture(0, "data\\gui\\fill");
    LoadPendingTextures();
    auto* map = dynamic_cast<GUIMap*>(window->FindWidget("map", kGuiMapKind));
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(GUIMap::SupportsZoom());
    map->zoom = 2.0f;  // the map is 64 x 64 pixels, as large as the screen
    hero.hitPoints = 50.0f;
    hero.maxHitPoints = 100.0f;

    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    Begin2D();
    ApplyBlendString("sa 1-sa");
    guiManager.Render();
    End2D();
    const std::vector<uint32_t> pixels = Colours(*device);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    // Alpha is masked off, because the cleared background has full alpha and would otherwise count
    // as lit.
    const auto lit = [&](int x, int y) { return (pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu) != 0; };

    // 50 of 100 points fill half of the 48 rows: 24, from row 36 to row 59. The count alone would
    // also pass for a bar filling from the top, so one row near each end is checked too.
    int barRows = 0;
    for (int y = 12; y <= 59; ++y) barRows += lit(11, y) ? 1 : 0;
    EXPECT_EQ(barRows, 24);
    EXPECT_TRUE(lit(11, 59));
    EXPECT_FALSE(lit(11, 13));

    // Column 24 is clear of the bar, which ends at 19. Checking both ways catches a map that
    // spills over its widget and one that leaves part of it dark.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 24; x < kWidth; ++x) {
            const bool inside = x >= 32 && x <= 55 && y >= 16 && y <= 39;
            ASSERT_EQ(lit(x, y), inside) << x << "," << y;
        }
}

}  // namespace
