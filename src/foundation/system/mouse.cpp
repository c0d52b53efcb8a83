/*
 * Collects mouse events into live values and hands them to the frame's readers. OnMessage changes
 * the live half, Update copies it to the snapshot and drops the one-time presses and double
 * clicks, and the queries test the snapshot's masks.
 */
#include "foundation/system/mouse.h"

#include "platform/sdl_input.h"

Mouse mouse;

namespace {

bool AnyOf(uint32_t value, uint32_t mask) { return mask ? (value & mask) != 0 : value != 0; }

constexpr uint32_t buttonMask = MouseLeft | MouseRight | MouseMiddle;

}  // namespace

Mouse::Mouse() {
    Reset();
    x = y = liveX = liveY = 0;
}

void Mouse::Reset() { buttons = pressed = doubleClicked = liveButtons = livePressed = liveDoubleClicked = 0; }

void Mouse::OnMessage(const PlatformEvent& event) {
    switch (event.type) {
    case PlatformEventType::MouseMove:
        liveX = event.x;
        liveY = event.y;
        // A move carries the state of all three buttons, so it also corrects a press or release
        // that was missed.
        liveButtons = (liveButtons & ~buttonMask) | (static_cast<uint32_t>(event.buttons) & buttonMask);
        break;
    case PlatformEventType::MouseDown: {
        liveX = event.x;
        liveY = event.y;
        const uint32_t button = static_cast<uint32_t>(event.value) & buttonMask;
        liveButtons |= button;
        // The second press of a double click is kept out of livePressed: WasPressed does not see
        // it, while IsDown does.
        if (event.clicks >= 2) liveDoubleClicked |= button;
        else livePressed |= button;
        break;
    }
    case PlatformEventType::MouseUp:
        liveX = event.x;
        liveY = event.y;
        liveButtons &= ~(static_cast<uint32_t>(event.value) & buttonMask);
        break;
    case PlatformEventType::MouseWheel:
        // The wheel has no release, so it never enters liveButtons; several notches one way within
        // a frame merge into one bit.
        livePressed |= event.value > 0 ? MouseWheelAway : MouseWheelToward;
        break;
    default:
        break;
    }
}

void Mouse::Update() {
    x = liveX;
    y = liveY;
    buttons = liveButtons;
    pressed = livePressed;
    doubleClicked = liveDoubleClicked;
    livePressed = 0;
    liveDoubleClicked = 0;
}

bool Mouse::IsDown(uint32_t mask) const { return AnyOf(buttons | pressed | doubleClicked, mask); }

bool Mouse::WasPressed(uint32_t mask) const { return AnyOf(pressed, mask); }

bool Mouse::WasDoubleClicked(uint32_t mask) const { return AnyOf(doubleClicked, mask); }

// Mask 0 releases nothing here, although the queries take it as any bit.
void Mouse::Release(uint32_t mask) {
    buttons &= ~mask;
    pressed &= ~mask;
    doubleClicked &= ~mask;
    liveButtons &= ~mask;
    livePressed &= ~mask;
    liveDoubleClicked &= ~mask;
}

void Mouse::SetCursorPos(int newX, int newY, SDL_Window* window) {
    PlatformWarpCursor(newX, newY, window);
    liveX = newX;
    liveY = newY;
}
