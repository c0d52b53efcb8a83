// The TAB table reader: header columns, cells of a row and the limits of a line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/tab_table.h"
#include "support/data_folder.h"

namespace {
namespace tab_table_tests {

std::vector<std::string> Cells(const TabTable& table) {
    std::vector<std::string> cells;
    for (int i = 0; i < table.CellCount(); ++i) cells.emplace_back(table.Cell(i));
    return cells;
}

TEST(TabTable, HeaderAndRowsFromAFile) {
    DataFolder folder;
    folder.Write("data/t.txt", "name\tvalue\tNote\r\nsword\t12\r\n\t\t\tfourth\nlast");
    TabTable table;
    ASSERT_TRUE(table.Open("data\\t.txt"));
    EXPECT_EQ(table.Column("value"), 1);
    EXPECT_EQ(table.Column("Note"), 2);
    EXPECT_EQ(table.Column("note"), -1);  // exact names only
    ASSERT_TRUE(table.NextRow());
    EXPECT_EQ(Cells(table), (std::vector<std::string>{"sword", "12"}));
    EXPECT_EQ(table.Line(), 2);
    EXPECT_STREQ(table.Cell(2), "");   // a cell the row does not have
    EXPECT_STREQ(table.Cell(-1), "");  // an absent column
    ASSERT_TRUE(table.NextRow());
    EXPECT_EQ(Cells(table), (std::vector<std::string>{"", "", "", "fourth"}));
    ASSERT_TRUE(table.NextRow());
    EXPECT_EQ(Cells(table), (std::vector<std::string>{"last"}));
    EXPECT_FALSE(table.NextRow());
    folder.Write("data/empty.txt", "");
    TabTable missing;
    EXPECT_FALSE(missing.Open("data\\none.txt"));
    EXPECT_FALSE(missing.Open("data\\empty.txt"));
}

TEST(TabTable, LinesAndCellsAreCutAtTheirLimits) {
    std::string wide = "h\n";
    for (int i = 0; i < 32; ++i) wide += std::to_string(i) + "\t";
    wide += "\n" + std::string(3000, 'x') + "\nnext\n";
    DataFolder folder;
    folder.Write("data/wide.txt", wide);
    TabTable table;
    ASSERT_TRUE(table.Open("data\\wide.txt"));
    ASSERT_TRUE(table.NextRow());
    ASSERT_EQ(table.CellCount(), TabTable::kMaxCells);
    EXPECT_STREQ(table.Cell(29), "29");  // what follows the 30th cell is dropped
    ASSERT_TRUE(table.NextRow());
    EXPECT_EQ(std::string(table.Cell(0)).size(), static_cast<size_t>(TabTable::kMaxLine - 1));
    ASSERT_TRUE(table.NextRow());
    EXPECT_STREQ(table.Cell(0), "next");  // the rest of the long line was skipped
}

}  // namespace tab_table_tests
}  // namespace
