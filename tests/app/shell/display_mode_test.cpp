// Device bring-up, mode search and changes, mode lists and the world-screen mapping, on the Null
// backend.

#include "app/shell/display_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/shell/device_surfaces.h"
#include "app/shell/program_entry.h"
#include "app/shell/startup.h"
#include "app/display_test_util.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "game/session/game_session.h"
#include "platform/render/direct_draw.h"
#include "support/fatal_text.h"
#include "support/render_device_probe.h"
#include "support/scoped_value.h"

namespace {
using display_test::DisplayTest;
using display_test::NextConfig;
using display_test::SetSwitches;

const std::vector<DisplayMode> kModes = {{640, 480, 16}, {640, 480, 32}, {800, 600, 16}, {800, 600, 32}};

// Drivers of levels 0, 1 and 2, each with the same modes.
NullBackendConfig ThreeLevels() {
    NullBackendConfig config = DefaultNullBackendConfig();
    config.caps.drivers = {{"soft", 0, true, kModes}, {"hard", 1, true, kModes}, {"tnl", 2, true, kModes}};
    return config;
}

std::string* logSink;
void AppendToLogSink(const char* text) { *logSink += text; }

// The settings file as it stands on disk.
std::string SettingsText() {
    std::ifstream in(settingsStore().Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DisplayTest, BringUpSetsTheModeDefaultStatesAndSharedBuffers) {
    fsaaEnabled = true;
    std::string logged;
    logSink = &logged;
    {
        ScopedValue<void (*)(const char*)> output{FileLog::debuggerOutput, AppendToLogSink};
        debugLog->Open(nullptr, 'c', true);
        BringUp();
        debugLog->Close();
    }
    EXPECT_NE(logged.find("SetDisplayMode() : \"Null T&L\" 800x600x32\n"), std::string::npos) << logged;
    RenderDevice& d = Device();
    ASSERT_NE(d.driver, nullptr);
    EXPECT_STREQ(d.driver->name, "Null T&L");
    EXPECT_EQ(d.width, 800);
    EXPECT_EQ(d.bitsPerPixel, 32);
    EXPECT_GE(d.modeIndex, 0);
    EXPECT_EQ(Backend().trace[1], "mode 800x600x32 driver=1 mode=3 stencil=1 aa=1");

    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ANTIALIAS), D3DANTIALIAS_SORTINDEPENDENT);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_DITHERENABLE), 1u);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_CULLMODE), D3DCULL_CW);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_NORMALIZENORMALS), 1u);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_MINFILTER), D3DTFN_LINEAR);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_MAGFILTER), D3DTFG_LINEAR);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_MIPFILTER), D3DTFP_LINEAR);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_COLORARG2), D3DTA_DIFFUSE);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_ALPHAOP), D3DTOP_MODULATE);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 1, D3DTSS_COLOROP), D3DTOP_DISABLE);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 1, D3DTSS_ALPHAOP), D3DTOP_DISABLE);
    EXPECT_TRUE(stencilShadows);  // 8 stencil bits

    struct Expected {
        int handle;
        uint32_t fvf;
        int stride;
    };
    const Expected buffers[] = {{sharedVertexBuffer, 0x152, 36},
                                {sharedVertexBuffer2, 0x252, 44},
                                {screenVertexBuffer, 0x144, 28},
                                {sharedVertexBufferB, 0x152, 36}};
    for (const Expected& e : buffers) {
        VertexBuffer* vb = d.GetVertexBuffer(e.handle);
        ASSERT_NE(vb, nullptr);
        EXPECT_EQ(vb->Fvf(), e.fvf);
        EXPECT_EQ(vb->Stride(), e.stride);
        EXPECT_EQ(vb->Capacity(), 0xFFFF);
    }
    EXPECT_EQ(textureManager.device, renderDevice);
    EXPECT_EQ(cachedStateKey, 0x210000u);
    EXPECT_NE(d.frontSurface, nullptr);
}

