#pragma once
// The program started on the Null backend over a small data folder written by the test, with a
// manual clock, the settings store and the user's folder inside the data folder. Start() runs
// InitApplication; the fixture always shuts down, whatever the test left.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/display_mode.h"
#include "app/shell/startup.h"
#include "foundation/system/clock.h"
#include "foundation/system/command_line.h"
#include "support/data_folder.h"
#include "foundation/logging/exception.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "platform/settings_store.h"
#include "support/time_source.h"

inline double shellClock = 0.0;
inline double ShellClock() { return shellClock; }

inline NullBackend* shellBackend = nullptr;
inline NullBackendConfig shellBackendConfig = DefaultNullBackendConfig();

inline std::unique_ptr<RenderBackend> MakeShellBackend() {
    auto backend = std::make_unique<NullBackend>(shellBackendConfig);
    shellBackend = backend.get();
    return backend;
}

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        data.Write("data\\local\\strings.txt", "gameTitle = \"Veltor\"\n");
        data.Write("data\\local\\strings_edit.txt", "");
        data.Write("data\\local\\strings_errors.txt", "");
        userDir = (data.dir / "user").string();
        setenv("VELTOR_DATA_DIR", userDir.c_str(), 1);
        savedStore = settingsStore();
        settingsStore() = SettingsStore((data.dir / "config").string());
        shellBackendConfig = DefaultNullBackendConfig();
        shellBackend = nullptr;
        renderBackendFactory = MakeShellBackend;
        shellClock = 100.0;
        SetTimeSource(ShellClock);
        SetArguments({});
    }

    void TearDown() override {
        ShutdownApplication();
        console->state = Console::Closed;  // the console outlives start-up and shutdown
        quitState = 0;
        renderBackendFactory = nullptr;
        SetTimeSource(nullptr);
        unsetenv("VELTOR_DATA_DIR");
        settingsStore() = savedStore;
        SetArguments({});
    }

    // The program's switches (the program path comes first).
    void SetArguments(std::vector<const char*> switches) {
        switches.insert(switches.begin(), "veltor");
        InitCommandLine(static_cast<int>(switches.size()), switches.data());
    }

    void Start() { InitApplication(nullptr, false); }

    void Advance(double seconds) { shellClock += seconds; }

    // How many trace lines start with the prefix.
    int TraceCount(const std::string& prefix) const {
        int n = 0;
        if (shellBackend)
            for (const std::string& line : shellBackend->trace) n += line.rfind(prefix, 0) == 0;
        return n;
    }

    DataFolder data;
    std::string userDir;
    SettingsStore savedStore{""};
};
