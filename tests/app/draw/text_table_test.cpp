// Text tables: the line markup, text files into cells, descriptions and filling memos.

#include "app/draw/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/draw/font.h"
#include "support/data_folder.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_memo.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace {

TEST(TextLineMarkupTest, ConvertsCodesCellBreaksMarksAndTabs) {
    // A code or word takes the blank after it along, so "#a x #b y" leaves "x " and "y", giving "x
    // y". A doubled mark stands for one literal mark. Only the upper-case NEXT breaks the cell;
    // "#NEX" and "#next" are dropped like other words.
    struct Case {
        const char* raw;
        const char* text;
        char code;
        bool newCell;
    } cases[] = {
        {"#NEXT", "", 0, true},
        {"#NEXT Hello\n", "Hello", 0, true},
        {"#NEXTPAGE rest", "rest", 0, true},  // only four characters count
        {"#NEX rest", "rest", 0, false},
        {"#next x", "x", 0, false},
        {"#a Intro", "Intro", 'a', false},
        {"Intro #a", "Intro ", 0, false},  // a code at the very end is dropped unselected
        {"#a x #b y", "x y", 'b', false},   // the last code wins
        {"#a#b", "b", 'a', false},          // the mark after the code is dropped
        {"5## each", "5# each", 0, false},
        {"end#", "end", 0, false},
        {"#hello world", "world", 0, false},  // other words are dropped
        {"#word#x", "x", 0, false},
        {"\tX\tY", "    X    Y", 0, false},
        {"", "", 0, false},
        {"plain text\n", "plain text", 0, false},
    };
    for (const Case& c : cases) {
        std::string out;
        // Both outputs start with values that most cases do not expect, so the conversion has to
        // write them even when the line holds no code and no break.
        uint8_t code = 99;
        bool newCell = true;
        EXPECT_TRUE(ConvertTextLine(c.raw, out, &code, &newCell, TextFileReader::kMaxConverted));
        EXPECT_EQ(out, c.text) << c.raw;
        EXPECT_EQ(code, static_cast<uint8_t>(c.code)) << c.raw;
        EXPECT_EQ(newCell, c.newCell) << c.raw;
    }
}

class TextTableTest : public ::testing::Test {
protected:
    // A test may point guiFont at a font on its own stack, so the pointer must not outlive that
    // test.
    void TearDown() override { guiFont = nullptr; }
    // Reads a description file through the parser and applies it.
    void ReadDescription(TextTable& table, const std::string& text) {
        data.Write("data/table.txt", text);
        Parcon parcon;
        // A failed ASSERT leaves only this helper; the calling test goes on with a table that was
        // not read.
        ASSERT_TRUE(parcon.Load("data\\table.txt", true));
        // The outer cursor walks the file's top level to its first list, and the inner one walks
        // the keys inside that list, which is what Read expects.
        ParconCursor top(parcon.root);
        ASSERT_TRUE(top.NextList());
        ParconCursor cursor(top.CurrentList());
        table.Read(cursor);
    }
    // Copies the texts of one cell so that a whole cell can be compared at once. The index is not
    // checked, so callers assert the number of cells first.
    static std::vector<std::string> Cell(const TextTable& table, size_t i) {
        std::vector<std::string> out;
        for (const TextLine& line : table.cells[i]) out.push_back(line.text);
        return out;
    }

    DataFolder data;
    CaptureLog log;
    // Declared after log and therefore destroyed before it, so the override never refers to a log
    // that is already gone.
    ScopedValue<Log*> logInUse{debugLog, &log};
};

