#pragma once
// Stand-in for the input box until the game screens land: Setup keeps what it is given; the text
// entry itself and the callback on closing come with the edit widget.

#include <string>

#include "gui/gui_window.h"

// Receives the entered text and the object given along with the box.
using GUIEditDoneFunction = void (*)(const char* text, void* object);

class GUIEditWnd : public GUIWindow {
public:
    std::unique_ptr<GUIWindow> Clone() const override;
    // A width of 0 keeps the edit field's own. The object is owned when its deleter deletes it
    // (OwnedCloseObject); the previous one goes then.
    void Setup(const char* prompt, const char* text, GUIEditDoneFunction callback, GUICloseObject object,
               float maxWidth);

    std::string prompt;
    std::string text;
    float maxWidth = 0;
    GUIEditDoneFunction callback = nullptr;
    GUICloseObject callbackObject = UnownedCloseObject();
};
