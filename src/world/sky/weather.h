#pragma once
// The location's rain: short bright streaks falling around the camera from a fixed ring of drops,
// lightning flashes with thunder in storm mode, and two looping weather sounds whose loudness follows
// the amount of rain on screen. Nothing is allocated while it runs: the ring is part of the weather,
// drawing goes through one prebuilt index table and the shared vertex buffer.

#include <cstdint>
#include <memory>

#include "foundation/math/vector.h"
#include "platform/render/render_types.h"

class Weather;

// One looping sound slot of the weather: slot 0 is the location file's rain sound, slot 1 serves the
// blending of time-of-day environments.
class WeatherSound {
public:
    // Stops the sound, forgets the name, volume 1, level 0.
    void Reset();
    // Only replaces the name (an empty one counts as none); the sound is not touched.
    void StoreName(const char* text);
    // Stores the volume and computes the level from the rain's intensity.
    void SetVolume(float value);
    // Replaces the name when it differs (ignoring case); with play and while the rain is active the
    // sound plays looping at the level.
    void SetName(const char* text, bool play);
    void SetNameAndVolume(const char* text, float value, bool play);
    // New volume; a sound that stopped or was dropped starts again while the rain is active.
    void Refresh(float value);
    // Stops and, with a name and while the rain is active, starts looping again.
    void Restart();
    void Stop();

    std::unique_ptr<char[]> name;
    int32_t soundId = -1;
    float volume = 1.0f;
    int32_t level = 0;  // hundredths of a decibel
    Weather* owner = nullptr;

private:
    void Play();
};

struct RainDrop {
    uint8_t alive = 0;
    Vec3 position = {0.0f, 0.0f, 0.0f};  // the front end of the streak
    Vec3 streak = {0.0f, 0.0f, 0.0f};    // front end to tail end
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
};

class Weather {
public:
    static constexpr int kMaxDrops = 700;
    static constexpr int kVerticesPerDrop = 12;
    static constexpr int kIndicesPerDrop = 24;
    static constexpr int kSoundSlots = 2;

    Weather();
    ~Weather();
    Weather(const Weather&) = delete;
    Weather& operator=(const Weather&) = delete;

    // Speed and length ranges of +-20 % and +-40 % around the values, then Configure.
    void SetRain(float rate, float speed, float length, uint32_t colour);
    // Kills every drop and switches the rain off, then stores the values.
    void Configure(float rate, float speedMin, float speedMax, float lengthMin, float lengthMax, uint32_t colour);
    // These change the values without touching the drops.
    void SetRate(float value);
    void SetSpeed(float value);
    void SetLength(float value);
    // The streak ends get the colour's red, green and blue and 6 % of its alpha.
    void SetColour(uint32_t argb);

    // With reset the drops are killed first.
    void Start(bool reset);
    // Alive drops freeze and are hidden until the rain starts again.
    void Stop();
    void ResetParticles();
    bool IsActive() const { return forced || on; }
    bool IsRunning() const { return forced || (on && !suppressed); }
    // Set by environment zones: suppressed stops new drops, forced makes the rain fall although off.
    void SetSuppressed(bool flag);
    void SetForced(bool flag);
    // After a change of IsRunning: running restarts the drops and both sounds; inactive stops them.
    void Refresh();

    // Once a frame with the camera's eye and direction: lightning, movement, spawning and sounds.
    void Update(const Vec3& eye, const Vec3& direction);
    // The drops as two crossed ribbons each; blending is the caller's.
    void Render();
    void AddStatistics(int& vertexCounter, int& triangleCounter) const;

    // The number of drops alive when spawning and dying balance, at most 700.
    float SteadyCount() const;
    // Alive drops as a share of the steady count.
    float Density() const;
    // The sounds' loudness factor: full from 55 % of the steady count on.
    float Intensity() const;

    // Restarts both sounds when the rain is active (the location is entered or activated).
    void StartSoundsIfActive();
    void StopAllSounds();
    // The same for the slots from `from` to the last.
    void RestartSounds(int from);
    void StopSounds(int from);
    void ResetSounds(int from);
    // Exchanges slot 0 and slot 1 whole.
    void SwapSounds();

    RainDrop drops[kMaxDrops];
    int32_t alive = 0;
    int32_t head = 0;
    float accumulator = 0.0f;
    float rate = 1.0f;
    float speed = 0.0f, speedMin = 0.0f, speedMax = 0.0f;
    float length = 0.0f, lengthMin = 0.0f, lengthMax = 0.0f;
    Vec3 fallDirection;
    uint32_t colourEnd = 0;
    uint32_t colour = 0;
    uint8_t on = 0;
    uint8_t suppressed = 0;
    uint8_t forced = 0;
    float top = 250.0f, bottom = 0.0f;
    WeatherSound sounds[kSoundSlots];
    uint8_t storm = 0;

private:
    void KillDrops();
    void UpdateLightning(float dt);
    void Spawn(const Vec3& eye, const Vec3& direction, float dt);
};

// Shared by every location's weather: the countdown to the next flash, the flash's time left and the
// light that the flash switches on.
extern float thunderTimer;
extern float flashTimer;
extern Light lightningLight;
