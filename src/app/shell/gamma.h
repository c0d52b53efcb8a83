#pragma once
// The display's gamma ramp and the five channel values it is built from, each of which can be set at
// once or faded over a time in real seconds. Channel 0 is the gamma level of the video settings,
// channel 1 the brightness, channels 2, 3 and 4 the red, green and blue offsets.

#include <cstdint>

struct GammaRamp {
    static constexpr int kChannels = 5;

    // Starts as the identity ramp, so that sending it before the first build leaves the display as
    // it is rather than black.
    GammaRamp();

    // One fade step over the last real frame time; a fade lands exactly on its target and stops.
    void Update();
    // Starts a fade of channel i to value over seconds, or sets it at once for seconds <= 0. A channel
    // outside 0..4, or a value equal to the current one, changes nothing (a running fade goes on).
    void SetChannel(int i, float value, float seconds);
    // Rebuilds the ramp from the current values when a change is pending.
    void Apply();

    uint16_t ramp[3 * 256];  // red, green, blue, as sent to the display
    float current[kChannels] = {};
    float target[kChannels] = {};
    float speed[kChannels] = {};  // change per real second; 0 = no fade
    uint8_t changed = 0;          // the ramp must be rebuilt and sent
};