TEST_F(DisplayTest, SavedVideoAndQualitySettingsAreTakenOver) {
    Store("v_fog", 250);
    Store("v_water", 0);
    Store("v_mip", 2);
    Store("v_gamma", 500);
    BringUp();
    EXPECT_FLOAT_EQ(fogLevel, 0.25f);
    EXPECT_FALSE(waterReflection);
    EXPECT_EQ(textureManager.mipSkip, 2);
    EXPECT_FLOAT_EQ(background.gamma.current[0], 0.5f);
    uint16_t expected[768];
    BuildGammaRamp(expected, 0.5f, 0, 0, 0, 0);
    EXPECT_EQ(std::memcmp(Backend().GammaRamp(), expected, sizeof expected), 0);
}

// Stored gammas at the start. One beyond the options' slider (-0.5 .. 0.5) shows the menu too dark or
// too bright to be read (a script's Gamma(-2) stores -2000, Gamma(0.838) 838, whose ramp is white from
// about level 6 up): it is held to the slider's nearest end, with a log line, and the display gets that
// level's ramp; every level the slider sets reads back as stored; -defaultVideoMode starts with the
// default gamma, as with the mode.
TEST_F(DisplayTest, AStoredGammaIsHeldToTheOptionsSlider) {
    const struct {
        int32_t stored;
        bool defaultMode;
        int32_t shown;  // the level the start takes
    } cases[] = {
        {-2000, false, -500}, {-16777216, false, -500}, {-501, false, -500}, {16777216, false, 500},
        {838, false, 500},    {501, false, 500},        {-500, false, -500}, {0, false, 0},
        {500, false, 500},    {-250, false, -250},      {-2000, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << (c.defaultMode ? " with -defaultVideoMode" : ""));
        Store("v_gamma", static_cast<uint32_t>(c.stored));
        if (c.defaultMode) SetSwitches({"-defaultVideoMode"});
        std::string log;
        logSink = &log;
        {
            ScopedValue<void (*)(const char*)> output{FileLog::debuggerOutput, AppendToLogSink};
            debugLog->Open(nullptr, 'c', true);
            BringUp();
            debugLog->Close();
        }
        EXPECT_EQ(std::lround(background.gamma.current[0] * 1000.0f), c.shown);
        uint16_t expected[768];
        BuildGammaRamp(expected, static_cast<float>(c.shown) * 0.001f, 0, 0, 0, 0);
        EXPECT_EQ(std::memcmp(Backend().GammaRamp(), expected, sizeof expected), 0);
        if (c.shown == c.stored) {
            EXPECT_EQ(log.find("v_gamma"), std::string::npos) << log;
        } else if (!c.defaultMode) {
            EXPECT_NE(log.find("the value v_gamma " + std::to_string(c.stored) + " is outside -500 .. 500; " +
                               std::to_string(c.shown) + " is used"),
                      std::string::npos)
                << log;
        }
        ReleaseRenderDevice();
        SetSwitches({});
    }
}

TEST_F(DisplayTest, DriverLevelFollowsTheSwitchesAndFallsBack) {
    struct Case {
        std::vector<const char*> switches;
        uint32_t storedTnL;
        int level;
    };
    const Case cases[] = {
        {{}, 1, 2},
        {{"-nohwt&l"}, 1, 1},
        {{}, 0, 1},  // stored v_T&L 0
        {{"-nohw"}, 1, 0},
        {{"-nohw", "-nohwt&l"}, 1, 0},
    };
    for (const Case& c : cases) {
        NextConfig() = ThreeLevels();
        SetSwitches(c.switches);
        Store("v_T&L", c.storedTnL);
        BringUp();
        EXPECT_EQ(Device().driver->level, c.level) << c.switches.size() << " " << c.storedTnL;
        EXPECT_EQ(noHardwareTnL, c.storedTnL == 0);
        ReleaseRenderDevice();
    }
    // The best level lacks the mode: the next one has it.
    NextConfig() = ThreeLevels();
    NextConfig().caps.drivers[2].modes = {{1024, 768, 32}};
    SetSwitches({});
    Store("v_T&L", 1);
    BringUp();
    EXPECT_EQ(Device().driver->level, 1);
}

