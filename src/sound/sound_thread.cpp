#include "sound/sound_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "foundation/logging/debug_log.h"
#include "foundation/system/thread_start.h"
#include "platform/sound/sound_event.h"
#include "sound/music_stream.h"
#include "sound/sound_channel.h"
#include "sound/sound_globals.h"
#include "sound/sound_manager.h"

std::atomic<bool> soundThreadStop{false};
std::atomic<bool> soundThreadStarted{false};
std::atomic<bool> soundThreadPriorityRefused{false};

namespace {

constexpr int kHighestNice = -20;

std::thread soundThread;
thread_local bool onSoundThread = false;

// One step of niceness above the thread's normal one. Where the system refuses (an unprivileged
// player usually may not raise a priority), the first refusal goes to the log and the thread runs
// at normal priority.
void RaiseSoundThreadPriority(pid_t thread) {
    const auto who = static_cast<id_t>(thread);
    errno = 0;
    const int normal = getpriority(PRIO_PROCESS, who);
    int error = errno;
    if (error == 0 && setpriority(PRIO_PROCESS, who, std::max(normal - 1, kHighestNice)) == 0) return;
    if (error == 0) error = errno;
    if (soundThreadPriorityRefused.exchange(true)) return;
    debugLog->Printf("The sound thread runs at normal priority: the system refused it a higher one (%s)\n",
                     std::strerror(error));
}

void SoundThreadProc(int count, std::promise<pid_t> started) {
    onSoundThread = true;
    started.set_value(gettid());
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
    std::promise<pid_t> started;
    std::future<pid_t> threadId = started.get_future();
    // A thread the system cannot make is the lack of memory, told as an allocation that fails.
    soundThread = StartThread(SoundThreadProc, 2 * channelCount + 4, std::move(started));
    RaiseSoundThreadPriority(threadId.get());
    soundThreadStarted = true;
}

void StopSoundThread() {
    if (!soundThreadStarted) return;
    soundThreadStop = true;
    if (soundThread.joinable()) soundThread.join();
    soundThreadStop = false;
    soundThreadStarted = false;
}
