// Item magic tables from arbitrary text, read from a table file as the game reads it: the entries stay
// sorted by name and found by name and by code, a bonus of every entry is priced and named without
// fault, and the modifiers apply to a spell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz_data_root.h"
#include "items/item_magic_table.h"
#include "magic/spells/spell.h"

namespace fuzz_item_magic_table {

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = MakeFuzzDataRoot("veltor_fuzz_magic");
    PutFuzzFile(root / "data" / "m.txt", data, size);
    ItemMagicTable::Load("data\\m.txt");
    const auto& entries = ItemMagicTable::Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const ItemMagicEntry* entry = entries[i];
        if (i > 0 && entries[i - 1]->name > entry->name) std::abort();
        const ItemMagicEntry* byName = ItemMagicTable::Find(entry->name.c_str());
        if (!byName || byName->name != entry->name) std::abort();
        const ItemMagicEntry* byCode = ItemMagicTable::FindByCode(entry->code);
        if (!byCode || byCode->code != entry->code) std::abort();
        const int32_t bonuses[3] = {static_cast<int32_t>((entry->code & 0xFFFFFFu) | 0xFF000000u), 0, 0};
        ItemMagicTable::BonusValue(bonuses);
        ItemMagicTable::MagicOfText(bonuses);
        Spell spell;
        entry->ApplyToSpell(&spell);
        for (int level : {-5, 0, 1, 50, 200}) spell.requireMana.ValueAt(level);
    }
    ItemMagicTable::Clear();
    return 0;
}

}  // namespace fuzz_item_magic_table
