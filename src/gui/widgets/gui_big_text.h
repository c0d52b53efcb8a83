#pragma once
// The big-text window (gui.cfg "textMsg"): a window holding the two memos the timed messages are
// written into every frame, one for big and one for small messages. The GUI manager empties both
// at the start of every input pass and draws the window at its render level.
//
// Definition keys, tested before the window's own (names compared exactly): "bigText" and
// "smallText", each followed by the memo's definition lists.

#include "gui/windows/gui_window.h"

class GUIMemo;
class ParconCursor;

class GUIBigText : public GUIWindow {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    // Empties the memos that exist.
    void ClearTexts();

    GUIMemo* bigText = nullptr;    // owned by the widget list; none without its key
    GUIMemo* smallText = nullptr;
};
