#pragma once
// Stand-in for a service of another part of the shell that display-mode changes call before that
// part exists: the small GUI font. It keeps the name of the part that owns it and is replaced by it.

class Font;

// The GUI's small font (guiFont is the font's own).
extern Font* guiSmallFont;
