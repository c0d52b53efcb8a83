#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "app/shell/settings.h"
#include "foundation/logging/debug_log.h"
#include "support/scoped_value.h"
#include "support/stored_setting.h"
#include "support/temp_folder.h"

namespace {
class SettingsStoreTest : public ::testing::Test {
protected:
    std::string ReadFile() { return top.Read("nested/veltor/settings.txt"); }
    TempFolder top{"veltor_settings"};
    const std::string folder = (top / "nested/veltor").string();  // the store makes the folders
};

std::string* logSink;
void CaptureLog(const char* text) { *logSink += text; }

TEST_F(SettingsStoreTest, ValuesSurviveAWriteAndRead) {
    {
        SettingsStore store(folder);
        EXPECT_TRUE(StoreDword(store, "Software\\Tallowick\\Veltor", "v_sx", 1280));
        EXPECT_TRUE(StoreDword(store, "Software\\Tallowick\\Veltor", "neg", 0xFFFFFFFFu));
        const std::string cd = "/media/disc 2\\x=y\n";
        store.Put("Software\\Tallowick\\Brask", "CD", SettingValue{SettingType::String, {cd.begin(), cd.end()}});
        store.Put("Software\\Tallowick\\Veltor\\Keys", "a=b[c]", SettingValue{SettingType::Binary, {0, 1, 0xFE}});
        EXPECT_TRUE(store.Save());
    }
    SettingsStore store(folder);
    uint32_t v = 0;
    EXPECT_TRUE(store.GetDword("SOFTWARE\\tallowick\\veltor", "V_SX", v));  // any letter case
    EXPECT_EQ(v, 1280u);
    EXPECT_TRUE(store.GetDword("Software\\Tallowick\\Veltor", "neg", v));
    EXPECT_EQ(v, 0xFFFFFFFFu);
    std::string cd;
    EXPECT_TRUE(store.GetString("Software\\Tallowick\\Brask", "CD", cd));
    EXPECT_EQ(cd, "/media/disc 2\\x=y\n");
    SettingValue raw;
    ASSERT_TRUE(store.Get("Software\\Tallowick\\Veltor\\Keys", "a=b[c]", raw));
    EXPECT_EQ(raw.bytes, (std::vector<uint8_t>{0, 1, 0xFE}));
    EXPECT_FALSE(store.GetDword("Software\\Tallowick\\Veltor", "missing", v));
    EXPECT_NE(access((folder + "/settings.txt.tmp").c_str(), F_OK), 0);  // renamed into place
}

// A hand edit that breaks a line costs that line alone: the rest of the file is read, and before the
// file is first written again it is kept, as it was, beside it as "settings.txt.bad".
TEST_F(SettingsStoreTest, ABadLineIsSkippedAndTheFileIsKeptBeforeItIsWrittenAgain) {
    ASSERT_TRUE(StoreDword(SettingsStore(folder), "K", "v", 1));  // makes the folder
    const std::string damaged =
        "[Software\\\\Tallowick\\\\Veltor]\n"
        "v_gamma=dword:78\n"
        "s_volMusic=dword:000000FA\n"
        "[Software\\\\Tallowick\\\\Veltor\\\\Keys]\n"
        "forward=binary:1100\n"
        "[Software\\\\Broken\n"
        "lost=dword:00000001\n"
        "[Software\\\\Tallowick\\\\Brask]\n"
        "CD=string:/media/disc\n";
    std::ofstream(folder + "/settings.txt") << damaged;

    std::string logged;
    logSink = &logged;
    std::optional<ScopedValue<void (*)(const char*)>> output;
    output.emplace(FileLog::debuggerOutput, CaptureLog);
    debugLog->Open(nullptr, 'c', false);
    SettingsStore store(folder);
    output.reset();

    uint32_t v = 0;
    EXPECT_FALSE(store.GetDword("Software\\Tallowick\\Veltor", "v_gamma", v));
    EXPECT_TRUE(store.GetDword("Software\\Tallowick\\Veltor", "s_volMusic", v));
    EXPECT_EQ(v, 250u);
    SettingValue binding;
    EXPECT_TRUE(store.Get("Software\\Tallowick\\Veltor\\Keys", "forward", binding));
    std::string cd;
    EXPECT_TRUE(store.GetString("Software\\Tallowick\\Brask", "CD", cd));
    EXPECT_EQ(cd, "/media/disc");
    SettingValue lost;
    EXPECT_FALSE(store.Get("Software\\Broken", "lost", lost));
    const std::string file = folder + "/settings.txt";
    EXPECT_NE(logged.find("Settings file \"" + file + "\", line 2: \"v_gamma=dword:78\": expected eight hexadecimal "
                          "digits after dword:, as in dword:0000001E; the line is skipped"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("line 6: \"[Software\\\\Broken\": expected a key line"), std::string::npos) << logged;
    EXPECT_NE(logged.find("the key and its values are skipped"), std::string::npos) << logged;
    EXPECT_EQ(ReadFile(), damaged) << "reading replaced it";
    EXPECT_FALSE(std::ifstream(file + ".bad").good()) << "reading kept a copy";

    // The options page written again: the file read keeps every value, and the damaged one is kept.
    Settings record;
    record.SetDefaults(SettingsAll);
    EXPECT_TRUE(LoadSettings(record, SettingsAll, &store));
    EXPECT_EQ(record.gamma, 0);
    EXPECT_EQ(record.volumeMusic, 250);
    EXPECT_TRUE(WriteSettings(record, SettingsAll, &store));
    EXPECT_EQ(top.Read("nested/veltor/settings.txt.bad"), damaged);
    SettingsStore reread(folder);
    EXPECT_TRUE(reread.Get("Software\\Tallowick\\Veltor\\Keys", "forward", binding));
    EXPECT_TRUE(reread.GetString("Software\\Tallowick\\Brask", "CD", cd));
    EXPECT_TRUE(reread.GetDword("Software\\Tallowick\\Veltor", "s_volMusic", v));
    EXPECT_EQ(v, 250u);
    // Kept once: the next write leaves the kept file alone.
    EXPECT_TRUE(StoreDword(store, "K", "v", 2));
    EXPECT_EQ(top.Read("nested/veltor/settings.txt.bad"), damaged);
}

// A hand edit that breaks the file is reported with the line and the form that was expected.
TEST_F(SettingsStoreTest, DamagedLinesSayWhatWasExpected) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[Software\\Tallowick\\Veltor]\n", "line 1: \"[Software\\Tallowick\\Veltor]\": expected a key line such as "
                                              "[Software\\\\Tallowick\\\\Veltor]"},
        {"v_sx=dword:00000320\n", "line 1: \"v_sx=dword:00000320\": expected a key line in [...] before the first value"},
        {"[K]\nv=dword:320\n", "line 2: \"v=dword:320\": expected eight hexadecimal digits after dword:"},
        {"[K]\nv=word:00000320\n", "expected the type dword, string or binary"},
        {"[K]\n# fine\nv 320\n", "line 3: \"v 320\": expected a value line: name=dword:0000001E"},
    };
    ASSERT_TRUE(StoreDword(SettingsStore(folder), "K", "v", 1));  // makes the folder
    ScopedValue<void (*)(const char*)> output{FileLog::debuggerOutput, CaptureLog};
    debugLog->Open(nullptr, 'c', false);
    std::string logged;
    logSink = &logged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(folder + "/settings.txt") << c.text;
        logged.clear();
        SettingsStore store(folder);
        EXPECT_NE(logged.find(c.expected), std::string::npos) << logged;
        EXPECT_NE(logged.find(folder + "/settings.txt"), std::string::npos) << logged;
    }
}