// A level the machine cannot give, at the start level or below, never stops the start: the nearest
// level above it is used and the log says what asked for the missing level. The settings keep what
// they hold: a start writes none of them. When the settings asked for the missing level, the
// lighting switch follows the level in use (noTnL).
TEST_F(DisplayTest, ADriverLevelTheMachineLacksGivesWayToTheNearestAboveIt) {
    std::string logged;
    logSink = &logged;
    ScopedValue<void (*)(const char*)> output{FileLog::debuggerOutput, AppendToLogSink};
    debugLog->Open(nullptr, 'c', true);
    const std::vector<DisplayMode> modes = {{800, 600, 32}};
    const std::vector<BackendDriver> onlyTnL = {{"tnl", 2, true, modes}};
    const std::vector<BackendDriver> noSoftware = {{"hard", 1, true, modes}, {"tnl", 2, true, modes}};
    const std::vector<BackendDriver> noHard = {{"soft", 0, true, modes}, {"tnl", 2, true, modes}};
    struct Case {
        std::vector<BackendDriver> drivers;
        std::vector<const char*> switches;
        uint32_t storedTnL;
        int level;
        const char* note;  // empty: no line
        bool noTnL;
    } cases[] = {
        {onlyTnL, {}, 0, 2, "v_T&L 0 of the settings file", false},
        {onlyTnL, {}, 1, 2, "", false},
        {onlyTnL, {}, 2, 2, "", false},
        {onlyTnL, {}, 0xFFFFFFFFu, 2, "", false},
        {onlyTnL, {"-nohwt&l"}, 1, 2, "the switch -nohwt&l asks for driver level 1", false},
        {onlyTnL, {"-nohw"}, 0, 2, "the switch -nohw asks for driver level 0", true},
        {noSoftware, {"-nohw"}, 1, 1, "the switch -nohw asks for driver level 0", false},
        {noHard, {}, 0, 0, "", true},  // below the start level comes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedTnL) + " " + std::to_string(c.switches.size()) + " " + c.note);
        logged.clear();
        NextConfig().caps.drivers = c.drivers;
        SetSwitches(c.switches);
        Store("v_T&L", c.storedTnL);
        ASSERT_TRUE(settingsStore().Save());
        const std::string before = SettingsText();
        ASSERT_NE(before.find("v_T&L"), std::string::npos);
        BringUp();
        EXPECT_EQ(Device().driver->level, c.level);
        if (*c.note) {
            EXPECT_NE(logged.find(c.note), std::string::npos) << logged;
            EXPECT_NE(logged.find("\" of level " + std::to_string(c.level) + " is used\n"), std::string::npos) << logged;
        } else {
            EXPECT_EQ(logged.find("asks for driver level"), std::string::npos) << logged;
        }
        uint32_t stored = 0;
        EXPECT_TRUE(settingsStore().GetDword(kSettingsKey, "v_T&L", stored));
        EXPECT_EQ(stored, c.storedTnL);
        EXPECT_EQ(SettingsText(), before) << "nothing written";
        EXPECT_EQ(noHardwareTnL, c.noTnL);
        ReleaseRenderDevice();
    }
    debugLog->Close();
}

TEST_F(DisplayTest, FailuresAreFatalWithTheirTexts) {
    renderBackendFactory = nullptr;
    EXPECT_EQ(FatalText([] { SetDisplayMode(nullptr, true); }), "Generic initialization error.");
    EXPECT_EQ(renderDevice, nullptr);

    renderBackendFactory = &display_test::MakeNullBackend;
    NextConfig().failInit = true;
    EXPECT_EQ(FatalText([] { SetDisplayMode(nullptr, true); }), "Generic initialization error.");

    NextConfig().failInit = false;
    displayWidth = 1280;
    EXPECT_EQ(FatalText([] { SetDisplayMode(nullptr, true); }), "Could not set video mode.");
    // No level is windowed-capable.
    for (BackendDriver& d : NextConfig().caps.drivers) d.windowed = false;
    ReleaseRenderDevice();
    EXPECT_EQ(FatalText([] { SetDisplayMode(nullptr, false); }), "Could not set video mode.");
}

