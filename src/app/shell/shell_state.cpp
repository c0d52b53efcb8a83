/*
 * Defines the values the shell's start, settings and saving share, as they stand before
 * StartProgram runs.
 */
#include "app/shell/shell_state.h"

int desktopWidth = 0, desktopHeight = 0;
uint8_t desktopBits = 0;
int displayWidth = kDefaultDisplayWidth, displayHeight = kDefaultDisplayHeight;
uint8_t displayBits = 32;
std::string displayModeSource;
bool displayModeBySwitches = false;
bool fsaaEnabled = false;

bool noHardwareTnL = false;
int anisotropyLevel = 0;
float fogLevel = 0;
bool waterReflection = true;

// The same default as SetDefaults; InitApplication caps a stored level at 3.
uint8_t gameDifficulty = 2;
uint8_t mouseWheelSetting = 0;
uint8_t screenEdgesSetting = 0;
