#pragma once
// Stand-in for the cut-scene dialogue window until the game screens land: there are no dialogues
// to look lines up in yet, so no line is ever shown.

#include "gui/gui_window.h"

class DialogueEntry;

class GUICutSceneDialog : public GUIWindow {
public:
    // The entry shown for the reference, or null when it shows none.
    DialogueEntry* ShowLine(const char* /*reference*/, const char* /*speaker*/, const char* /*flags*/) {
        return nullptr;
    }
    // Null asks whether any line shows.
    bool IsLineActive(const char* /*reference*/) const { return false; }
    void EndLine(bool /*runNext*/) {}
};
