#include "app/shell/program_entry.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "app/view/background.h"
#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/shell/main_window.h"
#include "app/shell/program_log.h"
#include "app/shell/settings.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/text/utf8_text.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/pak_file_system.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "platform/platform_event.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/sdl_window.h"
#include "platform/settings_store.h"

namespace {

// A switch's number: the whole argument a decimal number within low .. high.
bool SwitchNumber(const char* text, long low, long high, int& out) {
    if (!text) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// The switch at index with the values that follow it, as given.
std::string SwitchText(int index, int values) {
    std::string text = cmdArgv[index];
    for (int i = 1; i <= values && index + i < cmdArgc; ++i) text += std::string(" ") + cmdArgv[index + i];
    return text;
}

void RefuseSwitch(const std::string& given, const char* rule) {
    debugLog->Printf("The switch %s is refused (%s); it changes nothing\n", given.c_str(), rule);
}

// The value arguments of a switch: the index of the first, or 0 when fewer than count follow it.
int SwitchValues(const char* name, int count) {
    const int index = FindSwitch(name);
    if (index == 0 || index + count >= cmdArgc) return 0;
    return index + 1;
}

void PumpIdle() { PumpMessages(); }

// The program draws through OpenGL; tests bring the device up on other backends.
std::unique_ptr<RenderBackend> MakeGlBackend() { return std::make_unique<GlBackend>(); }

// Started elsewhere than in the game's folder, the first file the start needs would be reported
// missing; one message saying where the program looked helps more.
void RequireDataFolder() {
    fileSystem.ReadCdPath();
    if (fileSystem.HasDataFolder()) return;
    std::error_code error;
    const std::string folder =
        DataRoot().empty() ? std::filesystem::current_path(error).string() : DataRoot();
    FatalError("The working folder \"%s\" holds no data folder: start the program in the folder that holds "
               "data/ (or data.pak).",
               OwnText(folder.c_str()).c_str());
}

[[noreturn]] void InitializationFailed() { FatalError("%s", GetErrorText("Errors", "InitializationFailed")); }

}  // namespace

bool SizeSwitch(const char* name, int& width, int& height, std::string* given) {
    const int index = FindSwitch(name);
    if (index == 0 || index + 1 >= cmdArgc) return false;
    const bool both = index + 2 < cmdArgc;
    const std::string text = SwitchText(index, both ? 2 : 1);
    int newWidth = 0, newHeight = height;
    if (!SwitchNumber(cmdArgv[index + 1], 1, kMaxDisplaySide, newWidth) ||
        (both && !SwitchNumber(cmdArgv[index + 2], 1, kMaxDisplaySide, newHeight))) {
        RefuseSwitch(text, "the width and the height are whole numbers from 1 to 16384");
        return false;
    }
    width = newWidth;
    height = newHeight;
    if (given) *given = text;
    return true;
}

void ReadVideoSettings() {
    Settings record;
    record.width = desktopWidth;
    record.height = desktopHeight;
    record.bits = displayBits;
    record.fsaa = fsaaEnabled ? 1 : 0;
    record.gamma = static_cast<int32_t>(background.gamma.current[0] * 1000.0f);
    uint32_t value = 0;
    const bool stored = settingsStore().GetDword(kSettingsKey, "v_sx", value) ||
                        settingsStore().GetDword(kSettingsKey, "v_sy", value) ||
                        settingsStore().GetDword(kSettingsKey, "v_bit", value);
    displayModeSource = stored ? "the settings file \"" + settingsStore().Path() + "\"" : std::string();
    displayModeBySwitches = false;
    if (LoadSettings(record, SettingsVideo)) {
        // A damaged store must not leave the program unable to open its window at every start.
        if (record.width > 0 && record.height > 0 && record.width <= kMaxDisplaySide &&
            record.height <= kMaxDisplaySide) {
            displayWidth = record.width;
            displayHeight = record.height;
        } else {
            debugLog->Printf("The stored display size %dx%d of the settings file \"%s\" is not usable; the "
                             "desktop size is used\n",
                             record.width, record.height, settingsStore().Path().c_str());
            displayWidth = desktopWidth;
            displayHeight = desktopHeight;
        }
        displayBits = static_cast<uint8_t>(record.bits);
        fsaaEnabled = record.fsaa != 0;
        background.SetGammaLevels(static_cast<float>(record.gamma) * 0.001f, background.gamma.current[1]);
    }
    // Each switch counts only with all of its values present, and only with values it can take: a
    // refused switch changes nothing and says so. The switches that set the mode become its source.
    std::string switches;
    int accepted = 0;
    auto accept = [&](const std::string& given) {
        switches += (switches.empty() ? "" : " ") + given;
        ++accepted;
    };
    std::string sizeGiven;
    if (SizeSwitch("-size", displayWidth, displayHeight, &sizeGiven)) accept(sizeGiven);
    if (const int bit = SwitchValues("-bit", 1)) {
        const std::string given = SwitchText(bit - 1, 1);
        int bits = 0;
        if (SwitchNumber(cmdArgv[bit], 0, 255, bits)) {
            displayBits = static_cast<uint8_t>(bits);
            accept(given);
        } else {
            RefuseSwitch(given, "the colour depth is a whole number from 0 (any) to 255");
        }
    }
    if (const int fsaa = SwitchValues("-fsaa", 1)) {
        int on = 0;
        if (SwitchNumber(cmdArgv[fsaa], INT32_MIN, INT32_MAX, on)) fsaaEnabled = on != 0;
        else RefuseSwitch(SwitchText(fsaa - 1, 1), "its value is a whole number, 0 for off");
    }
    if (const int index = FindSwitch("-defaultVideoMode")) {
        displayWidth = desktopWidth;
        displayHeight = desktopHeight;
        fsaaEnabled = false;
        // The way back from any stored display: the gamma goes back to its default with the mode.
        background.SetGammaLevels(0.0f, background.gamma.current[1]);
        accept(cmdArgv[index]);
    }
    if (accepted) {
        displayModeSource = (accepted == 1 ? "the switch " : "the switches ") + switches;
        displayModeBySwitches = true;
    }
}

void ReportExitException(const Exception& e) {
    const char* text = e.code == Exception::OutOfMemory ? GetErrorText("Errors", "OutOfMemory") : e.text;
    std::snprintf(exitMessage, sizeof exitMessage, "%s", text);
    if (exitMessage[0]) debugLog->Printf("\n%s\n\n", exitMessage);
}

bool StartProgram() {
    // From the first message on, as InitApplication keeps it (the data folder's is one).
    ownTextsInTextMode = true;
    OpenProgramLog();
    InitMathTables();
    try {
        RequireDataFolder();
        if (!RegisterMainWindowClass(kMainWindowClass)) InitializationFailed();
        const bool fullScreen = FindSwitch("-window") == 0;
        // The requested mode starts from the built-in one, whatever an earlier start in this process
        // left (tests start the program more than once).
        displayWidth = kDefaultDisplayWidth;
        displayHeight = kDefaultDisplayHeight;
        displayBits = 32;
        fsaaEnabled = false;
        int bits = 0;
        QueryDesktopMode(desktopWidth, desktopHeight, bits);
        ReadVideoSettings();
        if (!CreateMainWindow(kMainWindowClass, kMainWindowTitle, fullScreen, (desktopWidth - displayWidth) / 2,
                              (desktopHeight - displayHeight) / 2, displayWidth, displayHeight))
            InitializationFailed();
        int windowDesktopWidth = 0, windowDesktopHeight = 0;
        if (QueryDesktopMode(windowDesktopWidth, windowDesktopHeight, bits)) desktopBits = static_cast<uint8_t>(bits);
        if (FindSwitch("-defaultVideoMode")) displayBits = desktopBits;
        ShowMainWindow(FindSwitch("-maximize") != 0);
        platformEventSource = SdlEventSource;
        platformEventHandler = MainWindowProc;
        idleHook = PumpIdle;
        scriptQuitPending = SdlQuitPending;
        renderBackendFactory = MakeGlBackend;
        try {
            InitApplication(mainWindow, fullScreen);
        } catch (const Exception&) {
            ShutdownApplication();
            throw;
        } catch (const std::bad_alloc&) {
            ShutdownApplication();
            throw;
        }
    } catch (const Exception& e) {
        ReportExitException(e);
        return false;
    } catch (const std::bad_alloc&) {
        ReportExitException(OutOfMemoryException());
        return false;
    }
    return true;
}

void StopProgram(const Exception& e) {
    ShutdownApplication();
    ReportExitException(e);
}

int EndProgram() {
    // Nothing may pump a destroyed window.
    idleHook = nullptr;
    scriptQuitPending = nullptr;
    platformEventSource = nullptr;
    platformEventHandler = nullptr;
    DestroyMainWindow();
    CloseProgramLog();
    ownTextsInTextMode = false;
    // A silent quit is success; an exit message says the program could not go on.
    return exitMessage[0] ? 1 : 0;
}

int WinMain() {
    if (StartProgram()) {
        try {
            for (;;) {
                FrameTick();
                FrameRender(true);
            }
        } catch (const Exception& e) {
            StopProgram(e);
        } catch (const std::bad_alloc&) {
            // operator new and the standard containers run out this way.
            StopProgram(OutOfMemoryException());
        }
    }
    return EndProgram();
}
