#pragma once
// The program's own small event records, made from the window system's events by the window layer,
// queued here and handed to the window procedure by PumpMessages.

#include <cstdint>

enum class PlatformEventType : uint8_t {
    None,
    Quit,        // the window was closed
    Activate,    // value: 1 active, 0 inactive
    KeyDown,
    KeyUp,
    MouseMove,
    MouseDown,
    MouseUp,
    MouseWheel,
    Text,
};

struct PlatformEvent {
    PlatformEventType type = PlatformEventType::None;
    int value = 0;  // activation state, key code, button, wheel delta or character
    int x = 0;
    int y = 0;
};

// Appends an event to the queue (the window layer and tests use it).
void PlatformPostEvent(const PlatformEvent& event);
// Takes the next event without waiting; false when there is none.
bool PlatformPollEvent(PlatformEvent& event);
// Waits for the next event; false when no event source can deliver one.
bool PlatformWaitEvent(PlatformEvent& event);
void DispatchPlatformEvent(const PlatformEvent& event);
void PlatformClearEvents();

// Set by the window layer: fills the queue from the window system; wait selects blocking.
// Returns false when it has no source to read from.
extern bool (*platformEventSource)(bool wait);
// Set by the window layer: the window procedure.
extern void (*platformEventHandler)(const PlatformEvent& event);
