// Lists remember the file and line they open on, and values the line they are read on, through
// includes and past long lines, so that readers can point at an entry.

#include <gtest/gtest.h>

#include <string>

#include "support/data_folder.h"
#include "foundation/formats/parcon.h"

namespace {

TEST(ParconLine, ListsKnowTheFileAndLineTheyOpenOn) {
    DataFolder data;
    data.Write("data\\inc.txt", "\n(b 2)\n");
    // Line 3 is longer than a line the reader keeps; the part cut off still counts as that line.
    data.Write("data\\main.txt",
               "# comment\n(a 1)\r\n" + std::string(1500, 'x') + "\n(c [3\n4]) <.\\inc.txt>\n(d)");
    Parcon parcon;
    ASSERT_TRUE(parcon.Load("data\\main.txt", true));

    std::string seen;
    ParconCursor top(parcon.root);
    while (top.Next()) {
        ParconList* list = top.CurrentList();
        if (!list) continue;
        seen += std::string(list->Name()) + ":" + std::to_string(list->line) + ":" + list->sourceFile + " ";
        if (std::string(list->Name()) == "c") {
            ParconCursor c(list);
            ASSERT_TRUE(c.NextList());
            EXPECT_EQ(c.CurrentList()->line, 4);  // the bracketed list opens on the line of "[3"
            EXPECT_EQ(c.Current()->line, 4);      // and so does its item in the outer list
            // Each value carries the line it was read on.
            ParconCursor values(c.CurrentList());
            ASSERT_TRUE(values.Next());
            EXPECT_EQ(values.Current()->line, 4);
            ASSERT_TRUE(values.Next());
            EXPECT_EQ(values.Current()->line, 5);
        }
    }
    EXPECT_EQ(seen, "a:2:data\\main.txt c:4:data\\main.txt b:2:data\\inc.txt d:6:data\\main.txt ");

    size_t position = 0;
    std::string token;
    ParconList* memory = ParconParseString(true, "(x 1)", &position, token);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->line, 0);
    ASSERT_GT(memory->count, 0);
    EXPECT_EQ(memory->items[0].line, 0);
    ParconFreeNodeList(memory);
}

}  // namespace
