/*
 * Plays the part of an audio callback for a SoundDevice. Open keeps a pointer to the device, and
 * Advance calls its Mix until the requested frames are made. Without an open device the zeroed
 * output is returned as silence.
 */
#include "platform/sound/manual_clock_backend.h"

#include <algorithm>

namespace {
constexpr int kPeriodFrames = 1024;  // the SDL backend's callback size
}

bool ManualClockBackend::Open(SoundDevice& target, std::string& error) {
    if (failOpen) {
        error = "no sound device";
        return false;
    }
    device = &target;
    device->SetPeriodFrames(kPeriodFrames);
    return true;
}

const std::vector<int16_t>& ManualClockBackend::Advance(int frames) {
    output.assign(2 * static_cast<size_t>(std::max(frames, 0)), 0);
    // A request is cut at 1024 frames: 2500 become 1024, 1024 and 452.
    for (int done = 0; device && done < frames;) {
        const int n = std::min(kPeriodFrames, frames - done);
        device->Mix(output.data() + 2 * static_cast<size_t>(done), n);
        done += n;
    }
    return output;
}

std::unique_ptr<SoundDevice> CreateManualClockDevice(ManualClockBackend*& clock) {
    auto backend = std::make_unique<ManualClockBackend>();
    // Taken before ownership moves, so clock is valid only while the returned device lives.
    clock = backend.get();
    return SoundDevice::Create(std::move(backend));
}
