#pragma once
// The item magic table: the spells and magic properties items can carry. Stand-in until it lands:
// the table file is not read.

#include <cstdint>

class Spell;

// An entry of the table. Stand-in until the table lands: the price spell bonuses are ranked by, and
// the modifiers a spell takes (it applies none).
struct ItemMagicEntry {
    int32_t price = 0;
    void ApplyToSpell(Spell* /*spell*/) const {}
};

class ItemMagicTable {
public:
    // The entry of a spell code (MakeTag4). Stand-in until the table lands: none.
    static const ItemMagicEntry* FindByCode(uint32_t /*code*/) { return nullptr; }
    static void Load(const char* path);
    // The value the packed bonus entries add to a price. Stand-in until the table lands: 0.
    static int32_t BonusValue(const int32_t* /*bonuses*/) { return 0; }
    // Stand-in until the table lands: the entry of that name (case counts); none.
    static ItemMagicEntry* Find(const char* /*name*/) { return nullptr; }
};
