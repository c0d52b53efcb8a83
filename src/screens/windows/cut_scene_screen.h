#pragma once
// CUT_SCENE: tells bound widgets and menu switches whether the game behind the menu runs a cutscene
// or its hero is dead. It has no shortcut.

#include <cstdint>

#include "screens/windows/gui_screen.h"

class CutSceneScreen : public GUIScreen {
public:
    void HandleInput(bool /*mouseAllowed*/, bool /*keyboardAllowed*/) override {}
    // The number of running cutscenes (8 bits) of the location the open menu saved, else of the
    // current one; without cutscenes 1 for a dead hero; 0 without a location.
    uint8_t GetState() override;
};
