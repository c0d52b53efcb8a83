#pragma once
// The render device brought up through SetDisplayMode on a Null backend of a chosen configuration,
// with the switches given, settings read from a test folder and every piece of video state put back
// afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/view/background.h"
#include "app/shell/display_mode.h"
#include "app/draw/font.h"
#include "app/shell/frame_loop.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/texture_ref.h"
#include "app/shell/settings.h"
#include "app/shell/shell_state.h"
#include "foundation/system/command_line.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "platform/settings_store.h"
#include "support/temp_folder.h"

namespace display_test {

// The process-wide settings store lives in a folder of the tests' own, set before its first use and
// removed at exit. Called from a static initialiser so that no test reaches the store first.
inline const std::string& ConfigFolder() {
    static const TempFolder folder("veltor_display");
    static const std::string path = [] {
        setenv("VELTOR_CONFIG_DIR", folder.path.c_str(), 1);
        return folder.path.string();
    }();
    return path;
}

inline NullBackendConfig& NextConfig() {
    static NullBackendConfig config;
    return config;
}
inline NullBackend*& LastBackend() {
    static NullBackend* backend = nullptr;
    return backend;
}
inline std::unique_ptr<RenderBackend> MakeNullBackend() {
    auto backend = std::make_unique<NullBackend>(NextConfig());
    LastBackend() = backend.get();
    return backend;
}

inline void SetSwitches(std::vector<const char*> switches) {
    switches.insert(switches.begin(), "veltor");
    InitCommandLine(static_cast<int>(switches.size()), switches.data());
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigFolder();
        // Each test starts from no stored settings, whatever an earlier one saved.
        std::remove(settingsStore().Path().c_str());
        settingsStore().Reload();
        NextConfig() = DefaultNullBackendConfig();
        renderBackendFactory = &MakeNullBackend;
        SetSwitches({});
        displayWidth = 800;
        displayHeight = 600;
        displayBits = 32;
        displayModeSource.clear();
        displayModeBySwitches = false;
        fsaaEnabled = false;
        noHardwareTnL = false;
        anisotropyLevel = 0;
        background.gamma = GammaRamp();
        presentParity = 0;
        renderState[1] = 0;
    }
    void TearDown() override {
        ReleaseRenderDevice();
        renderBackendFactory = nullptr;
        settingsStore().Reload();
        SetSwitches({});
        displayModeSource.clear();
        displayModeBySwitches = false;
        fsaaEnabled = false;
        noHardwareTnL = false;
        anisotropyLevel = 0;
    }
    void Store(const char* name, uint32_t value) { settingsStore().PutDword(kSettingsKey, name, value); }
    // Brings the device up full screen (or windowed) in the display size set in the shell state.
    void BringUp(bool fullScreen = true) { SetDisplayMode(nullptr, fullScreen); }
    NullBackend& Backend() { return *LastBackend(); }
    RenderDevice& Device() { return *renderDevice; }
};

}  // namespace display_test
