#pragma once
// Stand-in for the GUI's small font until the GUI keeps it: a display-mode change reloads its pages.

class Font;

// The GUI's small font (guiFont is the font's own).
extern Font* guiSmallFont;
