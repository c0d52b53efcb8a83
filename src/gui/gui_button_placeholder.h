#pragma once
// Stand-in for the button until the LABEL and BUTTON widgets land: the held-button state that the
// widget event arguments report.

#include "gui/gui_object.h"

class GUIButton : public GUIObject {
public:
    // A button is a label too.
    GUIButton() { kindBits |= kGuiLabelKind | kGuiButtonKind; }

    bool leftPressed = false;   // the left button is held on the button
    bool rightPressed = false;  // the right button is held on the button
};