// A stored mode this display cannot give must not stop every start: the start falls back to the
// default window, says so with the value and the settings file, and keeps the stored value. A mode
// asked for by a switch stops the start with the fatal error, whatever is stored, and the log names the
// switch.
TEST_F(DisplayTest, AStoredModeTheDisplayLacksFallsBackToTheDefaultWindow) {
    std::string logged;
    logSink = &logged;
    ScopedValue<void (*)(const char*)> output{FileLog::debuggerOutput, AppendToLogSink};
    debugLog->Open(nullptr, 'c', true);
    desktopWidth = 800;
    desktopHeight = 600;
    struct Case {
        uint32_t width, height;
        const char* note;
    } cases[] = {
        {1280, 720, "the display mode 1280x720x32 (full screen) of the settings file"},
        // A text value where a number belongs reads as a huge number.
        {0x78303038, 600, "The stored display size 2016423992x600 of the settings file"},
        // Any side is kept as stored; a size without area is refused whole.
        {1, 0, "The stored display size 1x0 of the settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        logged.clear();
        Store("v_sx", c.width);
        Store("v_sy", c.height);
        Store("v_bit", 32);
        ReadVideoSettings();
        if (c.width == 1280) {
            BringUp();
            EXPECT_EQ(Device().modeIndex, -1);
            EXPECT_EQ(displayWidth, kDefaultDisplayWidth);
            EXPECT_EQ(displayHeight, kDefaultDisplayHeight);
            EXPECT_NE(logged.find(settingsStore().Path()), std::string::npos) << logged;
            SaveSettings(SettingsAll);
            uint32_t stored = 0;
            EXPECT_TRUE(settingsStore().GetDword(kSettingsKey, "v_sx", stored));
            EXPECT_EQ(stored, 1280u);
            ReleaseRenderDevice();
        } else {
            EXPECT_EQ(displayWidth, 800);  // the desktop
        }
        EXPECT_NE(logged.find(c.note), std::string::npos) << logged;
    }

    // A stored mode smaller than the options list, which the display has, is the one the start takes.
    logged.clear();
    Store("v_sx", 640);
    Store("v_sy", 480);
    ReadVideoSettings();
    BringUp();
    EXPECT_GE(Device().modeIndex, 0);
    EXPECT_EQ(Device().width, 640);
    EXPECT_EQ(Device().height, 480);
    EXPECT_EQ(logged.find("v_sx"), std::string::npos) << logged;
    ReleaseRenderDevice();

    struct SwitchCase {
        std::vector<const char*> switches;
        const char* note;
    } switchCases[] = {
        {{"-size", "1280", "720"}, "the display mode 1280x720x32 (full screen) of the switch -size 1280 720 cannot"},
        {{"-bit", "7"}, "the display mode 800x600x7 (full screen) of the switch -bit 7 cannot"},
        {{"-size", "12345", "77", "-BIT", "16"}, "12345x77x16 (full screen) of the switches -size 12345 77 -BIT 16"},
    };
    Store("v_sx", 800);
    Store("v_sy", 600);
    for (const SwitchCase& c : switchCases) {
        SCOPED_TRACE(c.note);
        logged.clear();
        SetSwitches(c.switches);
        ReadVideoSettings();
        EXPECT_EQ(FatalText([] { SetDisplayMode(nullptr, true); }), "Could not set video mode.");
        EXPECT_EQ(Device().driver, nullptr);
        EXPECT_NE(logged.find(c.note), std::string::npos) << logged;
        EXPECT_EQ(logged.find("starting in a"), std::string::npos) << logged;
        ReleaseRenderDevice();
    }
    debugLog->Close();
}

// A window larger than the desktop, stored or asked for, falls back to the default window and says
// so; the stored value stays. A window that fits is made as asked.
TEST_F(DisplayTest, AWindowLargerThanTheDesktopFallsBackToTheDefaultWindow) {
    std::string logged;
    logSink = &logged;
    ScopedValue<void (*)(const char*)> output{FileLog::debuggerOutput, AppendToLogSink};
    debugLog->Open(nullptr, 'c', true);
    desktopWidth = 1920;
    desktopHeight = 1080;
    struct Case {
        std::vector<const char*> switches;
        uint32_t width, height;
        const char* note;  // empty: no fall-back
    } cases[] = {
        {{"-window"}, 7936, 4352, "the window size 7936x4352 of the settings file"},
        {{"-window"}, 1920, 1081, "the window size 1920x1081 of the settings file"},
        {{"-window", "-size", "2000", "600"}, 800, 600,
         "the window size 2000x600 of the switch -size 2000 600 is larger than the desktop (1920x1080)"},
        {{"-window"}, 1920, 1080, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        logged.clear();
        Store("v_sx", c.width);
        Store("v_sy", c.height);
        Store("v_bit", 32);
        SetSwitches(c.switches);
        ReadVideoSettings();
        BringUp(false);
        EXPECT_EQ(Device().modeIndex, -1);
        if (*c.note) {
            EXPECT_EQ(displayWidth, kDefaultDisplayWidth);
            EXPECT_EQ(displayHeight, kDefaultDisplayHeight);
            EXPECT_NE(logged.find(c.note), std::string::npos) << logged;
            EXPECT_NE(logged.find("starting in a 1024x768 window"), std::string::npos) << logged;
        } else {
            EXPECT_EQ(displayWidth, 1920);
            EXPECT_EQ(logged.find("larger than the desktop"), std::string::npos) << logged;
        }
        SaveSettings(SettingsAll);
        uint32_t stored = 0;
        EXPECT_TRUE(settingsStore().GetDword(kSettingsKey, "v_sx", stored));
        EXPECT_EQ(stored, c.width);
        ReleaseRenderDevice();
    }
    debugLog->Close();
    desktopWidth = desktopHeight = 0;
}

TEST_F(DisplayTest, AnisotropyFromSwitchesAndSettings) {
    struct Case {
        uint32_t deviceMax;
        std::vector<const char*> switches;
        uint32_t stored;
        uint32_t minFilter, magFilter, maxAnisotropy;
        int levelAfter;
    };
    const Case cases[] = {
        {16, {"-aniso"}, 0, D3DTFN_ANISOTROPIC, D3DTFG_ANISOTROPIC, 16, 16},
        {1, {"-aniso"}, 0, D3DTFN_LINEAR, D3DTFG_LINEAR, 1, 0},        // bilinear stays
        {0, {"-aniso"}, 0, D3DTFN_LINEAR, D3DTFG_LINEAR, 1, 0},
        {16, {"-aniso", "-aniso0"}, 4, D3DTFN_LINEAR, D3DTFG_LINEAR, 1, 0},
        {16, {}, 1, D3DTFN_ANISOTROPIC, D3DTFG_ANISOTROPIC, 1, 0},     // a saved 1 ends as 0
        {8, {}, 64, D3DTFN_ANISOTROPIC, D3DTFG_ANISOTROPIC, 64, 8},    // clamped after the states
    };
    for (const Case& c : cases) {
        NextConfig().caps.desc.maxAnisotropy = c.deviceMax;
        SetSwitches(c.switches);
        Store("v_aniso", c.stored);
        BringUp();
        RenderDevice& d = Device();
        EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_MINFILTER), c.minFilter) << c.deviceMax << " " << c.stored;
        EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_MAGFILTER), c.magFilter) << c.deviceMax << " " << c.stored;
        EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_MAXANISOTROPY), c.maxAnisotropy) << c.deviceMax;
        EXPECT_EQ(anisotropyLevel, c.levelAfter) << c.deviceMax << " " << c.stored;
        ReleaseRenderDevice();
    }
}

