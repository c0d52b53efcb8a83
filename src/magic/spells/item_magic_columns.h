#pragma once
// The columns of the item magic table: an entry's name, code and price, then the parameters a spell
// and its kind of effect take from it, each by its four-letter tag.

#include "foundation/formats/key_table.h"

inline constexpr auto kItemMagicColumns = MakeKeyTable("item magic table", "items/magic.txt", "name", "code", "price",
    "MANA", "FXSC", "BOOK", "SCRO", "MAX_", "HP", "DAMA", "LIFE", "TIME", "RANG", "SIZE", "CONS", "BELI", "ATIM",
    "ARAN", "ADIS");
