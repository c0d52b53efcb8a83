#pragma once
// Stand-in for the game session, as far as the display-mode code calls it. It keeps the game
// subsystem's names and is replaced by it.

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
