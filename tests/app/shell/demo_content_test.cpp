// The demo content in data/: the configuration's key bindings, the string tables (with a text for
// every info-window key the code names) and the random table that tools/demogen makes as the build
// runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Named apart: the folder's test files share one translation unit in the unity build.
namespace info_keys {

namespace fs = std::filesystem;

std::vector<fs::path> FilesBelow(const fs::path& folder, const std::set<std::string>& extensions) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && extensions.count(entry.path().extension().string()))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the report names the keys in a stable order
    return files;
}

// The names a helper can be known by in the data: each helper definition's "name" (its file name
// without one).
std::vector<std::string> HelperNames(const fs::path& data) {
    static const std::regex nameKey(R"(^\s*\(name\s+([A-Za-z0-9_]+)\s*\))");
    std::vector<std::string> names;
    for (const fs::path& file : FilesBelow(data, {".helper"})) {
        std::ifstream in(file);
        std::string line, name = file.stem().string();
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, nameKey)) {
                name = match[1];
                break;
            }
        names.push_back(name);
    }
    return names;
}

}  // namespace info_keys

// The info window shows a key's text and nothing when the strings lack it, so a key the code hands
// it by name without a text is a notice the player can never see. A key the code builds from a
// prefix ("info." + a helper's name) takes the names that file compares against and the names of
// the helpers in the data.
TEST_F(DemoContentTest, EveryInfoKeyTheCodeNamesHasItsText) {
    namespace fs = std::filesystem;
    static const std::regex literal(R"re("info\.([^"\\]*)")re");
    static const std::regex comparedName(R"re(SameText\(\s*name\s*,\s*"([^"]+)"\s*\))re");
    static const std::regex wholeName("[A-Za-z0-9_]+");
    std::map<std::string, std::string> keys;  // key -> where the code names it
    for (const fs::path& file : info_keys::FilesBelow(root / "src", {".cpp", ".h"})) {
        std::ifstream in(file);
        const std::string where = fs::relative(file, root).generic_string();
        std::string line;
        bool builds = false;
        std::vector<std::pair<std::string, std::string>> compared;  // name, where
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.find("\"info.") == std::string::npos && line.find("SameText(") == std::string::npos) continue;
            for (auto it = std::sregex_iterator(line.begin(), line.end(), literal); it != std::sregex_iterator(); ++it) {
                const std::string tail = (*it)[1];
                if (std::regex_match(tail, wholeName)) {
                    keys.emplace("info." + tail, where + ":" + std::to_string(number));
                } else {
                    builds = true;
                }
            }
            for (auto it = std::sregex_iterator(line.begin(), line.end(), comparedName); it != std::sregex_iterator();
                 ++it)
                compared.emplace_back((*it)[1], where + ":" + std::to_string(number));
        }
        if (!builds) continue;
        EXPECT_FALSE(compared.empty()) << where << " builds an info key from names this test cannot list";
        for (const auto& [name, at] : compared) keys.emplace("info." + name, at);
        for (const std::string& name : info_keys::HelperNames(root / "data")) keys.emplace("info." + name, where);
    }
    ASSERT_TRUE(keys.count("info.guardian")) << "the scan of src/ found no info key";

    ScopedValue<std::string> folder{languageFolder, "data\\local\\"};
    Local strings;
    strings.LoadAll();
    std::string missing;
    for (const auto& [key, where] : keys)
        if (!strings.Get(key.c_str())) missing += "\n  " + key + " (" + where + ")";
    EXPECT_TRUE(missing.empty()) << "keys without a text in data\\local:" << missing;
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
