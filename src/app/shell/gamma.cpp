/*
 * Fades and direct sets only alter channel values and mark the ramp as changed; Apply then
 * rebuilds it from all five.
 */
#include "app/shell/gamma.h"

#include <cmath>

#include "app/shell/device_surfaces.h"
#include "app/shell/frame_loop.h"

GammaRamp::GammaRamp() {
    // Entry i becomes i * 257: 128 gives 32896, 255 gives 65535.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) ramp[c * 256 + i] = static_cast<uint16_t>(i * 65535 / 255);
}

void GammaRamp::Update() {
    for (int i = 0; i < kChannels; ++i) {
        if (speed[i] == 0.0f) continue;
        float step = static_cast<float>(speed[i] * realFrameTime);
        // A remainder within one step snaps to the target, so long frames cannot overshoot.
        if (std::fabs(target[i] - current[i]) > std::fabs(step)) {
            current[i] += step;
        } else {
            current[i] = target[i];
            speed[i] = 0.0f;
        }
        changed = 1;
    }
}

void GammaRamp::SetChannel(int i, float value, float seconds) {
    if (i < 0 || i >= kChannels) return;
    if (value == current[i]) return;
    if (seconds > 0.0f) {
        target[i] = value;
        // Signed: 1 to 0 over 2 seconds gives -0.5.
        speed[i] = (value - current[i]) / seconds;
    } else {
        current[i] = target[i] = value;
        speed[i] = 0.0f;
        changed = 1;
    }
}

// Leaves changed set, so repeated calls rebuild until it is cleared.
void GammaRamp::Apply() {
    if (changed) BuildGammaRamp(ramp, current[0], current[1], current[2], current[3], current[4]);
}
