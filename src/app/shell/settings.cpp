#include "app/shell/settings.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>

#include "app/view/background.h"
#include "app/shell/key_bindings.h"
#include "app/shell/shell_state.h"
#include "app/textures/texture_manager.h"
#include "foundation/logging/debug_log.h"
#include "platform/render/render_device.h"
#include "platform/settings_store.h"
#include "sound/sound3d.h"
#include "sound/sound_interface.h"

namespace {
struct Field {
    const char* name;
    unsigned group;
    int32_t Settings::*member;
    // What the options screen offers for the value; a stored value outside is held to it.
    int32_t low = INT32_MIN, high = INT32_MAX;
};

// The order in which values are read and written.
constexpr Field kFields[] = {
    {"v_sx", SettingsVideo, &Settings::width},
    {"v_sy", SettingsVideo, &Settings::height},
    {"v_bit", SettingsVideo, &Settings::bits},
    {"v_fsaa", SettingsVideo, &Settings::fsaa},
    {"v_gamma", SettingsVideo, &Settings::gamma, -500, 500},
    {"v_T&L", SettingsVideo, &Settings::hardwareTnL},
    {"v_mip", SettingsQuality, &Settings::mip, 0, 2},
    // Above the device's largest level it is held when the device is known (SetDisplayMode).
    {"v_aniso", SettingsQuality, &Settings::aniso, 0, INT32_MAX},
    {"v_fog", SettingsQuality, &Settings::fog, 0, 1000},
    {"v_water", SettingsQuality, &Settings::water},
    {"s_vol3D", SettingsVolume, &Settings::volume3D, 0, 1000},
    {"s_volGUI", SettingsVolume, &Settings::volumeGUI, 0, 1000},
    {"s_volMusic", SettingsVolume, &Settings::volumeMusic, 0, 1000},
    {"c_mouseWheel", SettingsControls, &Settings::mouseWheel, 0, 1},
    {"c_scrEdges", SettingsControls, &Settings::screenEdges, 0, 1},
    {"g_dif", SettingsDifficulty, &Settings::difficulty},
};
}  // namespace

void Settings::SetDefaults(unsigned groups) {
    if (groups & SettingsVideo) {
        width = desktopWidth;
        height = desktopHeight;
        bits = desktopBits;
        fsaa = fsaaEnabled;
        gamma = 0;
        hardwareTnL = noHardwareTnL ? 0 : 1;
    }
    if (groups & SettingsQuality) {
        mip = 0;
        aniso = 0;
        fog = 0;
        water = 1;
    }
    if (groups & SettingsVolume) volume3D = volumeGUI = volumeMusic = 1000;
    if (groups & SettingsControls) mouseWheel = screenEdges = 0;
    if (groups & SettingsDifficulty) difficulty = 2;
}

bool LoadSettings(Settings& record, unsigned groups, SettingsStore* store) {
    SettingsStore& s = store ? *store : settingsStore();
    s.CreateKey(kSettingsKey);
    for (const Field& f : kFields) {
        if (!(groups & f.group)) continue;
        uint32_t value;
        if (!s.GetDword(kSettingsKey, f.name, value)) continue;
        const auto stored = static_cast<int32_t>(value);
        const int32_t held = std::clamp(stored, f.low, f.high);
        if (held != stored)
            debugLog->Printf("Settings file \"%s\": the value %s %d is outside %d .. %d; %d is used\n",
                             s.Path().c_str(), f.name, stored, f.low, f.high, held);
        record.*f.member = held;
    }
    return true;
}

bool WriteSettings(const Settings& record, unsigned groups, SettingsStore* store) {
    SettingsStore& s = store ? *store : settingsStore();
    s.CreateKey(kSettingsKey);
    for (const Field& f : kFields)
        if (groups & f.group) s.PutDword(kSettingsKey, f.name, static_cast<uint32_t>(record.*f.member));
    return s.Save();
}

namespace {
// x 1000, truncated; out-of-range values end at the limits instead of being undefined.
int32_t Thousandths(float value) {
    double v = static_cast<double>(value) * 1000.0;
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}
}  // namespace

bool SaveSettings(unsigned groups, SettingsStore* store) {
    // Without a device there is no live display mode to store either.
    if ((groups & SettingsVideo) && (!renderDevice || renderDevice->modeIndex < 0)) groups &= ~unsigned{SettingsVideo};
    Settings record;
    if (groups & SettingsVideo) {
        record.width = renderDevice->width;
        record.height = renderDevice->height;
        record.bits = renderDevice->bitsPerPixel;
        record.fsaa = fsaaEnabled ? 1 : 0;
        record.gamma = Thousandths(background.gamma.current[0]);
        record.hardwareTnL = noHardwareTnL ? 0 : 1;
    }
    if (groups & SettingsQuality) {
        record.mip = textureManager.mipSkip;
        record.aniso = anisotropyLevel;
        record.fog = Thousandths(fogLevel);
        record.water = waterReflection ? 1 : 0;
    }
    if (groups & SettingsVolume) {
        record.volume3D = Thousandths(sound3D.GetVolume());
        record.volumeGUI = Thousandths(SoundGetVolume());
        record.volumeMusic = Thousandths(SoundGetMusicVolume());
    }
    if (groups & SettingsControls) {
        record.mouseWheel = mouseWheelSetting;
        record.screenEdges = screenEdgesSetting;
    }
    if (groups & SettingsDifficulty) record.difficulty = gameDifficulty;
    WriteSettings(record, groups, store);
    return keyBindings.WriteRegistry(kKeyBindingsKey, store);
}

const char* GetErrorText(const char* section, const char* key) {
    static const struct {
        const char* key;
        const char* text;
    } kTexts[] = {
        {"OutOfMemory", "Not enough memory!"},
        {"InitializationFailed", "Generic initialization error."},
        {"InvalidMode",
         "This program requires a 16-bit display mode to run in a window.\n\nPlease switch your desktop settings "
         "accordingly."},
        {"KeyBadDisplayMode", "Could not set video mode."},
    };
    if (section && key && strcasecmp(section, "Errors") == 0)
        for (const auto& t : kTexts)
            if (strcasecmp(key, t.key) == 0) return t.text;
    return key;
}
