#pragma once
// The one line of text that a LABEL or BUTTON widget (and every widget derived from them) shows:
// the text, its font scale, letter spacing, three colours, alignment, shift and shadow. It is part
// of its widget: it reads its keys from the widget's definition, takes its defaults from the owner
// window, lays itself out inside the widget's screen rectangle beside the widget's inner picture
// and draws with guiFont.
//
// Definition keys (compared case-sensitively, every value required): "text" word; "localText"
// localisation key; "fontOffset", "fontSize" floats; "fontColor", "fontColorDisable",
// "fontColorOver" r g b a (0..1, clamped); "fontShadow" int; "align" word ("right", "center",
// anything else for left, letter case ignored); "shiftText" x y (ints, reference units).
//
// Texts come from data and localisation: they are drawn and measured through the checked formatter
// with no arguments, so "%%" shows one percent sign and any other conversion shows as written.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class GUIObject;
class GUIWindow;
class ParconCursor;

class GUIText {
public:
    // Horizontal alignment bits; vertically the text is always centred.
    static constexpr int32_t kAlignCentre = 1;
    static constexpr int32_t kAlignLeft = 2;
    static constexpr int32_t kAlignRight = 4;
    // The shadow: two reference units right and down, black at 60 percent opacity.
    static constexpr uint32_t kShadowColour = 0x99000000u;
    static constexpr float kShadowOffset = 2.0f;

    GUIText() = default;
    GUIText(const GUIText&) = delete;
    GUIText& operator=(const GUIText&) = delete;

    // One definition key (cursor on its sub-list); false when the key is not a text key.
    bool LoadKeyword(ParconCursor& cursor, GUIObject& widget);
    // The window's font colours, size and spacing (not the over colour); none keeps the current.
    void BindToWindow(const GUIWindow* window);
    // Null frees the text; otherwise stores a copy and lays it out.
    void SetText(const char* value, GUIObject& widget);
    void FreeText() { text.reset(); }
    // x, y and z inside the widget's rectangle; nothing without guiFont.
    void Layout(GUIObject& widget);
    // After a change of the widget's screen size: the layout and the filter choice.
    void UpdateScreen(GUIObject& widget);
    // The shadow, then the text, at the origin moved by dx rightwards and dy downwards.
    void Draw(GUIObject& widget, float dx, float dy);
    // Everything but the shadow flag, with a copy of the text.
    void CopyFrom(const GUIText& other);
    std::unique_ptr<GUIText> Clone() const;

    bool HasText() const { return text.has_value(); }
    // The text as it is shown; empty without one.
    std::string ShownText() const;

    // --- Fields, in the order of the element's data ---
    bool filter = false;  // drawn with linear filtering (the font is scaled)
    std::optional<std::string> text;
    uint32_t fontColour = 0xFFFFFFFFu;
    uint32_t disabledColour = 0;  // 0: the font colour
    uint32_t overColour = 0;      // 0: the font colour
    float size = 1.0f;
    float spacing = 0;
    float x = 0, y = 0, z = 0;  // bottom-left of the text, pixels with y upwards
    int32_t align = kAlignLeft;
    int32_t shiftX = 0, shiftY = 0;  // reference units; positive moves right and up
    bool shadow = true;

private:
    uint32_t ColourFor(GUIObject& widget) const;
};
