#pragma once
// Stand-ins for services of other parts of the shell that device bring-up and display-mode changes
// call before those parts exist: the small GUI font and the main window. They keep the names of the
// parts that own them and are replaced by those parts.

class Font;
struct SDL_Window;

// --- The GUI's small font (guiFont is the font's own) ---
extern Font* guiSmallFont;

// --- Main window ---
extern SDL_Window* mainWindow;
