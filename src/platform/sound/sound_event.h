#pragma once
// Auto-reset events for the sound buffers' notifications, and a wait on several of them at once:
// the sound thread sleeps in WaitForAny until a buffer passes a notification position or stops.

#include <cstdint>

class SoundEvent {
public:
    SoundEvent() = default;
    SoundEvent(const SoundEvent&) = delete;
    SoundEvent& operator=(const SoundEvent&) = delete;

    // Signals the event; one waiter takes it and it resets (a second Set before that is lost).
    void Set();

private:
    friend int WaitForAny(SoundEvent* const* events, int count, int timeoutMs);
    bool signalled = false;  // guarded by the one wait lock of all events
};

constexpr int kWaitTimeout = 258;
constexpr int kWaitFailed = -1;
constexpr int kWaitInfinite = -1;

// Waits until one of events[0 .. count - 1] is signalled, resets it and returns its index (the lowest
// when several are). kWaitTimeout after timeoutMs milliseconds (kWaitInfinite: no limit; 0: only a
// look), kWaitFailed for no events or a null entry.
int WaitForAny(SoundEvent* const* events, int count, int timeoutMs);
