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
    Move,        // x, y: new position of the window's client area on the screen
    Size,        // x, y: new width and height of the client area
};

struct PlatformEvent {
    PlatformEventType type = PlatformEventType::None;
    // Activate: 1 active, 0 inactive. MouseDown, MouseUp: the button's mask bit (1 left, 2 right,
    // 4 middle). MouseWheel: the delta, positive when turned away from the user. Text: the character's
    // Unicode code point.
    int value = 0;
    int x = 0;  // mouse events other than the wheel: cursor position in the window's client area
    int y = 0;
    int scanCode = 0;    // KeyDown, KeyUp: set-1 scan code, 0x100 added for extended keys; 0 none
    int virtualKey = 0;  // KeyDown: Windows virtual-key code of an editing key (0x21..0x28, 0x2D, 0x2E), else 0
    int repeat = 1;      // KeyDown, Text: how many repetitions the event stands for
    int buttons = 0;     // MouseMove: buttons held (1 left, 2 right, 4 middle)
    int clicks = 1;      // MouseDown: click count; 2 or more makes it a double click
};

// Appends an event to the queue (the window layer and tests use it).
void PlatformPostEvent(const PlatformEvent& event);
// Takes the next event without waiting; false when there is none.
bool PlatformPollEvent(PlatformEvent& event);
// Waits for the next event; false when no event source can deliver one.
bool PlatformWaitEvent(PlatformEvent& event);
void DispatchPlatformEvent(const PlatformEvent& event);

// Set by the window layer: fills the queue from the window system; wait selects blocking.
// Returns false when it has no source to read from.
extern bool (*platformEventSource)(bool wait);
// Set by the window layer: the window procedure.
extern void (*platformEventHandler)(const PlatformEvent& event);
