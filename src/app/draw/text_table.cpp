/*
 * Builds a grid of styled text and hands it to memos cell by cell. Read walks a description list
 * and, at a "file" item, has TextFileReader go through the text; ConvertTextLine strips the markup
 * of each line and reports its style code and cell break, and the table stores the line in its
 * last cell. FillMemo later passes one cell to a memo. Styles are looked up while lines are added,
 * so a "def" item has to come before the "file" item that uses it.
 */
#include "app/draw/text_table.h"

#include <cstring>

#include "foundation/containers/binary_search.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/pak_file_system.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_memo.h"
#include "platform/path_resolver.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a slide's text table and the words of its alignment.
constexpr auto kTextTableKeys = MakeKeyTable("slide text table", "gui/slides/*",
    "pos",
    "size",
    "cells",
    "fontSize",
    "fontColor",
    "def",
    "file",
    "alignH",
    "right",
    "center",
    "alignV",
    "bottom",
    "top");
const KeyTableRegistration kTextTableKeysRegistered(kTextTableKeys);

}  // namespace

namespace {

// The difference of two values from 0 to 255 cannot overflow an int, and its sign gives the order
// by which defs is sorted and searched.
int CompareDefCode(const uint8_t& code, const std::unique_ptr<TextDef>& def) {
    return static_cast<int>(code) - static_cast<int>(def->code);
}

// A tab does not end a word, so a tab inside one is dropped along with it.
bool IsWordEnd(char c) { return c == ' ' || c == '#' || c == '\0' || c == '\n'; }

}  // namespace

// Works through the line once from left to right. For example "#A Cost ##5" sets the code to 'A',
// drops the space after it, keeps "Cost " and turns the double mark into one, which gives "Cost
// #5".
bool ConvertTextLine(const char* raw, std::string& out, uint8_t* code, bool* newCell, size_t maxChars) {
    out.clear();
    *code = 0;
    *newCell = false;
    bool cut = false;
    // The limit counts characters put out, so a tab can be kept in part. The scan goes on after a
    // cut, and a code or cell break further right still takes effect.
    auto put = [&](char c) {
        if (out.size() < maxChars) out += c;
        else cut = true;
    };
    const char* p = raw;
    while (*p != '\0' && *p != '\n') {
        if (*p == '\t') {
            for (int i = 0; i < 4; ++i) put(' ');
            ++p;
        } else if (*p != '#') {
            put(*p++);
        } else if (p[1] == '#') {
            // This case comes before the one-character code, because "## " would otherwise match
            // that one with '#' as the code.
            put('#');
            p += 2;
        } else if (p[1] == '\0' || p[1] == '\n') {
            ++p;  // a lone mark at the end of the line
        } else if (p[2] == ' ' || p[2] == '#') {
            *code = static_cast<uint8_t>(p[1]);
            // Mark, code and the closing space or mark are consumed together. A later code on the
            // same line replaces an earlier one. "#A" at the very end of a line does not get here:
            // it is dropped as a word and sets no code.
            p += 3;
        } else {
            // A word: up to the next space or mark (dropped with it) or the end of the line.
            const char* word = p + 1;
            const char* end = word;
            while (!IsWordEnd(*end)) ++end;
            // Only the first four characters are compared, so "#NEXTPAGE" starts a new cell as
            // well.
            if (end - word >= 4 && std::strncmp(word, "NEXT", 4) == 0) *newCell = true;
            p = end;
            // A mark that closes a word is used up and opens nothing: in "#NEXT#A x" the rest, "A
            // x", is plain text.
            if (*p == ' ' || *p == '#') ++p;
        }
    }
    return !cut;
}

TextTable::TextTable() = default;

TextTable::~TextTable() { Clear(); }

void TextTable::Read(ParconCursor& cursor) {
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        const char* key = list->Name();
        if (!key) continue;
        ParconCursor item(list);
        if (std::strcmp(key, kTextTableKeys("pos")) == 0) {
            x = item.NextFloat(true, 0.0f);
            y = item.NextFloat(true, 0.0f);
        } else if (std::strcmp(key, kTextTableKeys("size")) == 0) {
            width = item.NextFloat(true, 0.0f);
            height = item.NextFloat(true, 0.0f);
        } else if (std::strcmp(key, kTextTableKeys("cells")) == 0) {
            // Kept in a byte as given: a grid without a column or a row shows no cell.
            columns = static_cast<uint8_t>(item.NextInt(true, 1));
            rows = static_cast<uint8_t>(item.NextInt(true, 1));
            gap = item.NextFloat(false, 0.0f);
        } else if (std::strcmp(key, kTextTableKeys("fontSize")) == 0) {
            fontSize = item.NextFloat(true, 0.0f);
        } else if (std::strcmp(key, kTextTableKeys("fontColor")) == 0) {
            fontColor = item.NextColor(true, 0);
        } else if (std::strcmp(key, kTextTableKeys("def")) == 0) {
            TextDef def;
            // Only the first character of the text counts. An empty text gives 0, the value of a
            // line without a style, and is not added.
            def.code = static_cast<uint8_t>(item.NextString(true, "")[0]);
            def.fontSize = item.NextFloat(false, 0.0f);
            def.colour = item.NextColor(false, 0);
            if (def.code != 0) AddDef(def);
        } else if (std::strcmp(key, kTextTableKeys("file")) == 0) {
            std::string path;
            LoadText(item.NextPath(&path, true, ""));
        } else if (std::strcmp(key, kTextTableKeys("alignH")) == 0) {
            const char* value = item.NextString(false, "");
            // Words are compared without regard to case, and any word other than the two tested
            // means left.
            alignH = CompareNoCase(value, kTextTableKeys("right")) == 0
                         ? 4
                         : (CompareNoCase(value, kTextTableKeys("center")) == 0 ? 1 : 2);
        } else if (std::strcmp(key, kTextTableKeys("alignV")) == 0) {
            const char* value = item.NextString(false, "");
            if (CompareNoCase(value, kTextTableKeys("center")) == 0) alignV = 1;
            else if (CompareNoCase(value, kTextTableKeys("bottom")) == 0) alignV = 16;
            else if (CompareNoCase(value, kTextTableKeys("top")) == 0) alignV = 8;
            else alignV = 0;
        }
    }
}

