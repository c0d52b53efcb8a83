#pragma once
// Stand-in for the game session until game flow lands: the current location and the display-mode
// flag.

#include <cstdint>

class Location;

class GameSession {
public:
    // Sets the session's display-mode-changed flag.
    void NotifyDisplayModeChanged() { displayModeChanged = 1; }

    Location* currentLocation = nullptr;  // null while no location is loaded
    uint8_t displayModeChanged = 0;
};

extern GameSession gameSession;
