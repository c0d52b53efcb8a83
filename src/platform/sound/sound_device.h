#pragma once
// The software sound device that stands where the game expects DirectSound: secondary buffers
// (sound_buffer.h) mixed into one 44.1 kHz 16-bit stereo stream. A backend drives the mixing: the
// SDL audio callback in the program (sdl_audio_backend.h), a manual clock in tests
// (tests/support/manual_clock_backend.h).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/sound_buffer.h"

class SoundDevice;
struct SoundMixer;

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Starts calling device.Mix; false, with a reason in error, when no output can be opened.
    virtual bool Open(SoundDevice& device, std::string& error) = 0;
    // Stops calling Mix; when it returns no call is running.
    virtual void Close() = 0;
};

class SoundDevice {
public:
    static constexpr uint32_t kOutputRate = 44100;

    // A device on the backend; null (with the reason in error, when given) when the backend cannot
    // open. Having no sound is never fatal: callers go on without it.
    static std::unique_ptr<SoundDevice> Create(std::unique_ptr<SoundBackend> backend, std::string* error = nullptr);
    // The program's device: the SDL audio output.
    static std::unique_ptr<SoundDevice> CreateDefault(std::string* error = nullptr);
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // A stopped buffer of bytes bytes of silence, at volume 0, pan 0 and the format's own rate. Null
    // when the format is not playable PCM (IsPlayablePcm) or bytes is not a positive number of frames.
    std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes);

    // For backends: mixes frames interleaved stereo frames into out, moving every playing buffer on
    // and signalling the notifications it passes (on the caller's thread).
    void Mix(int16_t* out, int frames);
    // For backends: how many frames one Mix call takes, so write cursors can keep ahead of it.
    void SetPeriodFrames(uint32_t frames);

private:
    SoundDevice();

    std::shared_ptr<SoundMixer> mixer;  // buffers hold it too, so a buffer may outlive the device
    std::unique_ptr<SoundBackend> backend;
};
