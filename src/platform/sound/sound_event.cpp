#include "platform/sound/sound_event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// One lock and one condition for every event: a waiter on any set of events wakes on each Set and
// looks at its own events. Waiters are few (the sound thread, a movie feeder).
std::mutex& WaitLock() {
    static std::mutex lock;
    return lock;
}
std::condition_variable& WaitCondition() {
    static std::condition_variable condition;
    return condition;
}

}  // namespace

void SoundEvent::Set() {
    {
        std::lock_guard<std::mutex> hold(WaitLock());
        signalled = true;
    }
    WaitCondition().notify_all();
}

int WaitForAny(SoundEvent* const* events, int count, int timeoutMs) {
    if (!events || count < 1) return kWaitFailed;
    for (int i = 0; i < count; ++i)
        if (!events[i]) return kWaitFailed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    std::unique_lock<std::mutex> hold(WaitLock());
    auto take = [&]() {
        for (int i = 0; i < count; ++i) {
            if (events[i]->signalled) {
                events[i]->signalled = false;
                return i;
            }
        }
        return -1;
    };
    for (;;) {
        if (const int taken = take(); taken >= 0) return taken;
        if (timeoutMs == kWaitInfinite) {
            WaitCondition().wait(hold);
        } else if (WaitCondition().wait_until(hold, deadline) == std::cv_status::timeout) {
            const int taken = take();  // a Set may have come with the time-out
            return taken >= 0 ? taken : kWaitTimeout;
        }
    }
}
