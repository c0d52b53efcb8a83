#pragma once
// The location's 32 environment presets: for each time of day, how fog, light, rain and the sky
// change inside the terrain zones painted with a preset, plus the zone's editor colour and its
// passage flags for the navigation map. Zone n of the terrain reads preset n - 1.

#include <cstdint>
#include <memory>

class ParconCursor;
class Stream;

// What one preset does at one time of day.
struct EnviroSetting {
    enum : int32_t {
        kDefined = 0x01,
        kFogRange = 0x02,
        kRainControl = 0x04,
        kRainOn = 0x08,
        kLight = 0x10,
        kFogColour = 0x20,
        kHideSky = 0x40,
    };

    bool OverridesFogRange() const { return (flags & kFogRange) != 0; }
    bool ForcesRain() const { return (flags & (kRainControl | kRainOn)) == (kRainControl | kRainOn); }
    bool SuppressesRain() const { return (flags & (kRainControl | kRainOn)) == kRainControl; }
    bool OverridesLight() const { return (flags & kLight) != 0; }
    bool OverridesFogColour() const { return (flags & kFogColour) != 0; }
    bool HidesSky() const { return (flags & kHideSky) != 0; }

    // "  [flags fogColour fogStart fogEnd lightColour]": hexadecimal, fog distances rounded.
    void WriteText(Stream& file) const;
    // Over a bracket list from its first item; the light colour is optional.
    void ReadText(ParconCursor cursor);

    int32_t flags = 0;
    float fogStart = 600.0f;
    float fogEnd = 1800.0001f;  // rounds to the float one step above 1800
    uint32_t fogColour = 0;
    uint32_t lightColour = 0;
};

struct EnviroPreset {
    static constexpr int kSettings = 5;  // any time of day, then SUNRISE, DAY, SUNSET, NIGHT

    EnviroPreset() = default;
    EnviroPreset(const EnviroPreset&) = delete;
    EnviroPreset& operator=(const EnviroPreset&) = delete;

    // The setting of a single time of day (1, 2, 4, 8) when it is defined, else setting 0 when it
    // is defined, else null. Any other mask goes to setting 0.
    const EnviroSetting* SettingFor(int mask) const;
    // An empty or null name gives none.
    void SetName(const char* text);
    const char* Name() const { return name ? name.get() : nullptr; }

    // The preset line, then its five settings.
    void WriteText(Stream& file) const;
    // From the item after the index: enabled, name, colour, value, optional passage flags (absent
    // when a list follows the value), then up to five setting lists.
    void ReadText(ParconCursor& cursor);

    uint8_t enabled = 0;
    std::unique_ptr<char[]> name;
    uint8_t index = 0;
    uint8_t value = 0;  // kept and written back; nothing reads it
    uint32_t displayColour = 0;
    int32_t passageFlags = 0;
    EnviroSetting settings[kSettings];
};

class EnviroPresetTable {
public:
    static constexpr int kPresets = 32;

    EnviroPresetTable();
    EnviroPresetTable(const EnviroPresetTable&) = delete;
    EnviroPresetTable& operator=(const EnviroPresetTable&) = delete;

    // The index is taken as a byte; null when that preset is disabled or has no setting for the mask.
    const EnviroSetting* SettingFor(int index, int mask) const;
    // The preset's passage flags when enabled, else 0.
    int32_t PassageValue(int index) const;

    // "(enviro ...)" with the enabled presets only.
    void WriteText(Stream& file) const;
    // Over the children of the "enviro" list: each child list starts with a preset index; indexes
    // outside 0 .. 31 are skipped, presets not listed keep their values.
    void ReadText(ParconCursor cursor);

    EnviroPreset presets[kPresets];
};
