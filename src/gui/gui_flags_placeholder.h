#pragma once
// Stand-in for the GUI manager's per-frame input record until the GUI framework lands: the four
// bytes the camera reads. Without a GUI nothing takes the input, so the world sees all of it.

#include <cstdint>

class GUIManager {
public:
    uint8_t worldBlocked = 0;   // a modal or world-blocking window is open
    uint8_t keyboardFree = 1;   // no window consumed the keyboard this frame
    uint8_t mouseFree = 1;      // no window consumed the mouse this frame
    uint8_t keyboardTaken = 0;  // a visible window holds keyboard input
};

extern GUIManager guiManager;
