// Saving the live settings: which groups reach the store, from which values, and the key bindings
// written after them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "app/shell/key_bindings.h"
#include "app/view/background.h"
#include "app/display_test_util.h"
#include "sound/manual_sound.h"
#include "sound/sound3d.h"

namespace {
using display_test::DisplayTest;

class SaveSettingsTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        folder = display_test::ConfigFolder() + "/save_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        auto* binding = new KeyBinding("pause");
        binding->AddKey(25);
        keyBindings.Add(binding);
        ASSERT_TRUE(sound.Create(3));  // the volumes live in the sound manager
        SetLiveValues();
    }
    // Live values, each different from its default. Bring-up takes over stored values, so tests set
    // these again after it.
    void SetLiveValues() {
        fsaaEnabled = true;
        background.gamma.current[0] = 0.25f;
        noHardwareTnL = true;
        textureManager.mipSkip = 1;
        anisotropyLevel = 4;
        fogLevel = 0.3337f;
        waterReflection = false;
        sound3D.SetVolume(0.5f);
        SoundSetSampleVolume(0.25f);
        SoundSetMusicVolume(0.75f);
        mouseWheelSetting = 1;
        screenEdgesSetting = 1;
        gameDifficulty = 3;
    }
    void TearDown() override {
        keyBindings.Clear();
        sound3D.SetVolume(1.0f);
        sound.Destroy();
        mouseWheelSetting = screenEdgesSetting = 0;
        gameDifficulty = 2;
        textureManager.mipSkip = 0;
        fogLevel = 0;
        waterReflection = true;
        std::filesystem::remove_all(folder);
        DisplayTest::TearDown();
    }
    // The stored value, or -1 when there is none.
    int64_t Stored(SettingsStore& store, const char* name) {
        uint32_t value;
        return store.GetDword(kSettingsKey, name, value) ? int64_t{static_cast<int32_t>(value)} : -1;
    }
    std::string folder;
    ManualSound sound;
};

TEST_F(SaveSettingsTest, FullScreenStoresEveryGroupFromTheLiveValues) {
    BringUp();
    SetLiveValues();
    {
        SettingsStore store(folder);
        EXPECT_TRUE(SaveSettings(SettingsAll, &store));
    }
    SettingsStore store(folder);  // what reached the file
    const std::pair<const char*, int64_t> expected[] = {
        {"v_sx", 800},     {"v_sy", 600},       {"v_bit", 32},     {"v_fsaa", 1},         {"v_gamma", 250},
        {"v_T&L", 0},      {"v_mip", 1},        {"v_aniso", 4},    {"v_fog", 333},        {"v_water", 0},
        {"s_vol3D", 500},  {"s_volGUI", 250},   {"s_volMusic", 750}, {"c_mouseWheel", 1}, {"c_scrEdges", 1},
        {"g_dif", 3},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(Stored(store, name), value) << name;
    SettingValue keys;
    ASSERT_TRUE(store.Get(kKeyBindingsKey, "pause", keys));
    EXPECT_EQ(keys.bytes, (std::vector<uint8_t>{25, 0, 0, 0}));

    // Read back, the record gets the same values.
    Settings record;
    record.SetDefaults(SettingsAll);
    ASSERT_TRUE(LoadSettings(record, SettingsAll, &store));
    EXPECT_EQ(record.volumeMusic, 750);
    EXPECT_EQ(record.gamma, 250);
}

TEST_F(SaveSettingsTest, WindowedOrWithoutADeviceTheVideoGroupIsLeftOut) {
    SettingsStore store(folder);
    EXPECT_TRUE(SaveSettings(SettingsVideo | SettingsDifficulty, &store));  // no device
    EXPECT_EQ(Stored(store, "v_sx"), -1);
    EXPECT_EQ(Stored(store, "g_dif"), 3);

    BringUp(false);
    SetLiveValues();
    ASSERT_LT(renderDevice->modeIndex, 0);
    EXPECT_TRUE(SaveSettings(SettingsAll, &store));
    for (const char* name : {"v_sx", "v_sy", "v_bit", "v_fsaa", "v_gamma", "v_T&L"})
        EXPECT_EQ(Stored(store, name), -1) << name;
    EXPECT_EQ(Stored(store, "v_water"), 0);
    EXPECT_EQ(Stored(store, "s_vol3D"), 500);
    EXPECT_EQ(Stored(store, "c_scrEdges"), 1);
    SettingValue keys;
    EXPECT_TRUE(store.Get(kKeyBindingsKey, "pause", keys));

    // Only the selected groups are written.
    SettingsStore other(folder + "_other");
    EXPECT_TRUE(SaveSettings(SettingsVolume, &other));
    EXPECT_EQ(Stored(other, "s_volGUI"), 250);
    EXPECT_EQ(Stored(other, "g_dif"), -1);
    std::filesystem::remove_all(folder + "_other");
}

// A gamma level that is no finite number (a script's Gamma(0/0), Gamma(1/0) or Gamma(-1/0)) shows the
// picture as at 0, and is stored so.
TEST_F(SaveSettingsTest, AGammaThatIsNoFiniteNumberIsStoredAsZero) {
    BringUp();
    for (const float level : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(level);
        background.SetGammaLevels(level, 0.0f);
        SettingsStore store(folder);
        EXPECT_TRUE(SaveSettings(SettingsVideo, &store));
        EXPECT_EQ(Stored(store, "v_gamma"), 0);
    }
    background.SetGammaLevels(0.0f, 0.0f);
}

TEST_F(SaveSettingsTest, AStoreThatCannotBeWrittenIsReported) {
    // The folder's place is taken by a file.
    std::filesystem::create_directories(display_test::ConfigFolder());
    std::ofstream(folder) << "x";
    SettingsStore store(folder + "/inside");
    EXPECT_FALSE(SaveSettings(SettingsAll, &store));
}

}  // namespace
