#pragma once
// Mouse input: window events write the live values, Update copies them once per frame into the snapshot
// that every reader of the frame sees. Positions are client coordinates of the main window, y downwards.

#include <cstdint>

#include "platform/platform_event.h"

struct SDL_Window;

constexpr uint32_t MouseLeft = 1;
constexpr uint32_t MouseRight = 2;
constexpr uint32_t MouseMiddle = 4;
constexpr uint32_t MouseWheelAway = 8;     // positive delta; in the pressed masks only
constexpr uint32_t MouseWheelToward = 16;  // zero or negative delta; in the pressed masks only

class Mouse {
public:
    Mouse();

    void Reset();  // clears the six masks; the positions stay
    void OnMessage(const PlatformEvent& event);
    void Update();

    // Any bit of mask held, pressed or double-clicked in the snapshot; mask 0: anything at all.
    bool IsDown(uint32_t mask) const;
    bool WasPressed(uint32_t mask) const;
    bool WasDoubleClicked(uint32_t mask) const;
    // Consumes the buttons of mask in the live values and the snapshot.
    void Release(uint32_t mask);
    // Moves the system cursor to (x, y) of the window's client area (of the screen without a window)
    // and takes (x, y) as the live position; the snapshot follows at the next Update.
    void SetCursorPos(int x, int y, SDL_Window* window);

    int32_t x = 0, y = 0;
    uint32_t buttons = 0;
    uint32_t pressed = 0;
    uint32_t doubleClicked = 0;
    uint32_t liveButtons = 0;
    uint32_t livePressed = 0;
    uint32_t liveDoubleClicked = 0;
    int32_t liveX = 0, liveY = 0;
};

extern Mouse mouse;
