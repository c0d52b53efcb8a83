#pragma once
// The info window ("info" of gui.cfg): the player's standing hints. Each line is a localisation key
// whose text shows; the lines are saved with the game as keys and looked up again when loaded, so
// they follow the current language. Lines are shown one empty line apart; without lines the window
// draws nothing, its pictures included.
//
// Keys: (memo ...) the MEMO that shows the lines; the rest as for any window.

#include <string>
#include <vector>

#include "gui/windows/gui_window.h"

class GUIMemo;

class GUIInfo : public GUIWindow {
public:
    // A line: the table's own spelling of the key, and its text (owned by the table).
    struct InfoLine {
        std::string key;
        const char* text = nullptr;
    };

    bool LoadKeyword(ParconCursor& cursor) override;
    void Render() override;

    // True when the key has a text and its line shows (added once); a shown line whose key lost its
    // text goes.
    bool ShowInfo(const char* key);
    // The first line of that key goes; false when there is none.
    bool RemoveInfo(const char* key);
    void ClearInfo() { lines.clear(); }

    GUIMemo* memo = nullptr;      // a widget of the window
    std::vector<InfoLine> lines;  // in the order they were added
};
