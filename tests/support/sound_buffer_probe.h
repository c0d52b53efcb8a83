#pragma once
// What a sound buffer was last given (volume, pan, frequency), for tests that check what a channel
// sent it. The buffer's state is guarded by the mixer's lock, so each read takes it.

#include <cstdint>
#include <mutex>

#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_mixer.h"

struct SoundBufferProbe {
    static int32_t Volume(SoundBuffer& buffer) {
        std::lock_guard<std::mutex> hold(buffer.mixer->mutex);
        return buffer.volume;
    }
    static int32_t Pan(SoundBuffer& buffer) {
        std::lock_guard<std::mutex> hold(buffer.mixer->mutex);
        return buffer.pan;
    }
    static uint32_t Frequency(SoundBuffer& buffer) {
        std::lock_guard<std::mutex> hold(buffer.mixer->mutex);
        return buffer.frequency;
    }
};
