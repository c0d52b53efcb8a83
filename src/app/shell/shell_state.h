#pragma once
// Process-wide values of the application shell that the settings, the entry and the display-mode
// code share.

#include <cstdint>
#include <string>

// Set by the entry from the desktop and the switches.
extern int desktopWidth, desktopHeight;
extern uint8_t desktopBits;
extern int displayWidth, displayHeight;
extern uint8_t displayBits;
// The requested size before any setting or switch, and the window a start falls back to.
constexpr int kDefaultDisplayWidth = 1024, kDefaultDisplayHeight = 768;
// Where the requested mode came from, as the log names it: the settings file ("the settings file
// \"...\"") or the switches ("the switch -size 640 480"); empty for the desktop's own mode. When the
// display refuses a stored mode, the start falls back to the default window instead of stopping (a
// stored mode would stop every start); a mode the switches ask for stops the start, which the person
// who typed them sees on the terminal.
extern std::string displayModeSource;
// The switches (-size, -bit, -defaultVideoMode) asked for the mode.
extern bool displayModeBySwitches;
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
