// User profiles, save folders, the save list and the names of new users and saves, in save folders
// made under the test's own user data folder.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/developer_mode.h"
#include "characters/companions/hero_tag.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/text/localisation.h"
#include "game/bindings/script_settings.h"
#include "game/session/game_session.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"

namespace {
// Named apart: the folder's test files share one translation unit in the unity build.
namespace user_folders {

class UserFolderTest : public testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("VELTOR_DATA_DIR");
        // The text is copied because the later setenv may invalidate the pointer from getenv. An
        // unset variable leaves the optional empty, which tells TearDown to unset it again instead
        // of restoring an empty string.
        if (previous) previousDataDir = previous;
        setenv("VELTOR_DATA_DIR", user.path.c_str(), 1);
        gameSession.SetSaveDir("saves");
    }
    void TearDown() override {
        gameSession.SelectUser(nullptr, nullptr, 0);
        gameSession.users.clear();
        gameSession.SetSaveDir(nullptr);
        localStrings.Clear();
        if (previousDataDir) setenv("VELTOR_DATA_DIR", previousDataDir->c_str(), 1);
        else unsetenv("VELTOR_DATA_DIR");
    }
    // A BIN file with the root list and one string element (none when text is null).
    void WriteRecord(const std::string& relative, const char* root, int32_t time, int32_t flags, const char* name) {
        // The root decides what the time argument means. Under "gi01" it is stored as "time" and
        // flags is stored too; under another root it is stored as "hero" and flags is dropped, so
        // callers writing "ui01" pass a hero tag as time.
        ChunkWriter writer;
        writer.BeginList(root, 0);
        writer.AddInt(std::string(root) == "gi01" ? "time" : "hero", time);
        if (std::string(root) == "gi01") writer.AddInt("flag", flags);
        writer.AddInt("zzzz", 7);  // unknown: skipped
        if (name) writer.AddString("name", name);
        writer.EndList(false);
        // Creating the parent also creates the user folder itself, so a test can write user.inf as
        // its first step.
        std::filesystem::create_directories((user / relative).parent_path());
        // A failed save is only recorded, not fatal, so Destroy still runs.
        EXPECT_TRUE(writer.SaveBin((user / relative).c_str()));
        writer.Destroy();
    }

    TempFolder user{"veltor_users"};
    std::optional<std::string> previousDataDir;
    // Creating a user can change the global currentHeroTag, so its value is held for the length of
    // a test.
    ScopedValue<uint32_t> keepHeroTag{currentHeroTag};
    ScopedValue<uint32_t> keepActiveTag{activeHeroTag};
};

TEST_F(UserFolderTest, NewUsersTakeTheFirstFreeFolderAndAreListedSorted) {
    ASSERT_EQ(gameSession.CreateUser("Zed", MakeTag("warr"), false), "saves\\user_0");
    // Only adam is created with true, and he is the user that the next checks expect to be
    // current.
    ASSERT_EQ(gameSession.CreateUser("adam", MakeTag("mage"), true), "saves\\user_1");
    EXPECT_EQ(gameSession.userFolder, "saves\\user_1");
    EXPECT_EQ(gameSession.userFolderName, "user_1");
    EXPECT_EQ(gameSession.userName, "adam");
    EXPECT_EQ(currentHeroTag, MakeTag("mage"));
    EXPECT_EQ(gameSession.UserFolder(true), "saves\\user_1\\");

    gameSession.RefreshUsers();
    ASSERT_EQ(gameSession.users.size(), 2u);
    // The order ignores letter case and folder numbers: by bytes 'Z' comes before 'a', and Zed has
    // the lower folder, yet adam is first.
    EXPECT_EQ(gameSession.users[0]->name, "adam");
    EXPECT_EQ(gameSession.users[1]->hero, MakeTag("warr"));
    EXPECT_EQ(gameSession.FindUser("ZED"), gameSession.users[1].get());
    EXPECT_EQ(gameSession.FindUserByFolder("USER_1"), gameSession.users[0].get());
    EXPECT_TRUE(gameSession.IsCurrentUser(gameSession.users[0].get()));
    EXPECT_FALSE(gameSession.IsCurrentUser(gameSession.users[1].get()));

    // This frees user_0 while user_1 stays in use, so the next user must fill the gap and not
    // become user_2.
    ASSERT_TRUE(gameSession.DeleteUserFolder(gameSession.FindUser("zed")));
    EXPECT_EQ(gameSession.CreateUser("Eve", 0, false), "saves\\user_0");

    // With false the path starts at the save folder, not at the current user's folder, and asking
    // for it creates it on disk.
    EXPECT_EQ(gameSession.UserFolder(false, "extra"), "saves\\extra\\");
    EXPECT_TRUE(std::filesystem::is_directory(user / "saves/extra"));
}

