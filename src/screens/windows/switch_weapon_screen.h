#pragma once
// SWITCH_WEAPON: switches the hero between his two weapon sets, on its shortcut or a bound extended
// button.

#include "screens/windows/gui_screen.h"

class SwitchWeaponScreen : public GUIScreen {
public:
    // The other set (set 0 for a hero with none); the equipment window shows the new set's tab.
    void Execute() override;
};