TEST_F(DisplayTest, SoftwareDriverAndPointMipsGetPointFiltering) {
    SetSwitches({"-nohw"});
    NextConfig().caps.desc.triCaps.textureFilterCaps = 0;
    BringUp();
    EXPECT_EQ(Device().GetRenderState(D3DRENDERSTATE_DITHERENABLE), 0u);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(Device(), 0, D3DTSS_MINFILTER), D3DTFN_POINT);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(Device(), 0, D3DTSS_MAGFILTER), D3DTFG_POINT);
    ReleaseRenderDevice();
    SetSwitches({});
    BringUp();  // hardware without linear mip filtering
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(Device(), 0, D3DTSS_MINFILTER), D3DTFN_LINEAR);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(Device(), 0, D3DTSS_MIPFILTER), D3DTFP_POINT);
}

TEST_F(DisplayTest, FindDisplayModeSearchesOneLevel) {
    NextConfig().caps.drivers = {{"a", 2, false, {{800, 600, 16}, {800, 600, 32}}},
                                 {"b", 2, true, {{1024, 768, 32}}},
                                 {"c", 1, true, {{800, 600, 32}}}};
    BringUp();
    RenderDevice& d = Device();
    RenderDriver* driver = nullptr;
    int mode = 7;
    EXPECT_TRUE(FindDisplayMode(&d, true, 2, &driver, &mode, 800, 600, 0));  // any depth: the first
    EXPECT_STREQ(driver->name, "a");
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(FindDisplayMode(&d, true, 2, &driver, &mode, 800, 600, 32));
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(FindDisplayMode(&d, true, 2, &driver, &mode, 800, 600, 32 + 256));  // compared as a byte
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(FindDisplayMode(&d, true, 2, &driver, &mode, 1024, 768, 32));
    EXPECT_STREQ(driver->name, "b");
    EXPECT_FALSE(FindDisplayMode(&d, true, 2, &driver, &mode, 1024, 768, 16));
    EXPECT_EQ(driver, nullptr);
    EXPECT_EQ(mode, -1);
    EXPECT_FALSE(FindDisplayMode(&d, true, 0, &driver, &mode, 800, 600, 32));
    // Windowed: the first windowed-capable driver of the level, whatever its modes.
    EXPECT_TRUE(FindDisplayMode(&d, false, 2, &driver, &mode, 1, 1, 8));
    EXPECT_STREQ(driver->name, "b");
    EXPECT_EQ(mode, -1);
    EXPECT_FALSE(FindDisplayMode(nullptr, true, 2, &driver, &mode, 800, 600, 32));
}