TEST_F(TextTableTest, TextFilesFillCellsLineByLine) {
    // The lone "#NEXT" opens cell 1 and the following "#NEXT Hello" opens cell 2 at once, which is
    // why cell 1 stays empty. Both kinds of line ending are removed, and the blank line is kept as
    // an empty text.
    data.Write("data/t.txt",
               "Title\r\n"
               "\tindented\r\n"
               "\r\n"
               "after gap\n"
               "#NEXT\n"
               "#NEXT Hello\n"
               "second\n"
               "#NEXT\n"
               "last without line feed");
    TextTable table;
    table.LoadText("data\\t.txt");
    ASSERT_EQ(table.cells.size(), 4u);
    EXPECT_EQ(Cell(table, 0), (std::vector<std::string>{"Title", "    indented", "", "after gap"}));
    EXPECT_TRUE(table.cells[1].empty());  // "#NEXT" alone adds no line
    EXPECT_EQ(Cell(table, 2), (std::vector<std::string>{"Hello", "second"}));
    EXPECT_EQ(Cell(table, 3), (std::vector<std::string>{"last without line feed"}));

    // Without any break everything lands in cell 0; a missing file changes nothing.
    TextTable plain;
    data.Write("data/p.txt", "one\ntwo\n");
    plain.LoadText("data\\p.txt");
    plain.LoadText("data\\missing.txt");
    ASSERT_EQ(plain.cells.size(), 1u);
    EXPECT_EQ(Cell(plain, 0), (std::vector<std::string>{"one", "two"}));
    TextFileReader reader;
    EXPECT_FALSE(reader.ReadInto("data\\missing.txt", plain));
    // An absolute path gives false as well, whether or not the machine has such a file.
    EXPECT_FALSE(reader.ReadInto("/etc/hostname", plain));
}

TEST_F(TextTableTest, TabExpansionOfALongLineIsBounded) {
    // At four spaces a tab, 8192 tabs would grow to 32768 characters. The result stops at
    // kMaxConverted, and the rest of the line is dropped instead of running on into the next one.
    data.Write("data/tabs.txt", std::string(8192, '\t') + "\nnext\n");
    TextTable table;
    table.LoadText("data\\tabs.txt");
    ASSERT_EQ(table.cells.size(), 1u);
    ASSERT_EQ(table.cells[0].size(), 2u);
    EXPECT_EQ(table.cells[0][0].text, std::string(TextFileReader::kMaxConverted, ' '));
    EXPECT_EQ(table.cells[0][1].text, "next");
    // The cut is logged with the file name and the line number, counted from 1.
    EXPECT_NE(log.lines.find("tabs.txt(1)"), std::string::npos);
}

TEST_F(TextTableTest, DescriptionKeysApplyInOrder) {
    data.Write("data/body.txt", "#a Intro\nplain\n#b bold\n#NEXT\n#a again\n");
    TextTable table;
    // The order of the keys matters: a line gets its definition when the file is read, so only a
    // "def" standing before "file" reaches it. The unknown key, the bare word and the bracketed
    // list at the end are passed over.
    ReadDescription(table,
                    "(text\n"
                    "  (pos 10 20) (size 300 200)\n"
                    "  (fontSize 1.5) (fontColor FF102030)\n"
                    "  (def \"a\" 2 FFAA0000)\n"
                    "  (def \"a\" 3 FFBB0000)\n"
                    "  (alignH Right) (alignV BOTTOM)\n"
                    "  (file \"data\\body.txt\")\n"
                    "  (def \"b\" 4)\n"
                    "  (unknown 1) plain [list]\n"
                    ")\n");
    EXPECT_EQ(table.x, 10.0f);
    EXPECT_EQ(table.height, 200.0f);
    EXPECT_EQ(table.columns, 1);  // no "cells": a 1 x 1 grid without a gap
    EXPECT_EQ(table.rows, 1);
    EXPECT_EQ(table.gap, 0.0f);
    EXPECT_EQ(table.fontSize, 1.5f);
    EXPECT_EQ(table.fontColor, 0xFF102030u);
    // Alignment words match in any case, as "Right" and "BOTTOM" show here.
    EXPECT_EQ(table.alignH, 4);
    EXPECT_EQ(table.alignV, 16);
    ASSERT_EQ(table.cells.size(), 2u);
    const TextDef* a = table.cells[0][0].def;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->fontSize, 3.0f);  // the second "def" replaced the first
    EXPECT_EQ(a->colour, 0xFFBB0000u);
    EXPECT_EQ(table.cells[0][1].def, nullptr);
    EXPECT_EQ(table.cells[0][2].def, nullptr);  // "b" was defined after the file
    EXPECT_EQ(table.FindDef('b')->fontSize, 4.0f);
    // A "def" without a colour leaves it at 0.
    EXPECT_EQ(table.FindDef('b')->colour, 0u);
    // Lines with the same code point at one shared definition, across cells too, and the pointer
    // still holds after "b" was added.
    EXPECT_EQ(table.cells[1][0].def, a);
}

