#pragma once
// Stand-in for the environment presets until they land: no preset is defined, so no zone has a
// setting.

#include <cstdint>

struct EnviroSetting {
    bool OverridesLight() const { return (flags & 0x10) != 0; }

    int32_t flags = 0;
    float fogStart = 600.0f;
    float fogEnd = 1800.0001f;
    uint32_t fogColour = 0;
    uint32_t lightColour = 0;
};

class EnviroPresetTable {
public:
    // The setting of the preset for the time-of-day mask; none while the preset is disabled.
    const EnviroSetting* SettingFor(int /*index*/, int /*mask*/) const { return nullptr; }
};
