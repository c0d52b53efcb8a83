#include "app/shell/program_entry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/view/background.h"
#include "app/shell/settings.h"
#include "app/shell/shell_state.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "support/temp_folder.h"

namespace {

// The settings store must come from a folder of the test's own before its first use.
const bool kConfigFolder = [] {
    static const TempFolder folder("veltor_entry_settings");
    setenv("VELTOR_CONFIG_DIR", folder.path.c_str(), 1);
    return true;
}();

void SetArguments(std::vector<const char*> args) {
    args.insert(args.begin(), "veltor");
    InitCommandLine(static_cast<int>(args.size()), args.data());
}

struct VideoCase {
    const char* name;
    std::vector<const char*> args;
    bool saved;  // a stored 800 x 600 x 16 with antialiasing
    int width, height, bits;
    bool fsaa;
};

class VideoSettingsTest : public testing::TestWithParam<VideoCase> {};

TEST_P(VideoSettingsTest, SwitchesOverSavedSettingsOverDesktop) {
    const VideoCase& c = GetParam();
    ASSERT_TRUE(kConfigFolder);
    // Each case starts from its own stored settings, whatever earlier tests of the program saved.
    std::remove(settingsStore().Path().c_str());
    settingsStore().Reload();
    if (c.saved) {
        settingsStore().PutDword(kSettingsKey, "v_sx", 800);
        settingsStore().PutDword(kSettingsKey, "v_sy", 600);
        settingsStore().PutDword(kSettingsKey, "v_bit", 16);
        settingsStore().PutDword(kSettingsKey, "v_fsaa", 1);
    }
    desktopWidth = 1920;
    desktopHeight = 1080;
    displayWidth = 1024;
    displayHeight = 768;
    displayBits = 32;
    fsaaEnabled = false;
    SetArguments(c.args);
    ReadVideoSettings();
    EXPECT_EQ(displayWidth, c.width);
    EXPECT_EQ(displayHeight, c.height);
    EXPECT_EQ(displayBits, c.bits);
    EXPECT_EQ(fsaaEnabled, c.fsaa);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoSettingsTest,
    testing::Values(
        // A first start stores nothing yet: the desktop size with the built-in depth.
        VideoCase{"FirstStart", {}, false, 1920, 1080, 32, false},
        VideoCase{"Saved", {}, true, 800, 600, 16, true},
        VideoCase{"SizeBoth", {"-size", "640", "480"}, true, 640, 480, 16, true},
        VideoCase{"SizeWidthOnly", {"-size", "640"}, true, 640, 600, 16, true},
        VideoCase{"SizeNoValues", {"-size"}, true, 800, 600, 16, true},
        VideoCase{"BitLastChangesNothing", {"-bit"}, true, 800, 600, 16, true},
        VideoCase{"FsaaLastChangesNothing", {"-fsaa"}, false, 1920, 1080, 32, false},
        VideoCase{"BitAndFsaa", {"-BIT", "32", "-fsaa", "0"}, true, 800, 600, 32, false},
        VideoCase{"DefaultModeWinsOverSize", {"-size", "640", "480", "-defaultVideoMode"}, true, 1920, 1080, 16, false},
        VideoCase{"DefaultModeBeforeSizeStillWins", {"-defaultVideoMode", "-size", "640", "480"}, true, 1920, 1080, 16,
                  false}),
    [](const testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

// A stored size of no area (a damaged store) gives way to the desktop size instead of a window that
// can never be made.
TEST(VideoSettingsTest, StoredSizeWithoutAreaIsIgnored) {
    settingsStore().Reload();
    settingsStore().PutDword(kSettingsKey, "v_sx", 0);
    settingsStore().PutDword(kSettingsKey, "v_sy", 0xFFFFFFFFu);
    desktopWidth = 1280;
    desktopHeight = 1024;
    SetArguments({});
    ReadVideoSettings();
    EXPECT_EQ(displayWidth, 1280);
    EXPECT_EQ(displayHeight, 1024);
}

TEST(VideoSettingsTest, GammaLevelComesFromTheSavedThousandths) {
    settingsStore().Reload();
    settingsStore().PutDword(kSettingsKey, "v_gamma", 250);
    background.gamma.current[1] = 0.75f;
    SetArguments({});
    ReadVideoSettings();
    EXPECT_FLOAT_EQ(background.gamma.current[0], 0.25f);
    EXPECT_FLOAT_EQ(background.gamma.current[1], 0.75f);
}

// The start's reading of the video settings: a stored gamma beyond the options' slider, whose picture
// cannot be read, is held to the slider's end, and -defaultVideoMode starts with the default gamma, as
// with the mode.
TEST(VideoSettingsTest, AHiddenGammaIsHeldAndTheDefaultModeStartsWithTheDefaultGamma) {
    settingsStore().Reload();
    settingsStore().PutDword(kSettingsKey, "v_gamma", static_cast<uint32_t>(-2000));
    SetArguments({});
    ReadVideoSettings();
    EXPECT_FLOAT_EQ(background.gamma.current[0], -0.5f);
    SetArguments({"-defaultVideoMode"});
    ReadVideoSettings();
    EXPECT_FLOAT_EQ(background.gamma.current[0], 0.0f);
    SetArguments({});
}

TEST(ExitReportTest, ExitMessageByExceptionKind) {
    struct Case {
        int code;
        const char* text;
        const char* message;
    } cases[] = {
        {Exception::OutOfMemory, "allocation of 12 bytes failed", "Not enough memory!"},
        {Exception::OutOfMemory, "", "Not enough memory!"},
        {Exception::Error, "", ""},  // a quit: no box
        {Exception::Error, "Cannot open data\\x.lua", "Cannot open data\\x.lua"},
        {Exception::Assertion, "Assertion failed!", "Assertion failed!"},
    };
    for (const Case& c : cases) {
        exitMessage[0] = 'x';
        exitMessage[1] = 0;
        ReportExitException(Exception(c.code, c.text));
        EXPECT_STREQ(exitMessage, c.message) << c.code << " " << c.text;
    }
    exitMessage[0] = 0;
}

// What the user finally sees of an exhausted allocator: one information box at exit.
TEST(ExitReportTest, OutOfMemoryBoxAtExit) {
    static std::vector<std::string> shown;
    shown.clear();
    messageBoxOverride = [](const char* text, const char* caption, unsigned flags) {
        shown.push_back(std::string(caption) + "|" + text + "|" + std::to_string(flags));
        return static_cast<int>(IDOK);
    };
    ReportExitException(Exception(Exception::OutOfMemory, "in frame 12"));
    ShowExitMessage();
    messageBoxOverride = nullptr;
    exitMessage[0] = 0;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Message|Not enough memory!|" + std::to_string(MB_ICONINFORMATION | MB_TASKMODAL));
}

}  // namespace
