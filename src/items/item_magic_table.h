#pragma once
// The item magic table: the spells and magic properties items can carry. Stand-in until it lands:
// the table file is not read.

class ItemMagicTable {
public:
    static void Load(const char* path);
};
