// Applying the display settings picked on an options page, on the Null device. A visited location's
// fog layer lives in a device surface: it is kept aside while the device changes and made again,
// with what the hero had revealed, afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/display_test_util.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_msg.h"
#include "platform/render/direct_draw.h"
#include "platform/settings_store.h"
#include "screens/windows/display_mode_screen.h"
#include "support/data_folder.h"
#include "support/log_capture.h"
#include "world/location/location.h"

namespace {

// An uncompressed 32-bit TGA of one grey.
std::string Tga(int width, int height) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width);
    bytes[14] = static_cast<char>(height);
    bytes[16] = 32;
    bytes[17] = 0x28;
    bytes.append(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, '\x40');
    return bytes;
}

using display_test::DisplayTest;

class DisplayModeScreenTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // Both drivers list a mode the screen refuses when asked for it (the Null backend draws 16
        // and 32 bits only).
        for (BackendDriver& driver : display_test::NextConfig().caps.drivers)
            driver.modes.push_back({1152, 864, 24});
        BringUp();
        current = Device().modeIndex;
        // Another mode of the device's list.
        std::vector<DisplayModeEntry> modes;
        ListDisplayModes(&modes, nullptr, 0, 0, 0, 0, 0, 0);
        for (const DisplayModeEntry& mode : modes)
            if (mode.width == 1024 && mode.bits == 32) other = mode.index;
        ASSERT_GE(other, 0);
        ASSERT_NE(other, current);
        refused = static_cast<int>(Device().driver->modeCount) - 1;
        ASSERT_EQ(Device().driver->modes[refused].bits, 24);
        // The box that tells what the screen refused.
        data.Write("data\\gui\\msg.GUIMsg",
                   "(screenSize 800 600) (screenPos 200 200) (size 400 200) (memo (name memo) (pos 20 40) (size 360 80))"
                   " (buttonTmp (name buttonTmp) (pos 0 150) (size 80 24))");
        ASSERT_NE(guiManager.CreateWindow("data\\gui\\msg.GUIMsg", nullptr, true), nullptr);
        localStrings.Set("msg.displayModeRefused", "<mode>");
        localStrings.Set("msg.lightingRefused", "<lighting>");
        // Two visited locations of 3 x 3 cells with a map picture each: a 3 x 3 fog layer each.
        InitMathTables();
        for (int i = 0; i < 2; ++i) {
            const std::string name = i == 0 ? "road" : "ridge";
            ASSERT_TRUE(places[i].CreateTerrainGrid(3, 3, ("data\\levels\\" + name + ".trn").c_str()));
            data.Write("data\\levels\\" + name + "_map.tga", Tga(24, 24));
            ASSERT_TRUE(places[i].LoadFogMap(("data\\levels\\" + name + "_map").c_str()));
            gameSession.visited.push_back(&places[i]);
        }
        // The hero has seen the first location's corner cell, and half its middle one.
        SetFog(places[0], 0, 0);
        SetFog(places[0], 4, 0x88);
        ASSERT_EQ(FogAlpha(places[0], 0), 0);
        ASSERT_EQ(FogAlpha(places[0], 4), 0x88);
        Backend().trace.clear();
        // A value the save must overwrite: each save writes every group.
        Store("g_dif", 7);
        gameDifficulty = 3;
        textureManager.mipSkip = 0;
    }
    void TearDown() override {
        guiManager.Clear();
        guiManager.HandleInput();  // deletes what the clear left
        localStrings.Clear();
        for (Location& place : places) {
            gameSession.visited.erase(std::remove(gameSession.visited.begin(), gameSession.visited.end(), &place),
                                      gameSession.visited.end());
            place.Clear();
        }
        textureManager.mipSkip = 0;
        gameDifficulty = 2;
        DisplayTest::TearDown();
    }
    int64_t Stored(const char* name) {
        uint32_t value = 0;
        return settingsStore().GetDword(kSettingsKey, name, value) ? int64_t{value} : -1;
    }
    void ExpectAppliedAndSaved(DisplayModeScreen& screen) {
        EXPECT_EQ(screen.pendingMode, -1);
        EXPECT_EQ(screen.pendingMipSkip, -1);
        EXPECT_EQ(screen.pendingHardwareTL, -1);
        EXPECT_EQ(Stored("g_dif"), 3);
        EXPECT_EQ(Stored("v_sx"), displayWidth);
    }

    // The text of the shown box that tells what the screen refused; empty without one.
    static std::string RefusalText() {
        auto* box = dynamic_cast<GUIMsg*>(guiManager.FindVisibleWindow("msg_display_refused"));
        std::string text;
        if (box && box->memo)
            for (const MemoKeptText& kept : box->memo->keptTexts) text += kept.text;
        return text;
    }

    int current = -1;
    int other = -1;
    int refused = -1;
    // The fog layers made since the set-up: each change of the device makes both again.
    int LayersMade() {
        int made = 0;
        for (const std::string& line : Backend().trace)
            made += line.rfind("createTexture", 0) == 0 && line.find(" 3x3 ") != std::string::npos;
        return made;
    }
    // The fog of the location's cell (row-major) through the locked layer; -1 without a layer.
    static int Fog(Location& place, int cell, int set) {
        auto* surface = static_cast<DirectDrawSurface7*>(place.fogSurface);
        if (!surface) return -1;
        ImageDesc image;
        if (!renderDevice->LockTexture(surface->TextureHandle(), image, 0)) return -1;
        uint8_t* line = image.levels[0].data + static_cast<ptrdiff_t>(cell / 3) * image.levels[0].pitch;
        if (set >= 0) line[(cell % 3) * 4 + 3] = static_cast<uint8_t>(set);
        const int alpha = line[(cell % 3) * 4 + 3];
        renderDevice->UnlockTexture(surface->TextureHandle());
        return alpha;
    }
    static int FogAlpha(Location& place, int cell) { return Fog(place, cell, -1); }
    static void SetFog(Location& place, int cell, int alpha) { Fog(place, cell, alpha); }
    // Both layers are there again, the first location's corner still revealed, nothing kept aside.
    void ExpectFogKept() {
        for (Location& place : places) EXPECT_EQ(place.savedState, nullptr);
        EXPECT_EQ(FogAlpha(places[0], 0), 0);
        EXPECT_EQ(FogAlpha(places[0], 4), 0x88);
        EXPECT_EQ(FogAlpha(places[0], 8), 255);
        EXPECT_EQ(FogAlpha(places[1], 0), 255);
    }

    DataFolder data;
    Location places[2];
    DisplayModeScreen screen;
};

