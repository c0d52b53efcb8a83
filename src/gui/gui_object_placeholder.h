#pragma once
// Stand-in for the widget base and the button until the GUI framework's widgets land: the fields
// that script callbacks read. The widget's destructor forgets it as the active widget.

#include <cstdint>
#include <string>

// Kind bit of BUTTON and every class derived from it.
constexpr uint32_t kGuiButtonKind = 0x2;

class GUIObject {
public:
    GUIObject() = default;
    virtual ~GUIObject();
    GUIObject(const GUIObject&) = delete;
    GUIObject& operator=(const GUIObject&) = delete;

    uint32_t kindBits = 0;
    std::string name;   // empty: no name
    bool over = false;  // the mouse is over the widget this frame
};

class GUIButton : public GUIObject {
public:
    GUIButton() { kindBits |= kGuiButtonKind; }

    bool leftPressed = false;   // the left button is held on the button
    bool rightPressed = false;  // the right button is held on the button
};
