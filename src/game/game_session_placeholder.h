#pragma once
// Stand-in for the game session until game flow lands: the current location, and a pause that
// never holds (the frame step skips the script tasks while it does).

class Location;

class GameSession {
public:
    bool IsPaused() const { return false; }

    Location* currentLocation = nullptr;  // null while no location is loaded
};

extern GameSession gameSession;
