#pragma once
// Stand-in for the info window until the game screens land: its ordered notices by key, without
// localised texts or drawing.

#include <string>
#include <vector>

#include "gui/gui_window.h"

class GUIInfo : public GUIWindow {
public:
    // Appends the notice unless it is there already; true.
    bool ShowInfo(const char* key);
    // The first notice of that key goes; false when there is none.
    bool RemoveInfo(const char* key);
    void ClearInfo() { lines.clear(); }

    std::vector<std::string> lines;  // keys, oldest first
};
