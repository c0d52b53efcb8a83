#pragma once
// Stand-ins for the device gamma services until the device surfaces land: the ramp built from the
// gamma level, brightness and colour offsets, and sending a ramp to the display.

#include <cstdint>

// ramp: 3 x 256 entries, red, green, blue.
void BuildGammaRamp(uint16_t* ramp, float gamma, float brightness, float red, float green, float blue);
void SetGammaRamp(const uint16_t* ramp);
