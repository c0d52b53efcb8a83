#pragma once
// EDIT: a one-line text entry holding up to 1023 16-bit characters. It draws them with guiFont,
// shows a blinking "_" caret while it is its window's focus widget, and takes typed characters,
// Backspace, Delete, Home, End and the arrows. Its text with the caret never grows wider than
// maxWidthFactor of the widget, unless it scrolls: then the text may be longer than the widget and
// the part around the caret is shown.
//
// Definition keys (besides the widget base's): "text" string; "fontOffset", "fontSize" floats;
// "fontColor", "fontColorActive" r g b a (0..1); "fontShadow" n; "align" word ("right", "center",
// any other word left; compared without regard to case). Before its keys the widget takes the
// window's font colour, size and offset.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/places/gui_object.h"

class Font;

class GUIEdit : public GUIObject {
public:
    // Characters the text holds at most; a longer text is cut.
    static constexpr size_t kMaxText = 1023;
    static constexpr int32_t kAlignCentre = 1;
    static constexpr int32_t kAlignLeft = 2;
    static constexpr int32_t kAlignRight = 4;
    static constexpr uint32_t kShadowColour = 0x99000000u;
    // Caret blinks per second: shown and hidden for 1/2.2 s each.
    static constexpr float kBlinkRate = 2.2f;

    GUIEdit() { kindBits |= kGuiEditKind; }

    void Load(ParconCursor& cursor) override;
    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    // The base's copy; from another entry its text (caret at the end) and every setting.
    void CopyFrom(const GUIObject& source) override;
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void Render() override;
    void SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) override;
    // Makes this entry its window's focus widget.
    virtual void Focus();

    bool HasFocus() const;
    // The text as bytes: UTF-8 while the keyboard types 16-bit characters, else one byte per
    // character with the characters above 255 dropped.
    std::string GetText() const;
    // GetText cut to at most maxBytes, never inside a UTF-8 sequence.
    std::string GetText(size_t maxBytes) const;
    // A narrow text: UTF-8 while utf8Text is on, else one character per byte. Null empties it.
    // With fit, characters are dropped from the end until the text and the caret fit the width.
    // The caret goes to the end.
    void SetText(const char* value, bool fit = false);
    // Places the text in the rectangle by the alignment; takes guiFont when the widget has none.
    void Layout();
    void PlaceCaret();
    // Stores the factor clamped to 0 .. 1 (NaN: 0) and returns it.
    float SetMaxWidthFactor(float factor);
    // A width in reference units: at most the widget's own width; returns the allowed width.
    float SetMaxWidth(float referenceUnits);

    // Editing at the caret; each lays the text out again. Insert takes only what TakesChar takes,
    // and without scrolling only what still fits.
    void Insert(char16_t code);
    // Whether a typed character may go into the text: it must have a glyph in the font.
    virtual bool TakesChar(char16_t code);
    void Backspace();
    void Delete();
    void MoveCaret(int32_t to);

    std::u16string text;
    int32_t caret = 0;
    float textX = 0, textY = 0;  // screen pixels, y counted up from the bottom of the screen
    float caretX = 0, caretY = 0;
    Font* font = nullptr;
    float fontSize = 1.0f;
    float fontOffset = 0;
    uint32_t fontColor = 0xFFCCCCCCu;
    uint32_t fontColorActive = 0xFFFFFFFFu;
    bool linearFilter = false;
    float caretTime = 0;
    float fitWidth = 0;  // the text's width without the character at the caret, scaled
    float caretWidth = 0;
    bool fontShadow = false;
    int32_t align = kAlignLeft;
    float maxWidthFactor = 1.0f;  // how much of the widget's width the text with the caret may fill
    // Scrolling: the text may outgrow the widget; the characters from firstShown on, shownCount of
    // them, are drawn, and they always hold the caret.
    bool scrolls = false;
    int32_t firstShown = 0;
    int32_t shownCount = 0;

private:
    float Measure(const std::u16string& part) const;
    // The characters from first on that fit the widget's width, at most the rest of the text.
    int32_t FittingCount(int32_t first) const;
    // The widget's width the text may use, in screen pixels.
    float Room() const;
    void AfterEdit();
    void DrawLine(const char16_t* line, float x, float y, uint32_t colour) const;
};
