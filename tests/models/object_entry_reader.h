#pragma once
// One object-list entry of a level file read from text as the list reader reads it.

#include <gtest/gtest.h>

#include <string>

#include "support/data_folder.h"
#include "foundation/formats/parcon.h"
#include "object_entry.h"

// Writes the text as data\level.txt, parses it and hands read the first entry's cursor on the item
// after the kind word.
template <class F>
void ReadFirstEntry(DataFolder& data, const std::string& text, F&& read) {
    data.Write("data\\level.txt", text);
    Parcon parcon;
    ASSERT_TRUE(parcon.Load("data\\level.txt", true));
    ParconCursor root(parcon.root);
    ASSERT_TRUE(root.NextList());
    ParconCursor entry(root.CurrentList());
    ASSERT_STREQ(entry.CurrentText(), "obj");
    entry.Next();  // the kind word
    read(entry);
}
