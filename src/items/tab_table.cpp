/*
 * Reads a tab-separated table line by line and cuts each line in place. The cells are pointers
 * into the one line buffer, so text from Cell holds only until the next NextRow or Open. Open
 * takes the first line as the header, after which NextRow and Cell walk the rows.
 */
#include "items/tab_table.h"

#include <cstring>

#include "foundation/files/pak_stream.h"

// One byte longer than the length given to ReadLine. The buffer is not resized later, which keeps
// the cell pointers steady within a row.
TabTable::TabTable() : buffer(kMaxLine + 1, '\0') {}

TabTable::~TabTable() { Close(); }

bool TabTable::Open(const char* path) {
    Close();
    auto* file = new PakStream();
    if (file->Open(path, 'r') != 0) {
        delete file;
        return false;
    }
    stream = file;
    name = path;
    if (!NextRow()) {
        Close();
        return false;
    }
    // The names are copied because the next row overwrites the buffer that cells point into.
    for (const char* cell : cells) header.emplace_back(cell);
    return true;
}

void TabTable::Close() {
    if (stream) {
        stream->Close();
        delete stream;
        stream = nullptr;
    }
    header.clear();
    cells.clear();
    line = 0;
}

int TabTable::Column(const char* columnName) const {
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == columnName) return static_cast<int>(i);
    return -1;
}

const char* TabTable::Cell(int column) const {
    // Column's -1 can be passed straight in, so a table without an optional column reads as empty
    // text.
    if (column < 0 || column >= static_cast<int>(cells.size())) return "";
    return cells[static_cast<size_t>(column)];
}

bool TabTable::NextRow() {
    // Cleared before reading, so after the last row CellCount is 0 and Cell gives "".
    cells.clear();
    if (!ReadLine()) return false;
    ++line;
    SplitCells();
    return true;
}

bool TabTable::ReadLine() { return stream && stream->ReadLine(buffer.data(), kMaxLine) != nullptr; }

void TabTable::SplitCells() {
    char* cursor = buffer.data();
    // A NUL inside the line ends it, as the C library's readers would see it.
    while (static_cast<int>(cells.size()) < kMaxCells) {
        // Neighbouring tabs make an empty cell: "a", tab, tab, "b" gives three cells. A blank line
        // gives one empty cell.
        cells.push_back(cursor);
        char* tab = std::strchr(cursor, '\t');
        if (!tab) break;
        *tab = '\0';
        cursor = tab + 1;
    }
    if (static_cast<int>(cells.size()) == kMaxCells) {
        // Text after the last cell kept is dropped.
        if (char* tab = std::strchr(cells.back(), '\t')) *tab = '\0';
    }
    char* last = cells.back();
    size_t length = std::strlen(last);
    while (length > 0 && (last[length - 1] == '\n' || last[length - 1] == '\r')) last[--length] = '\0';
}
