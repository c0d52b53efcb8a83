// The demo menu on the GL device: its options page goes back on Escape, which on the first page
// closes the menu and gives the game its location back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/system/keyboard.h"
#include "game/session/game_session.h"
#include "gl_test_util.h"
#include "gui/manager/gui_manager.h"
#include "screens/screen_classes.h"
#include "screens/windows/gui_menu.h"
#include "support/data_folder.h"
#include "world/location/location.h"

namespace {

class GlMenuTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterGameScreenClasses();
        WriteShippedMenu(data);
        if (HasFatalFailure()) return;
        data.Write("data\\gui\\gui.cfg", "(menu data\\gui\\menu.txt)");
        guiManager.screenWidth = kWidth;
        guiManager.screenHeight = kHeight;
        ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\gui.cfg"));
        keyboard.Reset();
    }
    void TearDown() override {
        guiManager.Clear();
        guiManager.HandleInput();  // deletes what a deferred clear left
        gameSession.SetCurrent(nullptr);
        keyboard.Reset();
        GlDrawTest::TearDown();
    }

    DataFolder data;
};

TEST_F(GlMenuTest, EscapeOnTheOptionsPageClosesTheMenuAndRestoresTheLocation) {
    auto* menu = dynamic_cast<GUIMenu*>(guiManager.menuWindow);
    ASSERT_NE(menu, nullptr);
    Location game;
    ASSERT_TRUE(game.CreateTerrainGrid(2, 2, "game.trn"));
    gameSession.SetCurrent(&game);

    ASSERT_TRUE(guiManager.OpenMenu("options"));
    ASSERT_EQ(menu->currentPage, menu->FindPage("options"));
    guiManager.Render();

    const int esc = KeyCode("esc");
    keyboard.snapshot.SetDown(esc, true);
    keyboard.snapshot.SetPressed(esc, true);
    guiManager.mouseFree = guiManager.keysFree = true;  // a new frame
    guiManager.HandleInput();

    EXPECT_FALSE(guiManager.IsMenuModeOn());
    EXPECT_EQ(menu->currentPage, nullptr);
    EXPECT_EQ(gameSession.currentLocation, &game);
    gameSession.SetCurrent(nullptr);
}

}  // namespace
