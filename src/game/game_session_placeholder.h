#pragma once
// Stand-in for the game session until game flow lands: the current location only.

class Location;

class GameSession {
public:
    Location* currentLocation = nullptr;  // null while no location is loaded

    // Never paused yet; the frame step skips the script tasks while it is.
    bool IsPaused() const { return false; }
};

extern GameSession gameSession;
