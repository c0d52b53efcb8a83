/*
 * Ties a backend, which decides when mixing happens, to the mixer that the device shares with its
 * buffers. Create opens the backend, CreateBuffer registers buffers, and the backend's Mix calls
 * go straight on to the mixer.
 */
#include "platform/sound/sound_device.h"

#include "platform/sound/sdl_audio_backend.h"
#include "platform/sound/sound_mixer.h"

SoundDevice::SoundDevice() : mixer(std::make_shared<SoundMixer>()) {}

SoundDevice::~SoundDevice() {
    // Mixing calls arrive through this object, so they must have ended before its members go.
    if (backend) backend->Close();
}

std::unique_ptr<SoundDevice> SoundDevice::Create(std::unique_ptr<SoundBackend> backend, std::string* error) {
    std::string reason;
    std::unique_ptr<SoundDevice> device(new SoundDevice());
    if (!backend || !backend->Open(*device, reason)) {
        if (error) *error = backend ? reason : "no sound backend";
        return nullptr;
    }
    // Ownership moves only after Open succeeds, so a device dropped on failure has no backend to
    // close.
    device->backend = std::move(backend);
    return device;
}

std::unique_ptr<SoundDevice> SoundDevice::CreateDefault(std::string* error) {
    return Create(std::make_unique<SdlAudioBackend>(), error);
}

std::unique_ptr<SoundBuffer> SoundDevice::CreateBuffer(const WaveFormat& format, uint32_t bytes) {
    if (!IsPlayablePcm(format) || bytes == 0 || bytes % format.blockAlign != 0) return nullptr;
    std::unique_ptr<SoundBuffer> buffer(new SoundBuffer(mixer, format, bytes));
    // Mixing may already be running, so the list changes under the lock. It holds a raw pointer,
    // which the buffer's destructor removes.
    std::lock_guard<std::mutex> hold(mixer->mutex);
    mixer->buffers.push_back(buffer.get());
    return buffer;
}

void SoundDevice::Mix(int16_t* out, int frames) { mixer->Mix(out, frames); }

void SoundDevice::SetPeriodFrames(uint32_t frames) {
    std::lock_guard<std::mutex> hold(mixer->mutex);
    mixer->periodFrames = frames;
}
