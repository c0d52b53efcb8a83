#pragma once
// Stand-ins for services of other parts of the shell that device bring-up and display-mode changes
// call before those parts exist: the small GUI font, the frame presenter, the held screen image and
// loading screen, and the water surfaces. They keep the names of the parts that own them and are
// replaced by those parts.

#include <cstdint>

class DirectDrawSurface7;
class Font;
struct ImageDesc;

// --- The GUI's small font (guiFont is the font's own) ---

extern Font* guiSmallFont;

// --- Frame presenter ---

extern uint8_t presentParity;  // flipped at every present
extern uint8_t vsyncSwitch;    // "-vsync" given
// [0] water reflection pass, [1] display mode changed this turn, [2] application initialised.
extern uint8_t renderState[3];
bool PresentFrame(bool noVsync);

// --- Captures, loading screen and water surfaces ---

extern ImageDesc* heldScreenImage;
// Frees the held image with its pixels; it becomes null.
void FreeHeldScreenImage();
bool ShowLoadingScreen(const char* description, int frames, const char* scriptFunction, bool failIfMissing);
extern DirectDrawSurface7* waterBumpTexture;
extern DirectDrawSurface7* waterReflectionTexture;
