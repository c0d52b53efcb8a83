#include "sound/sound_thread.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/sound/sound_event.h"
#include "sound/music_stream.h"
#include "sound/sound_channel.h"
#include "sound/sound_globals.h"
#include "sound/sound_manager.h"

std::atomic<bool> soundThreadStop{false};
std::atomic<bool> soundThreadStarted{false};

namespace {

std::thread soundThread;
thread_local bool onSoundThread = false;

void SoundThreadProc(int count) {
    onSoundThread = true;
    for (;;) {
        const int r = WaitForAny(soundEvents, count, kSoundThreadWaitMs);
        // Tested after every wake-up, whatever woke the thread.
        if (soundThreadStop) {
            soundThreadStop = false;
            return;
        }
        // Missing events fail the wait at once; waiting out the period keeps the thread from spinning.
        if (r == kWaitFailed) std::this_thread::sleep_for(std::chrono::milliseconds(kSoundThreadWaitMs));
        DispatchSoundEvent(r, count);
    }
}

}  // namespace

void DispatchSoundEvent(int r, int count) {
    if (r < 0 || r >= count) return;
    std::lock_guard<std::recursive_mutex> hold(soundMutex);
    const bool stopEvent = r % 2 == 1;
    if (r >= count - 4) {
        MusicStream* stream = r < count - 2 ? musicStream : speechStream;
        if (!stream) return;
        if (stopEvent) {
            stream->OnEnd();
        } else if (stream->playing) {
            stream->OnSegment();
        }
        return;
    }
    SoundChannel* channel = r / 2 < kMaxSoundChannels ? soundChannels[r / 2] : nullptr;
    if (!channel) return;
    if (stopEvent) {
        channel->OnEnd();
    } else if (channel->playing) {
        channel->OnSegment();
    }
}

bool IsSoundThread() { return onSoundThread; }

void StartSoundThread() {
    if (soundThreadStarted || !soundManager) return;
    const int channelCount = std::clamp(soundManager->channelCount, 0, kMaxSoundChannels);
    soundThreadStop = false;
    soundThread = std::thread(SoundThreadProc, 2 * channelCount + 4);
    soundThreadStarted = true;
}

void StopSoundThread() {
    if (!soundThreadStarted) return;
    soundThreadStop = true;
    if (soundThread.joinable()) soundThread.join();
    soundThreadStop = false;
    soundThreadStarted = false;
}
