#pragma once
// The item magic table: the magics an item can carry, one row each of a TAB-separated file (the
// config's "spells"). Spells link themselves to the row of their name and take its modifiers; base
// records and weapons refer to rows by their short code; item names and values use the row's
// "magicof" text and its price per bonus point.
//
// The header names the columns "name", "code" and "price"; every other non-empty header cell is a
// modifier column whose tag is its first four characters. A modifier cell is a level-scaled value
// written without its key, e.g. "5 2 (maxVal 40)".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "magic/spells/level_scaled_value.h"

class Spell;

struct ItemMagicModifier {
    uint32_t tag = 0;  // MakeTag4 of the column's header cell
    LevelScaledValue value;
};

struct ItemMagicEntry {
    std::string name;
    std::optional<std::string> magicOfText;     // "magicof.<name>"; none when the key is missing
    std::optional<std::string> magicBonusText;  // "magicbonus.<name>"
    uint32_t code = 0;                          // MakeTag4 of the "code" cell
    int32_t price = 0;
    std::vector<ItemMagicModifier> modifiers;   // in column order

    // Sets each modifier on the spell, the last column first, so the leftmost of two columns with the
    // same tag wins.
    void ApplyToSpell(Spell* spell) const;
};

class ItemMagicTable {
public:
    // Replaces the table by the file's rows. False (the table left empty) when the file cannot be
    // opened or its header lacks "name", "code", "price" or any modifier column.
    static bool Load(const char* path);
    // Frees every entry.
    static void Clear();

    // The entry of a name (byte-wise, case counts); one of them when names repeat; none.
    static ItemMagicEntry* Find(const char* name);
    // The entry of a code (MakeTag4); none.
    static const ItemMagicEntry* FindByCode(uint32_t code);
    // The "magicof" text of the first packed bonus entry (code in the low 24 bits); none when that
    // entry is 0, no row has its code, or the row has no such text.
    static const char* MagicOfText(const int32_t* bonuses);
    // What three packed bonus entries add to a price: per non-zero entry its high byte (unsigned)
    // times its row's price; 0 without entries.
    static int32_t BonusValue(const int32_t* bonuses);

    static const std::vector<ItemMagicEntry*>& Entries();
};
