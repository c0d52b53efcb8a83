#pragma once
// Stand-in for the game session until game flow lands: the current location and the pause state.

#include <cstdint>

class Location;

class GameSession {
public:
    // True while the game is paused.
    bool IsPaused() const { return paused != 0; }

    Location* currentLocation = nullptr;  // null while no location is loaded
    uint8_t paused = 0;
};

extern GameSession gameSession;