TEST_F(TextTableTest, CellsAndAlignmentValues) {
    // Columns and rows keep only their low byte: 300 - 256 = 44, and -1 becomes 255. A gap given
    // as a list counts as 0, and the unknown word "middle" leaves the default. The defaults are
    // alignH 2 and alignV 0.
    struct Case {
        const char* line;
        int columns, rows;
        float gap;
        int alignH, alignV;
    } cases[] = {
        {"(cells 3 2 5.5)", 3, 2, 5.5f, 2, 0},
        {"(cells 2 4 [1])", 2, 4, 0.0f, 2, 0},
        {"(cells 0 300)", 0, 44, 0.0f, 2, 0},  // bytes as given: 300 keeps its low byte
        {"(cells -1 2)", 255, 2, 0.0f, 2, 0},
        {"(alignH center) (alignV Center)", 1, 1, 0.0f, 1, 1},
        {"(alignH left) (alignV top)", 1, 1, 0.0f, 2, 8},
        {"(alignH RIGHT) (alignV middle)", 1, 1, 0.0f, 4, 0},
    };
    for (const Case& c : cases) {
        // A new table for each case, so that the fields a line does not set show their defaults.
        TextTable table;
        ReadDescription(table, std::string("(text ") + c.line + ")\n");
        EXPECT_EQ(table.columns, c.columns) << c.line;
        EXPECT_EQ(table.rows, c.rows) << c.line;
        EXPECT_EQ(table.gap, c.gap) << c.line;
        EXPECT_EQ(table.alignH, c.alignH) << c.line;
        EXPECT_EQ(table.alignV, c.alignV) << c.line;
    }
}

TEST_F(TextTableTest, FillMemoCopiesTheSettingsAndOneCell) {
    TextTable table;
    table.fontColor = 0xFF445566;
    table.fontSize = 2.0f;
    table.alignH = 1;
    table.alignV = 8;
    // Added before the lines, because AddLine looks the code up at once. The code 'z' below has no
    // definition and ends up like a line without a code.
    table.AddDef({'t', 1.5f, 0xFF00FF00});
    table.AddLine("title", 't');
    table.AddLine("body", 0);
    table.AddLine("unknown code", 'z');
    table.NewCell();
    table.AddLine("second cell", 0);

    GUIMemo memo;
    memo.screenWidth = 1000;  // room for every line unwrapped
    table.FillMemo(memo, 0);  // no memo font and no guiFont: nothing happens
    EXPECT_TRUE(memo.lines.empty());
    // Still the memo's own value; the table's 1 would show here if the settings were copied before
    // the font is checked.
    EXPECT_EQ(memo.alignH, 2);

    Font font;
    guiFont = &font;
    // This text must be gone after the fill: three kept texts are expected below, not four.
    memo.AddText("old", 0, false, true, nullptr, 0);
    table.FillMemo(memo, 0);
    // The memo had no font of its own, so it took guiFont.
    EXPECT_EQ(memo.font, &font);
    EXPECT_EQ(memo.fontColor, 0xFF445566u);
    EXPECT_EQ(memo.fontSize, 2.0f);
    EXPECT_EQ(memo.alignH, 1);
    EXPECT_EQ(memo.alignV, 8);
    ASSERT_EQ(memo.keptTexts.size(), 3u);
    EXPECT_EQ(memo.keptTexts[0].text, "title");
    EXPECT_EQ(memo.keptTexts[0].colour, 0xFF00FF00u);
    EXPECT_EQ(memo.keptTexts[0].size, 1.5f);
    // Without a definition, a line passes on 0 for both colour and size.
    EXPECT_EQ(memo.keptTexts[1].colour, 0u);
    EXPECT_EQ(memo.keptTexts[2].size, 0.0f);

    table.FillMemo(memo, 1);
    ASSERT_EQ(memo.lines.size(), 1u);
    EXPECT_EQ(memo.lines[0].text, "second cell");
    // The table has cells 0 and 1, so 2 is the first index past the end; 127 and 128 lie on either
    // side of the signed byte limit.
    for (int index : {2, 127, 128, -1}) {
        table.FillMemo(memo, index);  // beyond the cells: an emptied memo
        EXPECT_TRUE(memo.lines.empty()) << index;
    }
    // Clear drops the definitions together with the cells.
    table.Clear();
    EXPECT_TRUE(table.cells.empty());
    EXPECT_EQ(table.FindDef('t'), nullptr);
}

}  // namespace
