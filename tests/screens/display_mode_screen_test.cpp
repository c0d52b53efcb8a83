// Applying the display settings picked on an options page, on the Null device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/display_test_util.h"
#include "foundation/stand_in_trace.h"
#include "platform/settings_store.h"
#include "screens/windows/display_mode_screen.h"

namespace {

using display_test::DisplayTest;

// Each test sets pending fields on the screen, asks GetState whether they would change anything,
// then runs Execute and checks the device, the globals and the store. SetUp needs the device up
// first, because the current and the other mode are read from it.
class DisplayModeScreenTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        BringUp();
        current = Device().modeIndex;
        // Another mode of the device's list.
        std::vector<DisplayModeEntry> modes;
        ListDisplayModes(&modes, nullptr, 0, 0, 0, 0, 0, 0);
        // The last match wins. With no such mode other stays -1, and the two checks below stop the
        // test there or when the device already runs in that mode.
        for (const DisplayModeEntry& mode : modes)
            if (mode.width == 1024 && mode.bits == 32) other = mode.index;
        ASSERT_GE(other, 0);
        ASSERT_NE(other, current);
        // Counts device changes by the release call each one makes. It is hooked in after BringUp,
        // so that start-up adds nothing to the count.
        standInTrace = [this](const char* call) {
            if (std::string(call) == "GameSession::ReleaseDeviceObjects") ++deviceChanges;
        };
        // A value the save must overwrite: each save writes every group.
        Store("g_dif", 7);
        // The store holds 7 and the game 3, so reading back 3 proves that a save took place.
        gameDifficulty = 3;
        textureManager.mipSkip = 0;
    }
    void TearDown() override {
        // The hook captures this fixture, so it must go before the fixture does.
        standInTrace = nullptr;
        textureManager.mipSkip = 0;
        gameDifficulty = 2;
        DisplayTest::TearDown();
    }
    int64_t Stored(const char* name) {
        uint32_t value = 0;
        // The wider type keeps a stored 0xFFFFFFFF, read as 4294967295, apart from the -1 for a
        // missing value.
        return settingsStore().GetDword(kSettingsKey, name, value) ? int64_t{value} : -1;
    }
    void ExpectAppliedAndSaved(DisplayModeScreen& screen) {
        // In the pending fields -1 means that nothing is waiting; Execute must put all three back
        // to it.
        EXPECT_EQ(screen.pendingMode, -1);
        EXPECT_EQ(screen.pendingMipSkip, -1);
        EXPECT_EQ(screen.pendingHardwareTL, -1);
        EXPECT_EQ(Stored("g_dif"), 3);
        EXPECT_EQ(Stored("v_sx"), displayWidth);
    }

    int current = -1;
    int other = -1;
    int deviceChanges = 0;
    DisplayModeScreen screen;
};

TEST_F(DisplayModeScreenTest, ANewModeChangesTheDeviceOnceAndSavesEveryGroup) {
    screen.pendingMode = static_cast<int16_t>(other);
    EXPECT_EQ(screen.GetState(), 1);
    screen.Execute();
    EXPECT_EQ(deviceChanges, 1);
    EXPECT_EQ(Device().modeIndex, other);
    EXPECT_EQ(displayWidth, 1024);
    ExpectAppliedAndSaved(screen);
    EXPECT_EQ(screen.GetState(), 0);
}

TEST_F(DisplayModeScreenTest, TheCurrentModeChangesNothingButTheSettingsAreStillWritten) {
    screen.pendingMode = static_cast<int16_t>(current);
    // Equal to the value SetUp gives textureManager, so this choice is no change either.
    screen.pendingMipSkip = 0;
    screen.pendingHardwareTL = 1;  // already on
    EXPECT_EQ(screen.GetState(), 0);
    screen.Execute();
    EXPECT_EQ(deviceChanges, 0);
    EXPECT_EQ(Device().modeIndex, current);
    ExpectAppliedAndSaved(screen);
}

TEST_F(DisplayModeScreenTest, TextureDetailAloneReloadsOnlyTheTextures) {
    screen.pendingMipSkip = 2;
    EXPECT_EQ(screen.GetState(), 1);
    screen.Execute();
    EXPECT_EQ(deviceChanges, 0);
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
    // Three choices are waiting, yet the device objects are released once, not once for each
    // choice.
    EXPECT_EQ(deviceChanges, 1);
    EXPECT_TRUE(noHardwareTnL);
    EXPECT_EQ(textureManager.mipSkip, 1);
    EXPECT_EQ(displayWidth, 1024);
    ExpectAppliedAndSaved(screen);
    // The stored value is the reverse of the global: noHardwareTnL is true, so 0 is written.
    EXPECT_EQ(Stored("v_T&L"), 0);
}

}  // namespace
