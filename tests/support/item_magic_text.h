#pragma once
// Loads the item magic table from a text, through a table file read the way the game reads it. The
// file lies in a folder of its own, so the data root a test has set stays as it is.
//
//   ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tMANA\nfireball\tfb\t5\t1\n"));

#include <string>

#include "items/item_magic_table.h"
#include "support/temp_folder.h"

inline bool LoadItemMagicText(const std::string& text) {
    const TempFolder folder{"veltor_magic"};
    return ItemMagicTable::Load(folder.Write("m.txt", text).c_str());
}
