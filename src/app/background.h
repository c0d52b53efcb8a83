#pragma once
// The one pre-rendered background. Placeholder: only its camera view and its gamma channels exist so
// far; setting the levels stores them without building or sending a ramp.

#include <cstdint>

#include "app/camera_view.h"

struct GammaRamp {
    uint16_t ramp[3 * 256] = {};
    float current[5] = {};
    float target[5] = {};
    float speed[5] = {};
    uint8_t changed = 0;
};

class Background {
public:
    // Channels 0 (the gamma level of the video settings) and 1 (the brightness) at once.
    void SetGammaLevels(float value0, float value1);

    CameraView view;
    GammaRamp gamma;
};

extern Background background;
