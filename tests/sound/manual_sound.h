#pragma once
// The sound manager for tests: made by CreateSoundManager on a manual-clock device (or any other),
// with the sound thread stopped right away, so that a test moves the clock and hands the signalled
// events to their handlers itself, as the thread would. Destroying it puts the process-wide sound
// values back to their start.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sound/sound_event.h"
#include "sound/sound_interface.h"
#include "sound/sound_manager.h"
#include "sound/sound_thread.h"
#include "support/manual_clock_backend.h"
#include "support/scoped_value.h"

class ManualSound {
public:
    ~ManualSound() { Destroy(); }

    // CreateSoundManager's result. threadStarted tells whether it started the sound thread.
    bool Create(int channels, bool musicWanted = true) {
        return CreateOn(channels, musicWanted, [this](std::string&) { return CreateManualClockDevice(clock); });
    }
    // A machine without a sound device.
    bool CreateWithoutDevice(int channels) {
        return CreateOn(channels, true, [](std::string& error) {
            error = "no sound device";
            return std::unique_ptr<SoundDevice>();
        });
    }
    // The program's own SDL output; the thread keeps running.
    bool CreateOnSdl(int channels) { return CreateOn(channels, true, nullptr, false); }

    // Every signalled event to its handler; how many there were.
    int Dispatch() {
        const int count = 2 * soundManager->channelCount + 4;
        int handled = 0;
        for (int r; (r = WaitForAny(soundEvents, count, 0)) >= 0 && r < count; ++handled) DispatchSoundEvent(r, count);
        return handled;
    }
    // Plays frames output frames, then hands out what they signalled.
    void Run(int frames) {
        clock->Advance(frames);
        Dispatch();
    }

    void Destroy() {
        DestroySoundManager();
        makerInUse.reset();
        soundEnabled = 1;
        musicEnabled = 1;
        musicVolume = 1.0f;
        musicDuck = 1.0f;
        soundVolumeOffset = 0;
        swapSoundChannels = 0;
        savedMusicName.clear();
    }

    ManualClockBackend* clock = nullptr;
    bool threadStarted = false;

private:
    using SoundDeviceMaker = std::function<std::unique_ptr<SoundDevice>(std::string&)>;

    bool CreateOn(int channels, bool musicWanted, SoundDeviceMaker maker, bool stopThread = true) {
        if (!makerInUse) makerInUse.emplace(soundDeviceMaker);
        soundDeviceMaker = maker ? maker : makerInUse->previous();
        const bool made = CreateSoundManager(nullptr, nullptr, musicWanted, channels);
        threadStarted = soundThreadStarted;
        if (stopThread) StopSoundThread();
        return made;
    }

    std::optional<ScopedValue<SoundDeviceMaker>> makerInUse;
};
