// The demo content in data/: the configuration's key bindings, the string tables and the random
// table that tools/demogen makes as the build runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/shell/key_bindings.h"
#include "foundation/text/localisation.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "platform/path_resolver.h"
#include "support/scoped_value.h"

namespace {

class DemoContentTest : public testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        previousRoot = DataRoot();
        SetDataRoot(root.string());
        ClearPathCache();
    }
    void TearDown() override {
        SetDataRoot(previousRoot);
        ClearPathCache();
    }

    std::filesystem::path root;
    std::string previousRoot;
};

TEST_F(DemoContentTest, ConfigurationBindsTheScreenshotKey) {
    keyBindings.Clear();
    gameSession.Init();
    KeyBinding* shot = keyBindings.Find("screen_shot");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->keyCount, 2);
    EXPECT_EQ(shot->keys[0], 12);  // f12
    EXPECT_EQ(shot->keys[1], 33);  // printscreen
    keyBindings.Clear();
    gameSession.Shutdown();  // the layer list it loaded holds textures
}

TEST_F(DemoContentTest, StringTablesLoadWithTheTitle) {
    ScopedValue<std::string> folder{languageFolder, "data\\local\\"};
    Local strings;
    strings.LoadAll();
    EXPECT_STREQ(strings.Get("gameTitle"), "Veltor");
}

TEST_F(DemoContentTest, RandomTableHoldsFractions) {
    if (!std::filesystem::exists(root / "data" / "config" / "random.bin"))
        GTEST_SKIP() << "data/config/random.bin is made by the build's demo_content target";
    RandomTable table;
    table.Load("data\\config\\random.bin");
    ASSERT_EQ(table.count, 4096);
    for (float value : table.values) {
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
}

}  // namespace