TEST_F(DisplayModeScreenTest, ANewModeChangesTheDeviceOnceAndSavesEveryGroup) {
    screen.pendingMode = static_cast<int16_t>(other);
    EXPECT_EQ(screen.GetState(), 1);
    screen.Execute();
    EXPECT_EQ(LayersMade(), 2);
    ExpectFogKept();
    EXPECT_EQ(Device().modeIndex, other);
    EXPECT_EQ(displayWidth, 1024);
    ExpectAppliedAndSaved(screen);
    EXPECT_EQ(screen.GetState(), 0);
}

TEST_F(DisplayModeScreenTest, TheCurrentModeChangesNothingButTheSettingsAreStillWritten) {
    screen.pendingMode = static_cast<int16_t>(current);
    screen.pendingMipSkip = 0;
    screen.pendingHardwareTL = 1;  // already on
    EXPECT_EQ(screen.GetState(), 0);
    screen.Execute();
    EXPECT_EQ(LayersMade(), 0);
    ExpectFogKept();
    EXPECT_EQ(Device().modeIndex, current);
    ExpectAppliedAndSaved(screen);
}

TEST_F(DisplayModeScreenTest, TextureDetailAloneReloadsOnlyTheTextures) {
    screen.pendingMipSkip = 2;
    EXPECT_EQ(screen.GetState(), 1);
    screen.Execute();
    EXPECT_EQ(LayersMade(), 0);
    ExpectFogKept();
    EXPECT_EQ(textureManager.mipSkip, 2);
    EXPECT_EQ(Device().modeIndex, current);
    ExpectAppliedAndSaved(screen);
}

