// Starts of the demo as a person makes them, on the GL backend under the offscreen driver: the driver
// level switches, switch values and stored settings that the display cannot take, and the options
// page's hardware lighting switch. Whatever was asked for, the program starts to its menu; what it
// could not take, it says in its log.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "app/view/background.h"
#include "foundation/system/command_line.h"
#include "app/textures/texture_manager.h"
#include "gui/manager/gui_manager.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "sound/sound3d.h"
#include "sound/sound_interface.h"
#include "support/input_driver.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class DisplayStartTest : public testing::Test {
protected:
    void SetUp() override {
        SetDataRoot((fs::path(VELTOR_TEST_DATA_DIR) / ".." / "..").string());
        ClearPathCache();
    }
    // The settings file of the next start: the key's values, one "name=type:data" line each.
    void StoreSettings(const std::vector<std::string>& values, const std::vector<std::string>& keys = {}) {
        std::ofstream out(driver.ConfigFolder() / "settings.txt", std::ios::trunc);
        out << "[Software\\\\Tallowick\\\\Veltor]\n";
        for (const std::string& line : values) out << line << "\n";
        out << "[Software\\\\Tallowick\\\\Veltor\\\\Keys]\n";
        for (const std::string& line : keys) out << line << "\n";
    }
    std::string Log() const {
        std::ifstream in(driver.LogFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string StoredValue(const std::string& name) const {
        std::ifstream in(driver.ConfigFolder() / "settings.txt");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
        return "";
    }
    // Starts with the switches; true when the program runs and shows its menu (the title's page).
    bool StartsToTheMenu(const std::vector<std::string>& switches) {
        driver.SetArguments(switches);
        if (!driver.Start()) {
            ADD_FAILURE() << "the program did not start: " << exitMessage << "\n" << Log();
            return false;
        }
        driver.Frames(5);
        if (!guiManager.activeMenu || !guiManager.activeMenu->visible) {
            ADD_FAILURE() << "no menu shows; " << driver.ShownNames();
            return false;
        }
        return true;
    }
    // The colours of a screenshot (a picture of several colours is a drawn title, not a cleared frame).
    std::set<uint32_t> ShotColours(const std::string& name) {
        const InputDriver::Picture picture = InputDriver::ReadPicture(driver.Screenshot(name));
        return std::set<uint32_t>(picture.rgb.begin(), picture.rgb.end());
    }

    TempFolder home{"veltor_display_start"};
    InputDriver driver{home.path, fs::path(VELTOR_TEST_OUTPUT_DIR) / "display_start", 640, 480};
};

// -nohw starts on the software rasteriser (the GL library was asked for it before the window), -nohwt&l
// on the level whose vertices the device transforms and lights; each draws the title in a window as
// the hardware level does. A start after them goes back to the hardware level and the library's own
// choice.
TEST_F(DisplayStartTest, DriverLevelSwitchesStartAndDrawTheTitle) {
    auto software = [] {
        const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
        return value ? std::string(value) : std::string();
    };
    const std::string before = software();
    struct Case {
        const char* level;
        int expected;
        const char* driverName;
    } cases[] = {
        {"-nohw", 0, "OpenGL software rasteriser"},
        {"-nohwt&l", 1, "OpenGL without hardware T&L"},
        {"", 2, "OpenGL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<std::string> switches = {"-window", "-size", "640", "480"};
        if (*c.level) switches.push_back(c.level);
        ASSERT_TRUE(StartsToTheMenu(switches));
        ASSERT_NE(renderDevice, nullptr);
        EXPECT_EQ(renderDevice->driver->level, c.expected);
        EXPECT_EQ(renderDevice->modeIndex, -1);  // a window
        EXPECT_EQ(software(), c.expected == 0 ? "1" : before);
        const std::set<uint32_t> colours = ShotColours(std::string("title") + c.level);
        EXPECT_GE(colours.size(), 4u);
        EXPECT_EQ(driver.Close(), 0);
        EXPECT_NE(Log().find(std::string("SetDisplayMode() : \"") + c.driverName + "\" 640x480x32"), std::string::npos)
            << Log();
    }
    EXPECT_EQ(software(), before);
}

// Switch values the display cannot take, nonsense and the impossible included, start the program all
// the same: a value that is no size or depth is refused with a line naming the switch and the value,
// a window larger than the desktop falls back to the default window.
TEST_F(DisplayStartTest, SwitchValuesTheDisplayCannotTakeStillStartToTheMenu) {
    struct Case {
        std::vector<std::string> switches;
        const char* logged;
    } cases[] = {
        {{"-window", "-size", "0", "0"}, "The switch -size 0 0 is refused"},
        {{"-window", "-size", "-1", "-1"}, "The switch -size -1 -1 is refused"},
        {{"-window", "-size", "abc", "def"}, "The switch -size abc def is refused"},
        {{"-window", "-size", "100000", "100000"}, "The switch -size 100000 100000 is refused"},
        {{"-window", "-size", "16385", "16385"}, "The switch -size 16385 16385 is refused"},
        {{"-window", "-size", "-2147483648", "-2147483648"}, "The switch -size -2147483648 -2147483648 is refused"},
        {{"-window", "-size", "4000", "3000"}, "the window size 4000x3000 of the switch -size 4000 3000 is larger"},
        {{"-bit", "-1"}, "The switch -bit -1 is refused"},
        {{"-fsaa", "on"}, "The switch -fsaa on is refused"},
        // The water's mirror size is checked as the window's.
        {{"-window", "-waterMirror", "-2147483648", "-2147483648"}, "The switch -waterMirror -2147483648 -2147483648 is refused"},
        {{"-window", "-waterMirror", "256", "0"}, "The switch -waterMirror 256 0 is refused"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& s : c.switches) shown += s + " ";
        SCOPED_TRACE(shown);
        StoreSettings({});
        ASSERT_TRUE(StartsToTheMenu(c.switches));
        EXPECT_EQ(waterMirrorSize[0], kDefaultWaterMirrorSize[0]);
        EXPECT_EQ(waterMirrorSize[1], kDefaultWaterMirrorSize[1]);
        EXPECT_EQ(driver.Close(), 0);
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
}

// A full-screen mode the switches ask for and the display lacks stops the start, as a mode no driver
// gives does: the program ends with the message that it could not set the mode, a status that says it
// failed, and the log names the mode and the switches. Nothing is stored.
TEST_F(DisplayStartTest, AFullScreenModeTheSwitchesAskForAndTheDisplayLacksStopsTheStart) {
    struct Case {
        std::vector<std::string> switches;
        const char* logged;
    } cases[] = {
        {{"-size", "12345", "77"}, "the display mode 12345x77x32 (full screen) of the switch -size 12345 77 cannot be set"},
        {{"-bit", "7"}, "the display mode 1024x768x7 (full screen) of the switch -bit 7 cannot be set"},
        {{"-size", "640", "480", "-bit", "7"},
         "the display mode 640x480x7 (full screen) of the switches -size 640 480 -bit 7 cannot be set"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& s : c.switches) shown += s + " ";
        SCOPED_TRACE(shown);
        StoreSettings({});
        driver.SetArguments(c.switches);
        EXPECT_FALSE(driver.Start()) << "the program started";
        EXPECT_STREQ(exitMessage, "Could not set video mode.");
        EXPECT_EQ(driver.Status(), 1);
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        EXPECT_EQ(Log().find("starting in a"), std::string::npos) << Log();
        EXPECT_EQ(StoredValue("v_sx"), "");
    }
    exitMessage[0] = 0;
}

// A water mirror larger than the display takes is held to it, which the log says; one it takes is kept.
TEST_F(DisplayStartTest, AWaterMirrorLargerThanTheDisplayIsHeldToIt) {
    const struct {
        std::vector<std::string> switches;
        int width, height;
        bool logged;
    } cases[] = {
        {{"-window", "-size", "640", "480", "-waterMirror", "16384", "16384"}, 640, 480, true},
        {{"-window", "-size", "640", "480", "-waterMirror", "300", "200"}, 300, 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches[5] + " " + c.switches[6]);
        StoreSettings({});
        ASSERT_TRUE(StartsToTheMenu(c.switches));
        EXPECT_EQ(waterMirrorSize[0], c.width);
        EXPECT_EQ(waterMirrorSize[1], c.height);
        EXPECT_EQ(driver.Close(), 0);
        EXPECT_EQ(Log().find("The switch -waterMirror " + c.switches[5] + " " + c.switches[6] + " is held to " +
                             std::to_string(c.width) + "x" + std::to_string(c.height)) != std::string::npos,
                  c.logged)
            << Log();
    }
}

// Every stored value, the impossible ones included, starts the program to its menu: a value of
// another type keeps its default, one beyond what its option offers is held to it, each said in the
// log. The hardware lighting switch's every value starts on a level the machine has.
TEST_F(DisplayStartTest, StoredValuesTheOptionsDoNotOfferStillStartToTheMenu) {
    struct Case {
        std::vector<std::string> switches;
        std::vector<std::string> stored;
        std::vector<std::string> keys;
        std::vector<std::string> logged;
    } cases[] = {
        {{"-window"},
         {"v_sx=string:1280", "v_sy=dword:FFFFFFFF", "v_bit=binary:20", "v_gamma=dword:80000000", "v_mip=dword:00000064",
          "v_aniso=dword:7FFFFFFF", "v_fog=dword:FFFFFC18", "s_vol3D=dword:FFFFFC18", "s_volGUI=dword:000F4240",
          "s_volMusic=dword:80000000", "c_mouseWheel=dword:00000107", "c_scrEdges=dword:FFFFFFFF", "g_dif=dword:FFFFFFFF"},
         {"pause=binary:0102030405"},
         {"the value v_sx is a text", "the value v_bit is a binary value",
          "v_gamma -2147483648 is outside -500 .. 500; -500 is used", "v_mip 100 is outside 0 .. 12",
          "v_aniso 2147483647 is above the device's largest anisotropy", "v_fog -1000 is outside -999 .. 16777216",
          "s_vol3D -1000 is outside", "s_volGUI 1000000 is outside 0 .. 1000", "s_volMusic -2147483648 is outside",
          "c_mouseWheel 263 is outside 0 .. 255", "c_scrEdges -1 is outside", "g_dif 4294967295 is outside 0 .. 3; 3 is used",
          "the key binding pause holds 5 bytes"}},
        {{},
         {"v_sx=dword:00003039", "v_sy=dword:0000004D", "v_bit=dword:FFFFFFFF", "v_gamma=dword:7FFFFFFF",
          "v_mip=dword:FFFFFFFF", "v_aniso=dword:FFFFFFFF", "v_fog=dword:7FFFFFFF", "s_vol3D=dword:7FFFFFFF",
          "v_T&L=dword:00000000"},
         {"pause=binary:"},
         {"v_bit -1 is outside 16 .. 32; 16 is used", "the display mode 12345x77x16 (full screen) of the settings file",
          "v_gamma 2147483647 is outside", "v_mip -1 is outside", "v_aniso -1 is outside", "v_fog 2147483647 is outside",
          "s_vol3D 2147483647 is outside"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.front());
        StoreSettings(c.stored, c.keys);
        ASSERT_TRUE(StartsToTheMenu(c.switches));
        // What the start took lies within what the program can set, the gamma within the options'.
        EXPECT_GE(background.gamma.current[0], -0.5f);
        EXPECT_LE(background.gamma.current[0], 0.5f);
        EXPECT_GE(textureManager.mipSkip, 0);
        EXPECT_LE(textureManager.mipSkip, 12);
        EXPECT_GT(fogLevel, -1.0f);
        EXPECT_LE(fogLevel, 16777.216f);
        EXPECT_LE(static_cast<uint32_t>(anisotropyLevel), renderDevice->maxAnisotropy);
        for (float volume : {sound3D.GetVolume(), SoundGetVolume(), SoundGetMusicVolume()}) {
            EXPECT_GE(volume, 0.0f);
            EXPECT_LE(volume, 16777.216f);
        }
        EXPECT_EQ(driver.Close(), 0);
        for (const std::string& line : c.logged) EXPECT_NE(Log().find(line), std::string::npos) << line << "\n" << Log();
    }

    // The hardware lighting switch: each value starts, on the level it asks for.
    for (const char* value : {"00000000", "00000001", "00000002", "FFFFFFFF"}) {
        SCOPED_TRACE(value);
        StoreSettings({std::string("v_T&L=dword:") + value});
        ASSERT_TRUE(StartsToTheMenu({"-window", "-size", "640", "480"}));
        EXPECT_EQ(renderDevice->driver->level, std::string(value) == "00000000" ? 1 : 2);
        EXPECT_GE(ShotColours(std::string("stored_tnl_") + value).size(), 4u);
        EXPECT_EQ(driver.Close(), 0);
    }
}

// The options page's hardware lighting switch in full screen, by the mouse: turned off, the program
// draws on the level without hardware T&L at once and stores the choice, and the next start begins
// there and draws the title; turned on again, it goes back to the hardware level.
TEST_F(DisplayStartTest, TheOptionsLightingSwitchInFullScreenChangesTheLevelAndTheNextStart) {
    auto chooseLighting = [&](int row) {
        driver.Strike("enter", 30);
        ASSERT_TRUE(driver.FramesUntil([&] { return driver.MenuPage("main") != nullptr; }, 120)) << driver.ShownNames();
        ASSERT_TRUE(driver.ClickWidget("main", "options", 1, 10));
        ASSERT_NE(driver.MenuPage("options"), nullptr) << driver.ShownNames();
        ASSERT_TRUE(driver.ClickWidget("options", "tnl", 1, 10));  // opens the choices: on, off
        ASSERT_TRUE(driver.ClickRow("options", "tnlList", row, 10));
        ASSERT_TRUE(driver.ClickWidget("options", "back", 1, 30));
    };
    StoreSettings({});
    ASSERT_TRUE(StartsToTheMenu({}));
    ASSERT_GE(renderDevice->modeIndex, 0);  // full screen
    ASSERT_EQ(renderDevice->driver->level, 2);
    chooseLighting(1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(renderDevice->driver->level, 1);
    EXPECT_GE(renderDevice->modeIndex, 0);
    EXPECT_EQ(StoredValue("v_T&L"), "dword:00000000");
    EXPECT_EQ(driver.Close(), 0);

    ASSERT_TRUE(StartsToTheMenu({}));
    EXPECT_EQ(renderDevice->driver->level, 1);
    EXPECT_GE(ShotColours("options_lighting_off").size(), 4u);
    chooseLighting(0);
    if (HasFatalFailure()) return;
    EXPECT_EQ(renderDevice->driver->level, 2);
    EXPECT_EQ(StoredValue("v_T&L"), "dword:00000001");
    EXPECT_EQ(driver.Close(), 0);
}

// Levels a person sets from the console beyond what the options' sliders offer are stored as they
// are: Gamma(0.8) and OpenALVolume(1.5) typed into the console in full screen, the options page
// opened and left (which stores the settings). The next start has the same volume; the gamma, whose
// picture is white from the middle levels up, is held to the options' slider (0.5), with a log line,
// so that the menu can be read.
TEST_F(DisplayStartTest, LevelsTypedIntoTheConsoleAreStoredAndTheGammaIsHeldToTheOptions) {
    StoreSettings({});
    ASSERT_TRUE(StartsToTheMenu({"-cheat"}));
    ASSERT_GE(renderDevice->modeIndex, 0);  // full screen: the video group is stored
    driver.Strike("Tab", 1);
    ASSERT_EQ(console->state, Console::Open);
    driver.Type("Gamma(0.8) OpenALVolume(1.5)");
    driver.Strike("Return", 2);
    ASSERT_FLOAT_EQ(background.gamma.current[0], 0.8f) << "the console line did not run";
    driver.Strike("enter", 30);
    ASSERT_TRUE(driver.FramesUntil([&] { return driver.MenuPage("main") != nullptr; }, 120)) << driver.ShownNames();
    ASSERT_TRUE(driver.ClickWidget("main", "options", 1, 10));
    ASSERT_NE(driver.MenuPage("options"), nullptr) << driver.ShownNames();
    ASSERT_TRUE(driver.ClickWidget("options", "back", 1, 30));
    EXPECT_EQ(StoredValue("v_gamma"), "dword:00000320");
    EXPECT_EQ(StoredValue("s_vol3D"), "dword:000005DC");
    EXPECT_EQ(driver.Close(), 0);

    ASSERT_TRUE(StartsToTheMenu({}));
    EXPECT_FLOAT_EQ(background.gamma.current[0], 0.5f);
    EXPECT_FLOAT_EQ(sound3D.GetVolume(), 1.5f);
    EXPECT_EQ(driver.Close(), 0);
    EXPECT_NE(Log().find("the value v_gamma 800 is outside -500 .. 500; 500 is used"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("s_vol3D"), std::string::npos) << Log();
}

}  // namespace
