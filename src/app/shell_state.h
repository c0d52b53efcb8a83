#pragma once
// Process-wide values of the application shell that the settings, the entry and the display-mode
// code share.

#include <cstdint>

// Set by the entry from the desktop and the switches.
extern int desktopWidth, desktopHeight;
extern uint8_t desktopBits;
extern int displayWidth, displayHeight;
extern uint8_t displayBits;
extern bool fsaaEnabled;

// Video state of the display-mode code.
extern bool noHardwareTnL;       // -nohwt&l, or the stored v_T&L of 0
extern int anisotropyLevel;
extern float fogLevel;
extern bool waterReflection;

// Live option values the options screens change.
extern uint8_t gameDifficulty;
extern uint8_t mouseWheelSetting;
extern uint8_t screenEdgesSetting;
