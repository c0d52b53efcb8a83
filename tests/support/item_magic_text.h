#pragma once
// Loads the item magic table from a text, through a table file read the way the game reads it: the
// file lies in a data folder of its own for the load, and the data root a test has set comes back.
//
//   ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tMANA\nfireball\tfb\t5\t1\n"));

#include <string>

#include "items/item_magic_table.h"
#include "platform/path_resolver.h"
#include "support/temp_folder.h"

inline bool LoadItemMagicText(const std::string& text) {
    const TempFolder folder{"veltor_magic"};
    folder.Write("data/m.txt", text);
    const std::string previous = DataRoot();
    SetDataRoot(folder.path.string());
    ClearPathCache();
    const bool loaded = ItemMagicTable::Load("data\\m.txt");
    SetDataRoot(previous);
    ClearPathCache();
    return loaded;
}
