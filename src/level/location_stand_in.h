#pragma once
// Stand-in for the location of the level subsystem, as far as the display-mode code calls it. It
// keeps the level subsystem's names and is replaced by it.

class Location {
public:
    virtual ~Location() = default;
    // Called on the current location after a display-mode change with reload.
    virtual void OnDisplayModeChanged() {}
};
