#pragma once
// Sound output through SDL2: an audio device opened at 44.1 kHz, 16-bit stereo, whose callback
// thread mixes the sound device's buffers (SDL converts when the hardware wants another format).

#include <cstdint>

#include "platform/sound/sound_device.h"

class SdlAudioBackend : public SoundBackend {
public:
    ~SdlAudioBackend() override { Close(); }
    bool Open(SoundDevice& device, std::string& error) override;
    void Close() override;

private:
    static void Callback(void* user, uint8_t* stream, int length);

    uint32_t deviceId = 0;
    bool audioStarted = false;  // the SDL audio subsystem was started by Open
};
