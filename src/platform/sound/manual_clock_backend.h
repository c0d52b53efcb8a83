#pragma once
// A sound backend without output for tests: time moves only when Advance is called, which mixes
// on the calling thread and signals the notifications passed before it returns.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/sound_device.h"

class ManualClockBackend : public SoundBackend {
public:
    bool Open(SoundDevice& target, std::string& error) override;
    void Close() override { device = nullptr; }

    // Mixes frames output frames (44.1 kHz) in the audio callback's pieces and returns the
    // interleaved stereo samples, which output keeps until the next call.
    const std::vector<int16_t>& Advance(int frames);

    bool failOpen = false;  // makes Open fail, as a machine without sound would
    std::vector<int16_t> output;

private:
    SoundDevice* device = nullptr;
};

// A device on a manual clock; clock receives the backend, which the device owns.
std::unique_ptr<SoundDevice> CreateManualClockDevice(ManualClockBackend*& clock);