TEST_F(DisplayModeScreenTest, LightingWithAModeGoesThroughOneDriverSelection) {
    screen.pendingMode = static_cast<int16_t>(other);
    screen.pendingMipSkip = 1;
    screen.pendingHardwareTL = 0;  // off
    EXPECT_EQ(screen.GetState(), 1);
    screen.Execute();
    EXPECT_EQ(LayersMade(), 2);
    ExpectFogKept();
    EXPECT_TRUE(noHardwareTnL);
    EXPECT_EQ(textureManager.mipSkip, 1);
    EXPECT_EQ(displayWidth, 1024);
    ExpectAppliedAndSaved(screen);
    EXPECT_EQ(Stored("v_T&L"), 0);
}

// A mode the screen refuses when it is asked for: the device stays in the mode it had, the player is
// told which choice did not take, and the settings keep what is in force. With a new lighting the
// driver of that lighting refuses the mode too, so the lighting stays as it was as well.
TEST_F(DisplayModeScreenTest, AModeTheScreenRefusesIsToldAndTheSettingsKeepWhatIsInForce) {
    struct Case {
        const char* name;
        int8_t lighting;
        const char* told;
        int64_t storedLighting;
    };
    const Case cases[] = {
        {"the mode alone", -1, "<mode>", 1},
        {"the mode with the lighting off", 0, "<mode>\n<lighting>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.pendingMode = static_cast<int16_t>(refused);
        screen.pendingHardwareTL = c.lighting;
        EXPECT_EQ(screen.GetState(), 1);
        screen.Execute();
        EXPECT_EQ(Device().modeIndex, current);
        EXPECT_EQ(displayWidth, 800);
        EXPECT_FALSE(noHardwareTnL);
        EXPECT_EQ(RefusalText(), c.told);
        ExpectAppliedAndSaved(screen);
        EXPECT_EQ(Stored("v_sx"), 800);
        EXPECT_EQ(Stored("v_T&L"), c.storedLighting);
        ExpectFogKept();
        guiManager.CloseAll();
    }
    // A mode the screen takes tells nothing.
    screen.pendingMode = static_cast<int16_t>(other);
    screen.Execute();
    EXPECT_EQ(Device().modeIndex, other);
    EXPECT_EQ(RefusalText(), "");
}

// A lighting no driver of the machine draws with (hardware T&L alone, as the GL device once was)
// leaves the switch as it was, says so, and keeps it out of the settings; the mode and the texture
// detail chosen with it still go through.
TEST_F(DisplayModeScreenTest, ALightingNoDriverDrawsWithStaysAsItWasAndIsNotStored) {
    for (RenderDriver* driver = Device().drivers; driver; driver = driver->next) driver->level = 2;
    screen.pendingMode = static_cast<int16_t>(other);
    screen.pendingMipSkip = 1;
    screen.pendingHardwareTL = 0;  // off
    LogCapture log;
    screen.Execute();
    EXPECT_FALSE(noHardwareTnL);
    EXPECT_EQ(Stored("v_T&L"), 1);
    EXPECT_NE(LogCapture::Text().find("The hardware lighting cannot be turned off"), std::string::npos)
        << LogCapture::Text();
    EXPECT_EQ(RefusalText(), "<lighting>") << "the player is not told";
    EXPECT_EQ(Device().modeIndex, other);
    EXPECT_EQ(textureManager.mipSkip, 1);
    ExpectFogKept();
    ExpectAppliedAndSaved(screen);
}

}  // namespace
