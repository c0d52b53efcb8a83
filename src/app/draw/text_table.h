#pragma once
// Text tables: a block of formatted text laid out in a grid of memos. The description (a Parcon
// list) gives the layout, font settings, line styles and the text file; the text file is read by
// TextFileReader, whose markup (after a "#") picks a line style, starts a new grid cell ("#NEXT")
// or writes a "#" ("##"); tabs become four spaces.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GUIMemo;
class ParconCursor;
class PakStream;

// The style of the lines that carry a code character.
struct TextDef {
    uint8_t code = 0;
    float fontSize = 0.0f;  // 0: the memo's own size
    uint32_t colour = 0;    // 0: the memo's colour
};

struct TextLine {
    const TextDef* def = nullptr;  // a definition of the table, or none
    std::string text;
};

class TextTable {
public:
    static constexpr int kMaxCellIndex = 127;

    TextTable();
    ~TextTable();
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // Applies every key of the description list in order ("pos", "size", "cells", "fontSize",
    // "fontColor", "def", "file", "alignH", "alignV"); other items are passed over.
    void Read(ParconCursor& cursor);
    // Reads a text file into the cells; a file that cannot be opened changes nothing.
    void LoadText(const char* path);
    // A second definition of a code replaces the size and colour of the first.
    void AddDef(const TextDef& def);
    const TextDef* FindDef(uint8_t code) const;
    void NewCell();
    // Adds a line to the last cell (making the first cell when there is none).
    void AddLine(const char* text, uint8_t code);
    // Fills the memo with one cell: the memo takes the table's font settings and the cell's lines.
    void FillMemo(GUIMemo& memo, int cellIndex) const;
    void ClearCells();
    void Clear();

    float x = 0.0f, y = 0.0f;
    float width = 0.0f, height = 0.0f;
    uint8_t columns = 1;
    uint8_t rows = 1;
    float gap = 0.0f;
    float fontSize = 1.0f;
    uint32_t fontColor = 0xFFFFFFFF;
    int32_t alignH = 2;  // 1 centre, 2 left, 4 right
    int32_t alignV = 0;  // 0 none, 1 centre, 8 top, 16 bottom
    std::vector<std::unique_ptr<TextDef>> defs;  // sorted by code; lines point at them
    std::vector<std::vector<TextLine>> cells;
};

class TextFileReader {
public:
    static constexpr int32_t kMaxRawLine = 8192;     // characters of a line read; the rest is skipped
    static constexpr size_t kMaxConverted = 8195;    // characters of a converted line kept

    TextFileReader();
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    bool Open(const char* path);
    void AllocBuffers();
    void FreeBuffers();
    // The next line with its markup applied, or null at the end of the file. code is the line's
    // code character (0 without one) and newCell whether the line holds "#NEXT". The text stays
    // valid until the next call.
    const char* ReadLine(uint8_t* code, bool* newCell);
    bool ReadInto(const char* path, TextTable& table);
    void Close();

private:
    std::unique_ptr<PakStream> stream_;
    std::string path_;
    int lineNumber_ = 0;
    std::vector<char> raw_;
    std::string converted_;
};

// Applies the markup to one raw line (up to its line feed). At most maxChars characters are kept;
// returns false when the converted line was cut.
bool ConvertTextLine(const char* raw, std::string& out, uint8_t* code, bool* newCell, size_t maxChars);
