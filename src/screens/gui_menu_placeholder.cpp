/*
 * Stores the current location after Hide, since Hide clears that pointer.
 */
#include "screens/gui_menu_placeholder.h"

#include "game/game_session.h"

bool GUIMenu::ShowPage(const char* /*page*/) {
    Hide();
    savedLocation = gameSession.currentLocation;
    return true;
}

void GUIMenu::Hide() { savedLocation = nullptr; }
