#pragma once
// USERS: keeps the list of player profiles fresh whenever its window shows, and reports how many
// exist, so that a menu switch can open the new-game page for the first player.

#include "screens/windows/gui_screen.h"

class UsersScreen : public GUIScreen {
public:
    void OnShow(bool visible) override;
    // No shortcut.
    void HandleInput(bool /*mouseAllowed*/, bool /*keyboardAllowed*/) override {}
    // The number of profiles, plus one for a developer who skips the full start; in 8 bits.
    uint8_t GetState() override;
};
