#pragma once
// Least form of the GUI memo: the members and operations a text table fills a memo with. The GUI
// framework's memo (word wrapping, layout, drawing, scrolling) replaces this file.

#include <cstdint>
#include <string>
#include <vector>

class Font;

// One display line: here the text as added, without wrapping.
struct MemoLine {
    std::string text;
    uint32_t colour = 0;
    float size = 0.0f;  // 0 or less: the memo's fontSize
};

// A source text kept for a later layout.
struct MemoKeptText {
    std::string text;
    uint32_t colour = 0;
    float size = 0.0f;
};

class GUIMemo {
public:
    GUIMemo() = default;
    // Forgets the memo as the active memo.
    ~GUIMemo();
    GUIMemo(const GUIMemo&) = delete;
    GUIMemo& operator=(const GUIMemo&) = delete;

    // True when the memo has a font or takes guiFont now; false when neither exists.
    bool EnsureFont();
    // Adds the text as a line with the colour; keep stores it for a later layout. Always true.
    bool AddText(const char* text, uint32_t colour, bool wrap, bool keep, void* image, float size);
    // Removes every line and kept text.
    void ClearText();
    // The least height (reference units) the memo keeps while it rolls; rolling comes with the memo.
    void SetRollMinimum(float height) { rollDynMin = height; }

    Font* font = nullptr;  // not owned
    uint32_t fontColor = 0xFFFFFFFF;
    float fontSize = 1.0f;
    int32_t alignH = 2;  // 2 left, 1 centre, 4 right
    int32_t alignV = 0;  // 0 none, 1 centre, 8 top, 16 bottom
    std::vector<MemoLine> lines;
    std::vector<MemoKeptText> keptTexts;
    float referenceHeight = 0.0f;
    float rollMin2 = 0.0f;  // the second roll minimum of "roll", reference units
    float rollDynMin = 0.0f;
};
