#pragma once
// MEMO: a multi-line text box. Every text added is broken into display lines that fit the width,
// each with its own colour, size and optional picture. The memo shows the lines that fit its
// height, scrolls by lines (wheel and a linked scroll bar), can draw a background box and a shadow,
// and can "roll": grow at once when text arrives and shrink from the top after a delay.
//
// Definition keys, tested before the scrollable's: "alignH" word; "alignV" word; "fontColor" hex or
// r g b [a]; "fontSize", "fontOffset", "lineSpace" numbers; "fontShadow" int; "default"; "text";
// "localText" key; "file" path; "roll" min or [min min2], time [, delay]; "bkgCol" colour [h1 [h2]];
// "imgInOnLines" int.
//
// Texts come from data and localisation: they are drawn through the checked formatter with no
// arguments and measured as the checked text, so "%%" shows one percent sign and nothing is read
// from missing arguments.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/widgets/gui_scrollable.h"

class Font;
class GUIImage;

// One display line: 8-bit text, or 16-bit characters when wide is set.
struct MemoLine {
    std::string text;
    std::u16string wideText;
    bool wide = false;
    uint32_t colour = 0;
    float x = 0, y = 0, z = 0;  // y upwards from the bottom of the screen
    GUIImage* image = nullptr;  // not owned
    float size = 0.0f;          // 0 or less: the memo's fontSize
};

// A source text kept for a later layout.
struct MemoKeptText {
    std::string text;
    uint32_t colour = 0;
    float size = 0.0f;  // as added; a refresh lays the text out at the memo's size
};

// Characters of a line: 16-bit units of a wide line, bytes of an 8-bit one.
size_t CountLineCharacters(const MemoLine& line);

class GUIMemo : public GUIScrollable {
public:
    static constexpr int32_t kAlignCentre = 1;
    static constexpr int32_t kAlignLeft = 2;
    static constexpr int32_t kAlignRight = 4;
    static constexpr int32_t kAlignTop = 8;
    static constexpr int32_t kAlignBottom = 16;
    // A line of a text file is read in pieces of at most this many bytes.
    static constexpr int32_t kMaxFileLine = 8192;

    GUIMemo() { kindBits |= kGuiMemoKind; }
    // Also stops being the manager's default memo and the scripts' active memo.
    ~GUIMemo() override;

    // The button's clear, then ClearText.
    void Clear() override;
    // The window's font colour, size and spacing first, so the memo's own keys override them.
    void Load(ParconCursor& cursor) override;
    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    // Font settings only: lines, kept texts, roll, box and line pictures are not copied.
    void CopyFrom(const GUIObject& source) override;
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void Render() override;
    void SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) override;
    void MoveTo(float newScreenX, float newScreenY) override;
    // The lines again from the kept texts, at the memo's current size and width.
    void RefreshText() override;
    void OnWheelUp() override;
    void OnWheelDown() override;
    bool AttachScrollBar(GUIScrollBar* bar) override;
    // None of the three scrolls while the lines have mixed sizes.
    int32_t ScrollUp(int32_t lines) override;
    int32_t ScrollDown(int32_t lines) override;
    float ScrollTo(float fraction) override;

    // Colour 0: the previous line's colour (fontColor for the first). Size 0: the memo's. Always true.
    bool AddText(const char* text, uint32_t colour, bool wrap, bool keep, GUIImage* image, float size);
    // One AddText (keep on) per piece between '|'; "||" gives an empty line.
    bool AddLines(const char* text, uint32_t colour, bool wrap, GUIImage* image, float size);
    void SetText(const char* text, uint32_t colour, bool wrap);
    // A game path; a file that cannot be opened leaves the memo empty (and is logged).
    void LoadTextFile(const char* path);
    // Removes every line and kept text and resets the scroll bar.
    void ClearText();
    void SetLinesColour(uint32_t colour);
    int32_t GetTextLength() const;
    void SetFont(Font* newFont, float size, float offset, uint32_t colour);
    // True when the memo has a font or takes guiFont now; false when neither exists.
    bool EnsureFont();

    // Line positions for the current rectangle, scroll position and roll.
    void Layout();
    void UpdateRoll();
    void ResetRoll(float height);
    void SetRollTarget(float height) { rollTarget = height; }
    void ApplyRollMinimum();
    // The least height (reference units) the memo keeps while it rolls.
    void SetRollMinimum(float minimum);

    std::vector<MemoLine> lines;
    std::vector<MemoKeptText> keptTexts;
    int32_t alignH = kAlignLeft;
    int32_t alignV = 0;  // 0 top, 1 centre, 8 top, 16 centre as well
    Font* font = nullptr;  // not owned
    float fontSize = 1.0f;
    float fontOffset = 0.0f;
    uint32_t fontColor = 0xFFFFFFFF;
    float lineSpace = 0.0f;  // reference units
    bool fontShadow = false;
    int32_t tabWidth = 4;
    int32_t firstLine = 0, shownLines = 0, maxFirstLine = 0, lineCapacity = 0;
    bool mixedSizes = false;
    bool relayout = true;
    bool fontScaled = false;
    // Roll: minimums in reference units, the rest in pixels and seconds; rollTime 0 is off.
    float rollMin = 0.0f, rollMin2 = 0.0f, rollDynMin = 0.0f, rollDelay = 0.0f;
    float rollMinScreen = 0.0f, rollHeight = 0.0f, rollTarget = 0.0f, rollTime = 0.0f, rollDelayLeft = 0.0f;
    uint32_t bkgCol = 0;  // 0: no box
    float bkgHeight1 = 0.0f, bkgHeight2 = 0.0f;
    bool imgInOnLines = false;

private:
    void AddLine(MemoLine line, uint32_t colour);
    void WrapText(const char* text, uint32_t colour, GUIImage* image, float size, float scale);
    void SplitWide(const char* text, uint32_t colour, GUIImage* image, float size, float scale);
    float MeasureText(const std::string& text) const;
    float MeasureWide(const char16_t* text) const;
    void ApplyRollOffset();
    void SetBar(float first, float last, float value);
};
