#pragma once
// A TAB-separated text table read through the virtual file system: a header line naming the columns,
// then one row per line. Lines are read up to 2048 bytes and cut into at most 30 cells; text after the
// 30th cell is dropped and the line end is removed from the last cell.
//
//   TabTable table;
//   if (table.Open("data\\items\\items.txt")) {
//       const int type = table.Column("type");
//       while (table.NextRow()) use(table.Cell(type));
//   }

#include <cstdint>
#include <string>
#include <vector>

class Stream;

class TabTable {
public:
    static constexpr int32_t kMaxLine = 2048;
    static constexpr int kMaxCells = 30;

    TabTable();
    ~TabTable();
    TabTable(const TabTable&) = delete;
    TabTable& operator=(const TabTable&) = delete;

    // Opens the file (mode 'r') and reads its header; false when it cannot be opened or is empty.
    bool Open(const char* path);
    void Close();

    // The index of the column whose header cell is exactly name; -1 when there is none.
    int Column(const char* name) const;
    // The next row's cells; false at the end of the file.
    bool NextRow();
    // The cell of the current row in a column; "" for a column of -1 or a cell the row does not have.
    const char* Cell(int column) const;
    int CellCount() const { return static_cast<int>(cells.size()); }
    // The header's cells in column order.
    const std::vector<std::string>& HeaderCells() const { return header; }

    // The table's name as it was opened and the line (from 1) of the current row.
    const std::string& Name() const { return name; }
    int32_t Line() const { return line; }

private:
    bool ReadLine();
    void SplitCells();

    Stream* stream = nullptr;
    std::string name;
    std::vector<char> buffer;
    std::vector<char*> cells;
    std::vector<std::string> header;
    int32_t line = 0;
};