TEST_F(DisplayTest, FindBestDisplayModeTakesTheSmallestLargeEnoughWithTheNearestDepth) {
    NextConfig().caps.drivers = {{"tnl", 2, true, {{800, 600, 16}, {800, 600, 32}, {1024, 768, 32}}}};
    int w = 800, h = 600, b = 32;
    EXPECT_EQ(FindBestDisplayMode(&w, &h, &b), -1);  // no device yet
    displayBits = 16;
    BringUp();
    w = 640, h = 480, b = 32;
    EXPECT_EQ(FindBestDisplayMode(&w, &h, &b), 1);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(b, 32);
    w = 900, h = 100, b = 16;
    EXPECT_EQ(FindBestDisplayMode(&w, &h, &b), 2);
    EXPECT_EQ(w, 1024);
    w = 1280, h = 1024, b = 32;
    EXPECT_EQ(FindBestDisplayMode(&w, &h, &b), -1);
    EXPECT_EQ(w, 1280);  // untouched
    w = 800, h = 600, b = 24;  // equally near: the first stays
    EXPECT_EQ(FindBestDisplayMode(&w, &h, &b), 0);
}

TEST_F(DisplayTest, ListDisplayModesWithinBounds) {
    BringUp();  // 800 x 600 x 32 of the default modes: index 3
    std::vector<DisplayModeEntry> list;
    DisplayModeEntry current{};
    EXPECT_EQ(ListDisplayModes(&list, &current, 0, 0, 0, 0, 0, 0), 3);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[5].width, 1024);
    EXPECT_EQ(list[5].index, 5);
    EXPECT_EQ(current.width, 800);
    EXPECT_EQ(current.bits, 32);
    EXPECT_EQ(current.index, 3);
    EXPECT_EQ(sizeof(DisplayModeEntry), 6u);

    list.clear();
    EXPECT_EQ(ListDisplayModes(&list, nullptr, 0, 0, 0, 0, 32, 0), 1);  // 32-bit modes only
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].index, 3);
    list.clear();
    current = {};
    // The current mode is reported even when the bounds leave it out.
    EXPECT_EQ(ListDisplayModes(&list, &current, 1024, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(current.width, 800);
    EXPECT_EQ(ListDisplayModes(nullptr, nullptr, 0, 0, 800, 600, 0, 16), -1);

    ASSERT_TRUE(SelectDisplayMode(-1, false, false));  // windowed
    EXPECT_EQ(ListDisplayModes(nullptr, nullptr, 0, 0, 0, 0, 0, 0), -1);
}

TEST_F(DisplayTest, ListDisplayModesStopsWhereAnEntryCannotNameItsMode) {
    std::vector<DisplayMode> many(300, DisplayMode{640, 480, 16});
    many[299] = {800, 600, 32};
    many[10] = {800, 600, 32};
    NextConfig().caps.drivers = {{"tnl", 2, true, many}};
    BringUp();  // the first 800 x 600 x 32: index 10
    std::vector<DisplayModeEntry> list;
    EXPECT_EQ(ListDisplayModes(&list, nullptr, 0, 0, 0, 0, 0, 0), 10);
    ASSERT_EQ(list.size(), 256u);
    EXPECT_EQ(list.back().index, 255);
}

Texture* Register(const char* name, int handle) {
    Texture* t = textureManager.GetTexture(0, name);
    textureManager.pending.Clear();
    t->handle = handle;
    return t;
}

int MakeTexture(RenderDevice& d) {
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, 4, 4, 1, true);
    std::memset(block, 0, static_cast<size_t>(ImageByteCount(image)));
    int handle = d.CreateTexture(0, image, 1, 0);
    std::free(block);
    return handle;
}

