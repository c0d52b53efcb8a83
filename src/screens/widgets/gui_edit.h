#pragma once
// EDIT: a one-line text entry holding 16-bit characters.
// stand-in until the text-entry widget lands: keeps its text and width factor for the scripts, takes
// no input, draws nothing and has no factory row.

#include <cstddef>
#include <string>

#include "gui/gui_object.h"

class Font;

class GUIEdit : public GUIObject {
public:
    // Characters the text holds at most; a longer text is cut.
    static constexpr size_t kMaxText = 1023;

    GUIEdit() { kindBits |= kGuiEditKind; }

    // The text as bytes: UTF-8 while the keyboard types 16-bit characters, else one byte per
    // character with the characters above 255 dropped.
    std::string GetText() const;
    // A narrow text: UTF-8 while utf8Text is on, else one character per byte. Null empties it.
    void SetText(const char* value);
    // Lays the text out again; takes guiFont when the widget has no font.
    void Layout();
    // Stores the factor clamped to 0 .. 1 (NaN: 0) and returns it.
    float SetMaxWidthFactor(float factor);

    std::u16string text;
    Font* font = nullptr;
    float maxWidthFactor = 1.0f;  // how much of the widget's width the text with the caret may fill
};
