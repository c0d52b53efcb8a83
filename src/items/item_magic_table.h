#pragma once
// The item magic table: the spells and magic properties items can carry. Stand-in until it lands:
// the table file is not read.

#include <cstdint>

class Spell;

// Stand-in until the table lands: an item magic whose modifiers a spell takes; it applies none.
struct ItemMagicEntry {
    void ApplyToSpell(Spell* /*spell*/) const {}
};

class ItemMagicTable {
public:
    static void Load(const char* path);
    // The value the packed bonus entries add to a price. Stand-in until the table lands: 0.
    static int32_t BonusValue(const int32_t* /*bonuses*/) { return 0; }
    // Stand-in until the table lands: the entry of that name (case counts); none.
    static ItemMagicEntry* Find(const char* /*name*/) { return nullptr; }
};