TEST_F(UserFolderTest, ProfilesWithoutANameOrFileAreNamedAfterTheirFolder) {
    WriteRecord("saves/user_4/user.inf", "ui01", static_cast<int32_t>(MakeTag("warr")), 0, nullptr);
    std::filesystem::create_directories(user / "saves/User_7");
    // The record has a save's root in a profile's file. The folder still counts as a profile, but
    // its hero stays 0.
    WriteRecord("saves/user_8/user.inf", "gi01", 0, 0, "wrong root");
    gameSession.RefreshUsers();
    ASSERT_EQ(gameSession.users.size(), 3u);
    EXPECT_EQ(gameSession.users[0]->name, "user_4");
    EXPECT_EQ(gameSession.users[0]->hero, MakeTag("warr"));
    EXPECT_EQ(gameSession.users[1]->name, "User_7");
    // The shown name keeps the letter case found on disk, while the folder field is in lower case.
    EXPECT_EQ(gameSession.users[1]->folder, "user_7");
    EXPECT_EQ(gameSession.users[2]->hero, 0u);
    EXPECT_TRUE(gameSession.userFolder.empty()) << "three profiles: none is chosen";

    std::filesystem::remove_all(user / "saves/user_4");
    std::filesystem::remove_all(user / "saves/user_8");
    gameSession.RefreshUsers();
    EXPECT_EQ(gameSession.userFolder, "saves\\user_7") << "the only profile is chosen";
}

// The only profile becomes the current user in every mode: also in developer mode with neither full
// flag set, where the players' page offers a developer's entry beside it.
TEST_F(UserFolderTest, TheOnlyProfileIsChosenAlsoBesideADevelopersEntry) {
    ScopedValue<uint8_t> developer(developerMode, 0);
    ScopedValue<uint8_t> fullStart(gcFullStart, 0);
    ScopedValue<uint8_t> fullBalance(gcFullBalance, 0);
    WriteRecord("saves/user_3/user.inf", "ui01", 0, 0, "Ann");
    struct Case {
        uint8_t developer, fullStart, fullBalance;
    };
    // Developer mode runs with all four settings of the two full flags; outside it they are both
    // off or both on.
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "developer " << int(c.developer) << " fullStart " << int(c.fullStart)
                                        << " fullBalance " << int(c.fullBalance));
        developerMode = c.developer;
        gcFullStart = c.fullStart;
        gcFullBalance = c.fullBalance;
        // Without this the choice made in the previous case would still stand, and the check would
        // pass even if RefreshUsers chose nobody.
        gameSession.SelectUser(nullptr, nullptr, 0);
        gameSession.RefreshUsers();
        ASSERT_EQ(gameSession.users.size(), 1u);
        EXPECT_EQ(gameSession.userFolder, "saves\\user_3");
    }
}

TEST_F(UserFolderTest, DeletingAProfileStaysInsideTheSaveFolder) {
    TempFolder outside{"veltor_outside"};
    outside.Write("keep.txt", "x");
    std::filesystem::create_directories(user / "saves");
    std::filesystem::create_directory_symlink(outside.path, user / "saves/link");
    gameSession.RefreshUsers();
    EXPECT_EQ(gameSession.users.size(), 0u) << "a link is no user folder";

    // The third name climbs out only after entering a folder, and the empty one would mean the
    // save folder itself. Each must be refused.
    for (const char* folder : {"..", "../..", "a\\..\\..", ""}) {
        UserProfile profile;
        profile.folder = folder;
        EXPECT_FALSE(gameSession.DeleteUserFolder(&profile)) << folder;
    }
    UserProfile link;
    link.folder = "link";
    // The result is left open: removing the link or refusing are both fine, as long as the file
    // behind it survives.
    gameSession.DeleteUserFolder(&link);
    EXPECT_TRUE(std::filesystem::exists(outside / "keep.txt"));
    // With no profile there is nothing to delete, which counts as success.
    EXPECT_TRUE(gameSession.DeleteUserFolder(nullptr));
}

TEST_F(UserFolderTest, RefusalsWithoutASaveFolderOrForLongNames) {
    // A name may have at most 255 characters. This call asks for the new user to be selected, so
    // the last check also shows that a refused user never becomes current.
    EXPECT_FALSE(gameSession.CreateUser(std::string(256, 'a').c_str(), 0, true).has_value());
    EXPECT_TRUE(gameSession.CreateUser(std::string(255, 'a').c_str(), 0, false).has_value());
    gameSession.SetSaveDir(nullptr);
    EXPECT_FALSE(gameSession.CreateUser("Ann", 0, true).has_value());
    EXPECT_EQ(gameSession.UserFolder(true), "");
    EXPECT_FALSE(gameSession.NextSaveName().has_value());
    EXPECT_FALSE(gameSession.SaveToNextSlot("x", false));
    EXPECT_TRUE(gameSession.userFolder.empty());
}

