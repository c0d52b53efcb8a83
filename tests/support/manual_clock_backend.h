#pragma once
// A sound backend without output for tests: time moves only when Advance is called, which mixes
// on the calling thread and signals the notifications passed before it returns.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/sound_device.h"

class ManualClockBackend : public SoundBackend {
public:
    static constexpr int kPeriodFrames = 1024;  // the SDL backend's callback size

    bool Open(SoundDevice& target, std::string& error) override {
        if (failOpen) {
            error = "no sound device";
            return false;
        }
        device = &target;
        device->SetPeriodFrames(kPeriodFrames);
        return true;
    }
    void Close() override { device = nullptr; }

    // Mixes frames output frames (44.1 kHz) in the audio callback's pieces and returns the
    // interleaved stereo samples, which output keeps until the next call.
    const std::vector<int16_t>& Advance(int frames) {
        output.assign(2 * static_cast<size_t>(std::max(frames, 0)), 0);
        for (int done = 0; device && done < frames;) {
            const int n = std::min(kPeriodFrames, frames - done);
            device->Mix(output.data() + 2 * static_cast<size_t>(done), n);
            done += n;
        }
        return output;
    }

    bool failOpen = false;  // makes Open fail, as a machine without sound would
    std::vector<int16_t> output;

private:
    SoundDevice* device = nullptr;
};

// A device on a manual clock; clock receives the backend, which the device owns.
inline std::unique_ptr<SoundDevice> CreateManualClockDevice(ManualClockBackend*& clock) {
    auto backend = std::make_unique<ManualClockBackend>();
    clock = backend.get();
    return SoundDevice::Create(std::move(backend));
}
