#pragma once
// Stand-in for the in-game menu window until the game screens land: no pages yet; showing a page
// only remembers the location that was current, and hiding gives it up.

#include "gui/gui_window.h"

class Location;

class GUIMenu : public GUIWindow {
public:
    // Hides the menu's page, then remembers the session's current location; true (the page shows).
    bool ShowPage(const char* page);
    // Closes the pages and forgets the remembered location.
    void Hide();

    Location* savedLocation = nullptr;  // not owned
};