// A settings file kept elsewhere through a link stays linked, and one that is no regular file is
// neither read (a FIFO would block) nor replaced.
TEST_F(SettingsStoreTest, LinkedFileStaysLinkedAndOtherKindsAreLeftAlone) {
    ASSERT_TRUE(StoreDword(SettingsStore(folder), "K", "v", 1));
    const std::string real = (top / "dotfiles-settings.txt").string();
    ASSERT_EQ(std::rename((folder + "/settings.txt").c_str(), real.c_str()), 0);
    ASSERT_EQ(symlink(real.c_str(), (folder + "/settings.txt").c_str()), 0);
    SettingsStore linked(folder);
    EXPECT_TRUE(StoreDword(linked, "K", "v", 2));
    struct stat info;
    ASSERT_EQ(lstat((folder + "/settings.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    uint32_t v = 0;
    EXPECT_TRUE(SettingsStore(folder).GetDword("K", "v", v));
    EXPECT_EQ(v, 2u);

    // A link to a file that is not there yet is one rule with the rest: the link stays, and the file
    // it names (here by a relative path) is made.
    ASSERT_EQ(unlink((folder + "/settings.txt").c_str()), 0);
    ASSERT_EQ(symlink("../later-settings.txt", (folder + "/settings.txt").c_str()), 0);
    EXPECT_TRUE(StoreDword(SettingsStore(folder), "K", "v", 4));
    ASSERT_EQ(lstat((folder + "/settings.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    EXPECT_NE(top.Read("nested/later-settings.txt").find("v=dword:00000004"), std::string::npos);

    ASSERT_EQ(unlink((folder + "/settings.txt").c_str()), 0);
    ASSERT_EQ(mkfifo((folder + "/settings.txt").c_str(), 0600), 0);
    SettingsStore fifo(folder);
    EXPECT_FALSE(fifo.GetDword("K", "v", v));
    EXPECT_FALSE(StoreDword(fifo, "K", "v", 3));
    ASSERT_EQ(lstat((folder + "/settings.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(SettingsStoreTest, GroupsReadAndWriteOnlyTheirValues) {
    SettingsStore store(folder);
    Settings saved;
    saved.SetDefaults(SettingsAll);
    saved.width = 800;
    saved.volumeMusic = 250;
    saved.difficulty = 7;
    ASSERT_TRUE(WriteSettings(saved, SettingsVolume | SettingsDifficulty, &store));

    SettingsStore reread(folder);
    Settings loaded;
    loaded.SetDefaults(SettingsAll);
    loaded.width = 640;
    EXPECT_TRUE(LoadSettings(loaded, SettingsAll, &reread));
    EXPECT_EQ(loaded.width, 640);  // video group was not written: field unchanged
    EXPECT_EQ(loaded.volumeMusic, 250);
    EXPECT_EQ(loaded.difficulty, 3);  // stored as is; the reader holds it to 0 .. 3

    Settings onlyVideo;
    onlyVideo.volumeMusic = 5;
    LoadSettings(onlyVideo, SettingsVideo, &reread);
    EXPECT_EQ(onlyVideo.volumeMusic, 5);
}

// A stored value is taken only as a number, and every value the program can store itself comes back
// as stored: a value of another type keeps the reader's default, one outside what the program can
// store is held to that range, each with a line naming the file, the key, the value and what is used.
TEST_F(SettingsStoreTest, StoredValuesOfAnotherTypeOrBeyondTheirRangeAreRefusedOrHeld) {
    struct Case {
        const char* line;
        int32_t Settings::*field;
        int32_t expected;  // kKept: the default stays
        const char* logged;  // empty: no line
    };
    constexpr int32_t kKept = 12345;
    const Case cases[] = {
        {"v_sx=string:1280", &Settings::width, kKept, "the value v_sx is a text, not a number; its default is used"},
        {"v_sy=binary:00050000", &Settings::height, kKept, "the value v_sy is a binary value, not a number"},
        // Held to the options' slider, beyond which the picture cannot be read.
        {"v_gamma=dword:80000000", &Settings::gamma, -500,
         "the value v_gamma -2147483648 is outside -500 .. 500; -500 is used"},
        {"v_gamma=dword:7FFFFFFF", &Settings::gamma, 500, "the value v_gamma 2147483647 is outside -500 .. 500; 500 is used"},
        {"v_gamma=dword:FFFFFF38", &Settings::gamma, -200, ""},
        {"v_gamma=dword:000001F4", &Settings::gamma, 500, ""},
        {"v_gamma=dword:00000320", &Settings::gamma, 500,  // Gamma(0.8) from a script
         "the value v_gamma 800 is outside -500 .. 500; 500 is used"},
        {"v_gamma=dword:FFFFF830", &Settings::gamma, -500, "the value v_gamma -2000 is outside -500 .. 500; -500 is used"},
        {"v_mip=dword:00000064", &Settings::mip, 12, "the value v_mip 100 is outside 0 .. 12; 12 is used"},
        {"v_mip=dword:FFFFFFFF", &Settings::mip, 0, "the value v_mip -1 is outside 0 .. 12; 0 is used"},
        {"v_mip=dword:00000005", &Settings::mip, 5, ""},
        {"v_aniso=dword:FFFFFFFF", &Settings::aniso, 0, "the value v_aniso -1 is outside 0 .. 2147483647; 0 is used"},
        {"v_aniso=dword:7FFFFFFF", &Settings::aniso, INT32_MAX, ""},  // held to the device's largest at bring-up
        // A fog of -1000 takes the fog to the eye: damage.
        {"v_fog=dword:FFFFFC18", &Settings::fog, -999, "the value v_fog -1000 is outside -999 .. 16777216; -999 is used"},
        {"v_fog=dword:FFFFFE0C", &Settings::fog, -500, ""},
        {"v_fog=dword:000F4240", &Settings::fog, 1000000, ""},
        {"v_fog=dword:7FFFFFFF", &Settings::fog, 16777216, "the value v_fog 2147483647 is outside -999 .. 16777216"},
        {"s_vol3D=dword:FFFFFC18", &Settings::volume3D, 0, "the value s_vol3D -1000 is outside 0 .. 16777216; 0 is used"},
        {"s_vol3D=dword:000005DC", &Settings::volume3D, 1500, ""},  // OpenALVolume(1.5) from a script
        {"s_volGUI=dword:000F4240", &Settings::volumeGUI, 1000, "the value s_volGUI 1000000 is outside 0 .. 1000"},
        {"s_volMusic=dword:000001F4", &Settings::volumeMusic, 500, ""},
        {"c_mouseWheel=dword:00000007", &Settings::mouseWheel, 7, ""},  // an options list of eight entries
        {"c_mouseWheel=dword:00000100", &Settings::mouseWheel, 255, "the value c_mouseWheel 256 is outside 0 .. 255; 255 is used"},
        {"c_scrEdges=dword:FFFFFFFD", &Settings::screenEdges, 0, "the value c_scrEdges -3 is outside 0 .. 255; 0 is used"},
        {"v_T&L=string:0", &Settings::hardwareTnL, kKept, "the value v_T&L is a text, not a number"},
        // Any side a display mode has.
        {"v_sx=dword:00000280", &Settings::width, 640, ""},
        {"v_sy=dword:000001E0", &Settings::height, 480, ""},
        {"v_sx=dword:00000001", &Settings::width, 1, ""},
        {"v_sx=dword:00000780", &Settings::width, 1920, ""},
        // Damage the reader refuses whole: left as stored.
        {"v_sy=dword:00004001", &Settings::height, 16385, ""},
        {"v_sx=dword:00000000", &Settings::width, 0, ""},
        {"v_bit=dword:00000008", &Settings::bits, 16, "the value v_bit 8 is outside 16 .. 32; 16 is used"},
        {"v_bit=dword:00000018", &Settings::bits, 24, ""},
        {"v_bit=dword:00000040", &Settings::bits, 32, "the value v_bit 64 is outside 16 .. 32; 32 is used"},
        {"v_fsaa=dword:00000002", &Settings::fsaa, 1, "the value v_fsaa 2 is outside 0 .. 1; 1 is used"},
        // A flag counts as on when not 0: held to 1.
        {"v_T&L=dword:FFFFFFFF", &Settings::hardwareTnL, 1, "the value v_T&L 4294967295 is outside 0 .. 1; 1 is used"},
        {"v_water=dword:00000005", &Settings::water, 1, "the value v_water 5 is outside 0 .. 1; 1 is used"},
        {"g_dif=dword:00000007", &Settings::difficulty, 3, "the value g_dif 7 is outside 0 .. 3; 3 is used"},
        {"g_dif=dword:FFFFFFFF", &Settings::difficulty, 3, "the value g_dif 4294967295 is outside 0 .. 3; 3 is used"},
        {"g_dif=dword:00000000", &Settings::difficulty, 0, ""},
    };
    std::string logged;
    logSink = &logged;
    ScopedValue<void (*)(const char*)> output{FileLog::debuggerOutput, CaptureLog};
    debugLog->Open(nullptr, 'c', false);
    ASSERT_TRUE(StoreDword(SettingsStore(folder), "K", "v", 1));  // makes the folder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream(folder + "/settings.txt") << "[Software\\\\Tallowick\\\\Veltor]\n" << c.line << "\n";
        logged.clear();
        SettingsStore store(folder);
        Settings record;
        for (int32_t Settings::*field : {&Settings::width, &Settings::height, &Settings::bits, &Settings::fsaa,
                                         &Settings::gamma, &Settings::hardwareTnL, &Settings::mip, &Settings::aniso,
                                         &Settings::fog, &Settings::water, &Settings::volume3D, &Settings::volumeGUI,
                                         &Settings::volumeMusic, &Settings::mouseWheel, &Settings::screenEdges,
                                         &Settings::difficulty})
            record.*field = kKept;
        EXPECT_TRUE(LoadSettings(record, SettingsAll, &store));
        EXPECT_EQ(record.*c.field, c.expected);
        if (*c.logged) {
            EXPECT_NE(logged.find("Settings file \"" + folder + "/settings.txt\": " + c.logged), std::string::npos)
                << logged;
        } else {
            EXPECT_EQ(logged, "");
        }
    }

}

// A settings file that cannot be written is refused with a log line naming it and saying why.
TEST_F(SettingsStoreTest, EveryRefusedWriteIsLogged) {
    const std::string file = folder + "/settings.txt";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"a file takes the folder's place", [&] { top.Write("nested/veltor", "x"); }, "Not a directory"},
        {"a link to itself", [&] { ASSERT_EQ(symlink("settings.txt", file.c_str()), 0); }, "lead round in a circle"},
        {"a folder where a file would be",
         [&] { std::filesystem::create_directories(file); }, "Is a directory"},
    };
    ScopedValue<void (*)(const char*)> output{FileLog::debuggerOutput, CaptureLog};
    debugLog->Open(nullptr, 'c', false);
    std::string logged;
    logSink = &logged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(top / "nested");
        std::filesystem::create_directories(top / "nested");
        if (std::string(c.name) != cases[0].name) std::filesystem::create_directories(folder);
        c.make();
        logged.clear();
        SettingsStore store(folder);
        EXPECT_FALSE(StoreDword(store, "K", "v", 3));
        EXPECT_NE(logged.find("Settings file \"" + file + "\" cannot be written: "), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.why), std::string::npos) << logged;
    }
}

TEST_F(SettingsStoreTest, UnwritableFolderFailsWithoutLosingValues) {
    SettingsStore store("/proc/veltor-cannot-write-here");
    EXPECT_FALSE(StoreDword(store, "K", "v", 3));
    uint32_t v = 0;
    EXPECT_TRUE(store.GetDword("K", "v", v));
    EXPECT_EQ(v, 3u);
}

TEST(ErrorTexts, BuiltInTextsAndFallbacks) {
    EXPECT_STREQ(GetErrorText("errors", "outofmemory"), "Not enough memory!");
    EXPECT_STREQ(GetErrorText("Errors", "KeyBadDisplayMode"), "Could not set video mode.");
    EXPECT_STREQ(GetErrorText("Errors", "InitializationFailed"), "Generic initialization error.");
    EXPECT_STREQ(GetErrorText("Errors", "Unknown"), "Unknown");
    EXPECT_STREQ(GetErrorText("Other", "OutOfMemory"), "OutOfMemory");
}

}  // namespace
