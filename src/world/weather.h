#pragma once
// Stand-in for the location's rain until it lands: the settings and switches the location calls.

#include <cstdint>

class Weather {
public:
    // Stores the rain's values and switches it off, as a new configuration does.
    void SetRain(float newRate, float newSpeed, float newLength, uint32_t newColour) {
        rate = newRate;
        speed = newSpeed;
        length = newLength;
        colour = newColour;
        on = 0;
    }
    void Stop() { on = 0; }
    bool IsActive() const { return forced != 0 || on != 0; }
    // The sound slots from index from to 1; there are no sounds yet.
    void RestartSounds(int /*from*/) {}
    void StopSounds(int /*from*/) {}

    float rate = 1.0f;
    float speed = 0.0f;
    float length = 0.0f;
    uint32_t colour = 0;
    uint8_t on = 0;
    uint8_t forced = 0;
};