// The cells are not emptied first: a second file goes on in the last cell of the one before.
void TextTable::LoadText(const char* path) {
    TextFileReader reader;
    reader.ReadInto(path, *this);
}

void TextTable::AddDef(const TextDef& def) {
    int32_t at;
    if (BinarySearch(defs.data(), static_cast<int32_t>(defs.size()), def.code, CompareDefCode, &at)) {
        // Changed in place, because lines added earlier hold the address of this definition; they
        // take on the new values too.
        defs[static_cast<size_t>(at)]->fontSize = def.fontSize;
        defs[static_cast<size_t>(at)]->colour = def.colour;
        return;
    }
    // After a miss, at is the place where the code belongs, so defs stays sorted. The insertion
    // moves only the owning pointers; the definitions keep their addresses and the lines' pointers
    // stay valid.
    defs.insert(defs.begin() + at, std::make_unique<TextDef>(def));
}

const TextDef* TextTable::FindDef(uint8_t code) const {
    int32_t at;
    if (!BinarySearch(defs.data(), static_cast<int32_t>(defs.size()), code, CompareDefCode, &at)) return nullptr;
    return defs[static_cast<size_t>(at)].get();
}

void TextTable::NewCell() { cells.emplace_back(); }

void TextTable::AddLine(const char* text, uint8_t code) {
    if (cells.empty()) NewCell();
    // A code that has no definition yet gives a line without a style, and defining it later does
    // not change that line.
    cells.back().push_back({code ? FindDef(code) : nullptr, text ? text : ""});
}

void TextTable::FillMemo(GUIMemo& memo, int cellIndex) const {
    if (!memo.EnsureFont()) return;
    // Clearing and settings come before the index check, so an index without a cell leaves an
    // empty memo in the table's style, not the previous text.
    memo.ClearText();
    memo.fontColor = fontColor;
    memo.fontSize = fontSize;
    memo.alignH = alignH;
    memo.alignV = alignV;
    if (cellIndex < 0 || cellIndex > kMaxCellIndex || static_cast<size_t>(cellIndex) >= cells.size()) return;
    for (const TextLine& line : cells[static_cast<size_t>(cellIndex)])
        memo.AddText(line.text.c_str(), line.def ? line.def->colour : 0, true, true, nullptr,
                     line.def ? line.def->fontSize : 0.0f);
}

void TextTable::ClearCells() { cells.clear(); }

void TextTable::Clear() {
    // The lines go first, since they point into the definitions freed next.
    ClearCells();
    defs.clear();
}

TextFileReader::TextFileReader() = default;

TextFileReader::~TextFileReader() { Close(); }

bool TextFileReader::Open(const char* path) {
    Close();
    auto stream = std::make_unique<PakStream>(&fileSystem);
    if (!path || stream->Open(path, 'r') != 0) return false;
    // The stream becomes a member only once it is open, so a set stream_ tells ReadLine that it
    // can read.
    stream_ = std::move(stream);
    path_ = path;
    lineNumber_ = 0;
    return true;
}

void TextFileReader::AllocBuffers() {
    // Allocated once and then reused for each line; the size leaves room beyond the kMaxRawLine +
    // 1 passed to the stream.
    if (raw_.empty()) raw_.assign(static_cast<size_t>(kMaxRawLine) + 4, '\0');
    converted_.reserve(kMaxConverted);
}

void TextFileReader::FreeBuffers() {
    raw_.clear();
    raw_.shrink_to_fit();
    converted_.clear();
    converted_.shrink_to_fit();
}

const char* TextFileReader::ReadLine(uint8_t* code, bool* newCell) {
    *code = 0;
    *newCell = false;
    if (!stream_) return nullptr;
    AllocBuffers();
    if (!stream_->ReadLine(raw_.data(), kMaxRawLine + 1)) return nullptr;
    ++lineNumber_;
    if (!ConvertTextLine(raw_.data(), converted_, code, newCell, kMaxConverted))
        debugLog->Printf("%s(%d): line longer than %zu characters after tab expansion; the rest is cut.\n",
                         path_.c_str(), lineNumber_, kMaxConverted);
    return converted_.c_str();
}

bool TextFileReader::ReadInto(const char* path, TextTable& table) {
    if (!Open(path)) return false;
    AllocBuffers();
    uint8_t code;
    bool newCell;
    while (const char* line = ReadLine(&code, &newCell)) {
        if (newCell) {
            // The break is made before the line is added, so text on either side of the mark goes
            // into the new cell: "Intro #NEXT" puts "Intro " there. A line with nothing but the
            // mark adds no blank line.
            table.NewCell();
            if (*line == '\0') continue;
        }
        table.AddLine(line, code);
    }
    FreeBuffers();
    Close();
    return true;
}

void TextFileReader::Close() {
    if (stream_) stream_->Close();
    stream_.reset();
}
