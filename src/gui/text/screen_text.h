#pragma once
// A small block of text lines drawn straight at a screen point, outside any window: the location's
// on-screen labels and the characters' speech lines use it. Texts are split into lines at '|' and
// kept as 16-bit characters while the program's texts are UTF-8, else as the 8-bit text itself.
// Everything is drawn with guiFont; an 8-bit line is drawn literally ('%' is an ordinary character).

#include <cstdint>
#include <string>
#include <vector>

struct ScreenTextLine {
    std::u16string wideText;
    std::string text;
    bool wide = false;
    uint32_t colour = 0;
    float x = 0, y = 0;  // offset in the block; y upwards from the block's bottom
    float width = 0;
};

class ScreenText {
public:
    static constexpr size_t kMaxSetText = 1023;     // bytes SetText keeps of a text
    static constexpr int kMaxWideCharacters = 2047;  // longer UTF-8 lines become empty lines

    static constexpr int32_t kAlignCentre = 1;
    static constexpr int32_t kAlignRight = 4;
    static constexpr int32_t kAlignBottom = 16;

    void Clear();
    // A longer text is cut to kMaxSetText bytes (at a character's start while texts are UTF-8).
    void SetText(const char* text);
    void SetTextList(const std::vector<std::string>& texts);
    // A line per piece between '|'; "||" gives an empty line. Colour 0 as for AddNarrowLine.
    void AddLines(const char* text, uint32_t colour);
    // One line, 16-bit when texts are UTF-8.
    void AddText(const char* text, uint32_t colour);
    // Colour 0: the last line's colour, or defaultColour for the first line.
    void AddWideLine(const char16_t* text, uint32_t colour);
    void AddNarrowLine(const char* text, uint32_t colour);
    // Characters of all lines: 16-bit units of wide lines, bytes of narrow ones.
    int32_t GetTextLength() const;
    float GetReadingTime(float secondsPerCharacter) const {
        return static_cast<float>(GetTextLength()) * secondsPerCharacter;
    }

    // Line offsets and the block's size; an empty block keeps its last size.
    void Layout();
    // At screen pixel (x, y), y downwards. alignH: 1 centred on x, 4 ending margin left of x, else
    // starting margin right of it. alignV: 1 centred on y, 16 ending margin above y, else starting
    // margin below it. A box colour other than 0 draws a box reaching margin beyond the text.
    void Draw(int32_t x, int32_t y, int32_t alignH, int32_t alignV, uint32_t boxColour, int32_t margin);

    std::vector<ScreenTextLine> lines;
    bool dirty = true;
    uint32_t defaultColour = 0xFFFFFFFFu;
    float scale = 0.5f;
    float width = 0, height = 0;  // pixels, from the last layout
    uint8_t lineAlign = 1;        // 1 centre, 4 right, else left

private:
    uint32_t ColourFor(uint32_t colour) const;
};
