#pragma once
// One complete environment of a location, typically one per time of day: light, fog, rain with its
// sounds, sky, music and a snapshot of the baked vertex colours. The table of a location switches
// between them at once or in a timed blend.

#include <cstdint>
#include <string>
#include <vector>

#include "world/location/location.h"
#include "world/sky/sky_dome.h"

class ParconCursor;
class Stream;
class TimeEnvironmentTable;
class WeatherSound;

// The name and volume of one weather sound slot; an empty name stands for none.
struct RainSoundSetting {
    std::string name;
    float volume = 1.0f;

    void Clear() {
        name.clear();
        volume = 1.0f;
    }
    void SetName(const char* text) {
        if (name != (text ? text : "")) name = text ? text : "";
    }
    void CopyFrom(const WeatherSound& slot);
    // The volume, then the name with the play flag.
    void ApplyTo(WeatherSound& slot, bool play) const;
};

// Sets the four floats of a colour from its packed ARGB bytes.
void SetColourFromPacked(LocationColour& colour, uint32_t argb);

class TimeEnvironment {
public:
    // Every field except the name and the owner back to its default; the snapshot goes only with
    // freeSnapshot.
    void Reset(bool freeSnapshot);
    // Becomes a copy of the location's present environment, snapshot included.
    void CaptureFrom(Location& location);
    // Hands the whole record to the location.
    void ApplyTo(Location& location) const;
    // Hands a blend result to the location every frame of a blend; the snapshot stays with the
    // consumers that blend it piecewise.
    void ApplyBlendedTo(Location& location) const;
    // The sun, light, ambient, background and fog part of both.
    void ApplyLightTo(Location& location) const;
    // This record becomes the mix of a and b at progress t.
    void Blend(const TimeEnvironment& a, const TimeEnvironment& b, float t);
    void WriteText(Stream& file) const;
    // Over the children of a "time" list.
    void ReadText(ParconCursor cursor);
    void SetSnapshotSize(int32_t n) { colourSnapshot.assign(static_cast<size_t>(n < 0 ? 0 : n), 0); }
    // Replaces the file through a temporary; false without a snapshot or when it cannot be written.
    bool WriteSnapshotFile(const std::string& hostPath) const;
    // The whole file through the virtual file system; false when it cannot be opened.
    bool ReadSnapshotFile(const char* path);
    int32_t SnapshotSize() const { return static_cast<int32_t>(colourSnapshot.size()); }

    std::string name;
    int32_t dayTime = 0;
    float sunAngle = 0.0f;
    float lightRampLow = 0.5f;
    float lightRampHigh = 0.9f;
    LocationColour lightColour = {0.0f, 0.0f, 0.0f, 0.0f, 0u};
    LocationColour ambientColour = {0.0f, 0.0f, 0.0f, 0.0f, 0u};
    uint8_t ambientFromLight = 0;
    float ambientFactor = 0.0f;
    LocationColour backgroundColour = {0.0f, 0.0f, 0.0f, 0.0f, 0u};
    float fogNear = 0.0f;
    float fogFar = 0.0f;
    uint8_t rain = 0;
    float rainRate = 0.0f, rainSpeed = 0.0f, rainLength = 0.0f;
    uint32_t rainColour = 0;
    RainSoundSetting rainSounds[2];
    uint8_t storm = 0;
    std::string skyTexture;
    std::string reflectionTexture;
    SkyDome skyDome;
    std::string music;
    std::vector<uint8_t> colourSnapshot;
    TimeEnvironmentTable* owner = nullptr;
};