TEST_F(DisplayTest, ChangeDisplayModeRestoresTheDevice) {
    EXPECT_FALSE(ChangeDisplayMode(0, false, false, nullptr));  // no device
    anisotropyLevel = 4;
    Store("v_aniso", 4);
    BringUp();
    RenderDevice& d = Device();
    ASSERT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_MINFILTER), D3DTFN_ANISOTROPIC);
    Texture* kept = Register("txr\\a", MakeTexture(d));
    int keptHandle = kept->handle;
    int oldBuffer = sharedVertexBuffer;
    waterReflectionTexture = CreateRenderTargetTexture(64, 64, true);
    presentParity = 1;
    vsyncSwitch = 0;  // as without "-vsync"
    gameSession.frameTimerResetRequest = 0;
    Backend().trace.clear();

    ASSERT_TRUE(ChangeDisplayMode(0, true, false, nullptr));  // 640 x 480 x 16
    EXPECT_EQ(Backend().trace[0], "present novsync=1");  // the last frame reaches the screen first
    EXPECT_EQ(displayWidth, 640);
    EXPECT_EQ(displayBits, 16);
    EXPECT_TRUE(fsaaEnabled);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_MINFILTER), D3DTFN_LINEAR);  // always bilinear here
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ANTIALIAS), D3DANTIALIAS_SORTINDEPENDENT);
    EXPECT_EQ(kept->handle, keptHandle);  // no reload: handles stay
    EXPECT_NE(d.TextureImage(keptHandle), nullptr);
    EXPECT_EQ(waterReflectionTexture, nullptr);
    EXPECT_EQ(d.GetVertexBuffer(oldBuffer), nullptr);  // the old buffers are released
    EXPECT_NE(d.GetVertexBuffer(sharedVertexBuffer), nullptr);
    EXPECT_EQ(presentParity, 0);
    EXPECT_EQ(renderState[1], 1);
    EXPECT_EQ(gameSession.frameTimerResetRequest, 1);
    EXPECT_EQ(Backend().trace.back().rfind("gamma", 0), 0u);  // the ramp is sent again

    int textures = RenderDeviceProbe::TextureCount(d);
    ASSERT_TRUE(ChangeDisplayMode(3, false, true, nullptr));
    EXPECT_EQ(kept->handle, 0);  // reloaded (nothing to load it from here)
    EXPECT_EQ(textureManager.pending.count, 0);
    EXPECT_EQ(RenderDeviceProbe::TextureCount(d), textures - 1);  // the earlier device texture is gone
    EXPECT_FALSE(fsaaEnabled);

    // A mode the device refuses: the old mode stays and the change reports failure.
    EXPECT_FALSE(ChangeDisplayMode(99, false, false, nullptr));
    EXPECT_EQ(d.modeIndex, 3);
    EXPECT_EQ(displayWidth, 800);
    EXPECT_NE(d.GetVertexBuffer(sharedVertexBuffer), nullptr);
}

