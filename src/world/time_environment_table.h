#pragma once
// Stand-in for the time-of-day environments until they land: an empty table.

class Location;

class TimeEnvironmentTable {
public:
    explicit TimeEnvironmentTable(Location* owner) : location(owner) {}
    // Deletes every environment and ends any blend; there are none yet.
    void Clear() {}

    Location* location;
};
