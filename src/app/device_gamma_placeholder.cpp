/*
 * Computes a display gamma ramp from level, brightness and colour offsets, and separately hands a
 * finished ramp to the render device, doing nothing if there is none.
 */
#include "app/device_gamma_placeholder.h"

#include <algorithm>
#include <cmath>

#include "platform/render/render_device.h"

void BuildGammaRamp(uint16_t* ramp, float gamma, float brightness, float red, float green, float blue) {
    // NaN inputs count as 0, so that no value leaves the integer range below.
    auto clean = [](float v) { return std::isnan(v) ? 0.0f : v; };
    gamma = clean(gamma);
    brightness = std::clamp(clean(brightness), -1.0f, 1.0f);
    // Positive brightness lifts the dark end, negative lowers the bright end: 0.5 gives 32767.5 to
    // 65535, -0.5 gives 0 to 32767.5.
    float bottom = brightness > 0.0f ? 65535.0f * brightness : 0.0f;
    float top = brightness < 0.0f ? 65535.0f * (1.0f + brightness) : 65535.0f;
    float scale = 1.0f + gamma;
    const float colours[3] = {clean(red), clean(green), clean(blue)};
    for (int c = 0; c < 3; ++c) {
        // The limit keeps the divisor below above zero. An e of 0.5 gives exponent 0.5, which
        // lifts the middle tones; -0.5 gives 2, which darkens them.
        float e = std::clamp(gamma + colours[c], -0.95f, 0.95f);
        float exponent = e > 0.0f ? 1.0f - e : 1.0f / (1.0f + e);
        for (int i = 0; i < 256; ++i) {
            float v = bottom + (top - bottom) * std::pow(static_cast<float>(i) / 255.0f, exponent) * scale;
            v = std::clamp(v, 0.0f, 65535.0f);
            ramp[c * 256 + i] = static_cast<uint16_t>(v);
        }
    }
}

void SetGammaRamp(const uint16_t* ramp) {
    if (renderDevice) renderDevice->SetGammaRamp(ramp);
}
