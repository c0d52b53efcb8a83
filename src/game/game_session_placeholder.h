#pragma once
// Stand-in for the game session until game flow lands: the current location, the pause state and
// the display-mode flag.

#include <cstdint>

class Location;

class GameSession {
public:
    // Sets the session's display-mode-changed flag.
    void NotifyDisplayModeChanged() { displayModeChanged = 1; }

    Location* currentLocation = nullptr;  // null while no location is loaded
    uint8_t displayModeChanged = 0;

    // The frame step skips the script tasks and a playing camera path holds its place while paused.
    bool IsPaused() const { return paused != 0; }

    uint8_t paused = 0;  // nothing pauses the game yet; tests set it
};

extern GameSession gameSession;
