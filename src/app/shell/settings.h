#pragma once
// The user's settings, in groups, kept in the settings store under "Software\Tallowick\Veltor".

#include <cstdint>

class SettingsStore;

enum SettingsGroup : unsigned {
    SettingsVideo = 1,
    SettingsQuality = 2,
    SettingsVolume = 4,
    SettingsControls = 8,
    SettingsDifficulty = 16,
    SettingsAll = 31,
};

struct Settings {
    int32_t width = 0, height = 0, bits = 0, fsaa = 0, gamma = 0, hardwareTnL = 0;  // group 1
    int32_t mip = 0, aniso = 0, fog = 0, water = 0;                                  // group 2
    int32_t volume3D = 0, volumeGUI = 0, volumeMusic = 0;                           // group 4
    int32_t mouseWheel = 0, screenEdges = 0;                                          // group 8
    int32_t difficulty = 0;                                                           // group 16

    void SetDefaults(unsigned groups);
};

inline constexpr const char* kSettingsKey = "Software\\Tallowick\\Veltor";
inline constexpr const char* kKeyBindingsKey = "Software\\Tallowick\\Veltor\\Keys";

// A side beyond any display: a stored or given value this large is damage, not a wish.
inline constexpr int32_t kMaxDisplaySide = 16384;
// The gamma levels the options' slider sets (data/gui/menu.txt, -0.5 .. 0.5), in thousandths: a stored
// level is held there.
inline constexpr int32_t kGammaOptionThousandths = 500;

// Reads the selected groups; a value that is not stored, or not stored as a number, leaves its
// field as it is. Every value the program can store itself is read back as stored; a value outside
// that is damage, held to the range with a log line: colour depth 16 .. 32; fog and volumes
// within 2^24 thousandths, fog above -1000, volumes from 0 and the samples' up to 1000; mip 0 .. 12;
// anisotropy from 0; the control options 0 .. 255; antialiasing, hardware T&L and water 0 .. 1, any
// value but 0 counting as on (1); difficulty 0 .. 3, a negative one taken as above 3; gamma within
// the options' slider (kGammaOptionThousandths on either side), where every picture can be read. Display
// sides are left as stored: 0, a negative side and one above 16384 are for the reader to refuse whole.
bool LoadSettings(Settings& record, unsigned groups, SettingsStore* store = nullptr);
// Writes the selected groups; false when the store cannot be written.
bool WriteSettings(const Settings& record, unsigned groups, SettingsStore* store = nullptr);

// Writes the live values of the selected groups, then the key bindings; false when either could not
// be written. The video group is left out while the device runs windowed: a window's size is never
// stored.
bool SaveSettings(unsigned groups, SettingsStore* store = nullptr);

// The built-in English start-up error texts; any other section or key gives the key itself.
const char* GetErrorText(const char* section, const char* key);
