#pragma once
// Stand-in for the game session until game flow lands: the current location and the pause state.

#include <cstdint>

class Location;

class GameSession {
public:
    Location* currentLocation = nullptr;  // null while no location is loaded

    // The frame step skips the script tasks and a playing camera path holds its place while paused.
    bool IsPaused() const { return paused != 0; }

    uint8_t paused = 0;  // nothing pauses the game yet; tests set it
};

extern GameSession gameSession;