TEST_F(DisplayTest, SelectDisplayModeFindsTheModeOnTheBestLevel) {
    EXPECT_FALSE(SelectDisplayMode(0, false, false));
    BringUp();
    ASSERT_TRUE(SelectDisplayMode(5, false, false));
    EXPECT_EQ(Device().width, 1024);
    EXPECT_EQ(Device().driver->level, 2);
    EXPECT_FALSE(SelectDisplayMode(6, false, false));  // past the list
    ASSERT_TRUE(SelectDisplayMode(-1, false, false));
    EXPECT_LT(Device().modeIndex, 0);
    EXPECT_EQ(Device().width, 640);  // the Null backend's window
}

TEST_F(DisplayTest, ReleaseRenderDeviceTearsEverythingDown) {
    BringUp();
    Register("txr\\b", MakeTexture(Device()));
    ReleaseRenderDevice();
    EXPECT_EQ(renderDevice, nullptr);
    EXPECT_EQ(sharedVertexBuffer, 0);
    EXPECT_EQ(screenVertexBuffer, 0);
    EXPECT_EQ(textureManager.registry.count, 0);
    EXPECT_EQ(textureManager.device, nullptr);
    ReleaseRenderDevice();  // twice is harmless
}

TEST_F(DisplayTest, WorldAndScreenPointsRoundTrip) {
    BringUp();
    RenderDevice& d = Device();
    Vec3 screenPoint{0, 0, 0}, back{0, 0, 0};
    // Perspective, camera at (0, 2, 10) looking down -z.
    d.SetProjection(0, -0.5f, -0.375f, 0.5f, 0.375f, 0, -999.0f, Vec3{0, 0, 1});
    d.SetLookAt(Vec3{0, 2, 9}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
    WorldToScreen(Vec3{0, 2, -20}, &screenPoint);
    EXPECT_NEAR(screenPoint.x, 400.0f, 1e-3f);  // on the view axis: the centre
    EXPECT_NEAR(screenPoint.y, 300.0f, 1e-3f);
    WorldToScreen(Vec3{0, 5, -20}, &screenPoint);
    EXPECT_LT(screenPoint.y, 300.0f);  // above the camera: the top half
    const Vec3 points[] = {{0, 2, -20}, {3, -1, -5}, {-7, 4, -300}, {0.5f, 2.5f, 7.5f}};
    for (const Vec3& p : points) {
        ScreenToWorld(*WorldToScreen(p, &screenPoint), &back);
        EXPECT_NEAR(back.x, p.x, 1e-3f * (1 + std::fabs(p.z)));
        EXPECT_NEAR(back.y, p.y, 1e-3f * (1 + std::fabs(p.z)));
        EXPECT_NEAR(back.z, p.z, 1e-3f * (1 + std::fabs(p.z)));
    }
    // Orthographic.
    d.SetProjection(1, -40, 30, 40, -30, 0, -100.0f, Vec3{0, 0, -1});
    for (const Vec3& p : points) {
        ScreenToWorld(*WorldToScreen(p, &screenPoint), &back);
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        EXPECT_NEAR(back.z, p.z, 1e-3f);
    }
}

}  // namespace
