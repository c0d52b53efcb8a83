/*
 * Connects SDL's playback thread to SoundDevice::Mix. Open starts the audio subsystem, then the
 * device, and Close undoes whichever of the two succeeded.
 */
#include "platform/sound/sdl_audio_backend.h"

#include <SDL.h>

namespace {
constexpr int kCallbackFrames = 1024;  // about 23 ms at 44.1 kHz
}

bool SdlAudioBackend::Open(SoundDevice& device, std::string& error) {
    // Opening again first releases the earlier device and subsystem.
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot start SDL audio: ") + SDL_GetError();
        return false;
    }
    audioStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(SoundDevice::kOutputRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kCallbackFrames;
    wanted.callback = &SdlAudioBackend::Callback;
    wanted.userdata = &device;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts, so the callback always receives the mixer's own format.
    deviceId = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (deviceId == 0) {
        error = std::string("cannot open an audio device: ") + SDL_GetError();
        Close();
        return false;
    }
    // SDL opens devices paused, so the period is known before the callback first runs.
    device.SetPeriodFrames(obtained.samples);
    SDL_PauseAudioDevice(deviceId, 0);
    return true;
}

// The device goes before the subsystem it depends on; the reset fields make a repeated call do
// nothing.
void SdlAudioBackend::Close() {
    if (deviceId != 0) {
        SDL_CloseAudioDevice(deviceId);  // waits for a running callback
        deviceId = 0;
    }
    if (audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted = false;
    }
}

// SDL gives length in bytes, and a 16-bit stereo frame takes 4: 4096 bytes are 1024 frames.
void SdlAudioBackend::Callback(void* user, uint8_t* stream, int length) {
    static_cast<SoundDevice*>(user)->Mix(reinterpret_cast<int16_t*>(stream), length / 4);
}