TEST_F(UserFolderTest, DefaultNamesAndSaveNamesTakeTheFirstFreeNumber) {
    gameSession.CreateUser("Player 1", 0, false);
    gameSession.CreateUser("player 2", 0, false);
    gameSession.RefreshUsers();
    // "player 2" counts as taken although its case differs, so the first free number is 3.
    EXPECT_EQ(gameSession.DefaultUserName(), "Player 3");
    localStrings.Set("playerName", "Hero *-*");
    // The same number replaces every star in the pattern, and no user has this name yet, so it is
    // 1.
    EXPECT_EQ(gameSession.DefaultUserName(), "Hero 1-1");

    // Save numbers are counted in the current user's folder, so a user must be selected first.
    // With 0000 and 0002 present, the gap 0001 is taken.
    gameSession.SelectUser("Player 1", "user_0", 0);
    user.Write("saves/user_0/save_0000.sav", "");
    user.Write("saves/user_0/save_0002.sav", "");
    EXPECT_EQ(gameSession.NextSaveName(), "saves\\user_0\\save_0001.sav");
}

TEST_F(UserFolderTest, SaveListAndLabels) {
    // A save made at five past nine in the morning.
    struct tm morning {};
    // Years count from 1900 and months from 0, so 4 is May. The -1 lets mktime work out daylight
    // saving, which keeps the local hour at 9.
    morning.tm_year = 2024 - 1900;
    morning.tm_mon = 4;
    morning.tm_mday = 17;
    morning.tm_hour = 9;
    morning.tm_min = 5;
    morning.tm_isdst = -1;
    const time_t when = mktime(&morning);
    char date[64];
    // The date is formatted in the current locale, so the expected labels do not depend on one
    // country's order.
    strftime(date, sizeof date, "%x", &morning);
    localStrings.Set("auto_save", "Autosave");

    user.Write("saves/plain.sav", "");
    WriteRecord("saves/plain.inf", "gi01", static_cast<int32_t>(when), 0, "Before the gate");
    user.Write("saves/auto_save.sav", "");
    // One minute later gives 09:06. The flag makes the stored name a key into localStrings, so the
    // label reads "Autosave".
    WriteRecord("saves/auto_save.inf", "gi01", static_cast<int32_t>(when) + 60, SaveInfo::kNameIsKey, "auto_save");
    user.Write("saves/unnamed.sav", "");
    // The flag is set but there is no name to look up, so the label falls back to the file's name
    // and the save is not an automatic one.
    WriteRecord("saves/unnamed.inf", "gi01", static_cast<int32_t>(when) - 60, SaveInfo::kNameIsKey, nullptr);
    user.Write("saves/bare.sav", "");  // no record: the file's own time and name
    user.Write("saves/missing_key.sav", "");
    // Time 0 counts as not recorded, and a key without a text falls back to the file's name.
    WriteRecord("saves/missing_key.inf", "gi01", 0, SaveInfo::kNameIsKey, "no.such.key");

    std::vector<SaveInfo> saves;
    ASSERT_EQ(gameSession.ListSaves(saves, nullptr, true), 5);
    std::vector<std::string> labels;
    for (const SaveInfo& save : saves) labels.push_back(save.TimeLabel());
    // Newest first: the two without a recorded time carry the file's (recent) time.
    EXPECT_EQ(saves[0].time >= saves[2].time, true);
    const std::string at = std::string(date) + " [09:";
    EXPECT_EQ(labels[2], at + "06] Autosave");
    EXPECT_EQ(labels[3], at + "05] Before the gate");
    EXPECT_EQ(labels[4], at + "04] unnamed");
    EXPECT_FALSE(saves[4].IsAuto());
    // These two files were written moments apart, so either may come first and the path tells
    // which label to expect.
    for (int i : {0, 1}) {
        const bool bare = saves[i].path == "saves\\bare.sav";
        EXPECT_NE(labels[i].find(bare ? "] bare" : "] missing_key"), std::string::npos) << labels[i];
    }

    SaveInfo longName;
    longName.name = std::string(400, 'n');
    EXPECT_EQ(longName.TimeLabel().size(), SaveInfo::kMaxLabel);
    EXPECT_EQ(SaveInfo().TimeLabel(), "");
}

}  // namespace user_folders
}  // namespace
