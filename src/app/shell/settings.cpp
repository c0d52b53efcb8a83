#include "app/shell/settings.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/view/background.h"
#include "app/shell/key_bindings.h"
#include "app/shell/shell_state.h"
#include "app/textures/texture_manager.h"
#include "foundation/images/image_desc.h"
#include "foundation/logging/debug_log.h"
#include "platform/render/render_device.h"
#include "platform/settings_store.h"
#include "sound/sound3d.h"
#include "sound/sound_interface.h"

namespace {
enum class Hold {
    Signed,    // held to the nearest end of the range
    Unsigned,  // compared as an unsigned number: a negative value lies above the range
    // A flag that counts as on when not 0: any other value is on.
    Flag = Unsigned,
    // A display side: any side a display mode has is kept; 0, a negative value and one above the
    // largest side are damage that the reader refuses whole (ReadVideoSettings).
    Side,
};

struct Field {
    const char* name;
    unsigned group;
    int32_t Settings::*member;
    // Every value the program can store itself; a stored value outside is damage, held to the range.
    int32_t low = INT32_MIN, high = INT32_MAX;
    Hold hold = Hold::Signed;
};

// A level the program keeps as a float (gamma, fog, volumes) is stored in thousandths. Scripts and the
// options' sliders can set any level, and a float holds each thousandth count exactly up to 2^24:
// beyond that a stored count cannot have come back from a level, so it is damage.
constexpr int32_t kMaxThousandths = 1 << 24;

// The order in which values are read and written.
constexpr Field kFields[] = {
    {"v_sx", SettingsVideo, &Settings::width, 1, kMaxDisplaySide, Hold::Side},
    {"v_sy", SettingsVideo, &Settings::height, 1, kMaxDisplaySide, Hold::Side},
    // The device runs 16- and 32-bit modes only.
    {"v_bit", SettingsVideo, &Settings::bits, 16, 32},
    {"v_fsaa", SettingsVideo, &Settings::fsaa, 0, 1, Hold::Flag},
    // Held to the options' slider (-0.5 .. 0.5): a level a script set beyond it (Gamma(-2), Gamma(0.8))
    // shows the menu too dark or too bright to be read at every start, before the options can be reached.
    {"v_gamma", SettingsVideo, &Settings::gamma, -kGammaOptionThousandths, kGammaOptionThousandths},
    {"v_T&L", SettingsVideo, &Settings::hardwareTnL, 0, 1, Hold::Flag},
    // The texture manager skips at most as many levels as an image can have.
    {"v_mip", SettingsQuality, &Settings::mip, 0, kImageMaxLevels},
    // Above the device's largest level it is held when the device is known (SetDisplayMode).
    {"v_aniso", SettingsQuality, &Settings::aniso, 0, INT32_MAX},
    // A fog level of -1 or less puts the fog's start and end at the eye or behind it.
    {"v_fog", SettingsQuality, &Settings::fog, -999, kMaxThousandths},
    {"v_water", SettingsQuality, &Settings::water, 0, 1, Hold::Flag},
    // No volume below silence is kept by the sound's setters. The samples' volume is kept in
    // hundredths of a decibel below full, so it never reads above 1.
    {"s_vol3D", SettingsVolume, &Settings::volume3D, 0, kMaxThousandths},
    {"s_volGUI", SettingsVolume, &Settings::volumeGUI, 0, 1000},
    {"s_volMusic", SettingsVolume, &Settings::volumeMusic, 0, kMaxThousandths},
    // The options keep the chosen entry of their list in a byte.
    {"c_mouseWheel", SettingsControls, &Settings::mouseWheel, 0, UINT8_MAX},
    {"c_scrEdges", SettingsControls, &Settings::screenEdges, 0, UINT8_MAX},
    {"g_dif", SettingsDifficulty, &Settings::difficulty, 0, 3, Hold::Unsigned},
};

// The stored value held to low .. high, with a log line when it lay outside.
int32_t HeldToRange(const SettingsStore& store, const char* name, uint32_t value, int32_t low, int32_t high,
                    Hold hold) {
    const auto stored = static_cast<int32_t>(value);
    if (hold == Hold::Side) return stored;
    const int32_t held = hold == Hold::Unsigned ? (value > static_cast<uint32_t>(high) ? high : std::max(stored, low))
                                                : std::clamp(stored, low, high);
    if (held != stored) {
        const std::string shown = hold == Hold::Unsigned ? std::to_string(value) : std::to_string(stored);
        debugLog->Printf("Settings file \"%s\": the value %s %s is outside %d .. %d; %d is used\n",
                         store.Path().c_str(), name, shown.c_str(), low, high, held);
    }
    return held;
}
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
        record.*f.member = HeldToRange(s, f.name, value, f.low, f.high, f.hold);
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
        // A level that is no number shows as 0 (BuildGammaRamp), and is stored so.
        const float gamma = background.gamma.current[0];
        record.gamma = Thousandths(std::isfinite(gamma) ? gamma : 0.0f);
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
    // Both are written even when the first fails, and either failure is the caller's to show.
    const bool written = WriteSettings(record, groups, store);
    return keyBindings.WriteRegistry(kKeyBindingsKey, store) && written;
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
