/*
 * Loads a TAB-separated table of item magics into one process-wide store and answers lookups by
 * name and by code. Load empties the store, then ReadTable maps the header to columns, turns
 * modifier cells into level-scaled values and builds two sorted indexes over the entries. Find and
 * FindByCode are binary searches in those indexes, so they rely on the sort orders made there.
 * MagicOfText and BonusValue unpack a bonus number, code in the low 24 bits and amount in the high
 * byte, and go through FindByCode. Entry pointers handed out are good only until the next Load or
 * Clear.
 */
#include "items/item_magic_table.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/logging/debug_log.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "items/tab_table.h"
#include "magic/spells/item_magic_columns.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/spells/spell.h"

namespace {

// Owns the entries; byName and byCode are plain pointers into owned. Each entry has its own
// allocation, so these pointers stay good while the vectors grow.
struct MagicTableStore {
    std::vector<std::unique_ptr<ItemMagicEntry>> owned;
    std::vector<ItemMagicEntry*> byName;
    std::vector<ItemMagicEntry*> byCode;
};

MagicTableStore& Store() {
    static MagicTableStore store;
    return store;
}

// Codes are compared as signed numbers.
bool CodeBefore(const ItemMagicEntry* a, const ItemMagicEntry* b) {
    // The sort of byCode and the search in FindByCode must share this order. A code with its top
    // bit set counts as negative and sorts before the others.
    return static_cast<int32_t>(a->code) < static_cast<int32_t>(b->code);
}

// Keeps a missing key (no value) apart from a text that is present but empty, and holds its own
// copy of the text.
std::optional<std::string> LocalText(const char* prefix, const std::string& name) {
    const std::string key = std::string(prefix) + name;
    const char* text = localStrings.Get(key.c_str(), true);
    if (!text) return std::nullopt;
    return std::string(text);
}

// A level-scaled value needs its base, and each bound list its numbers: a cell that lacks one would
// stop the program with the reader's error, so it is refused here instead.
bool HoldsScaledValue(const ParconList* list) {
    // The base is expected at index 1, so a list needs at least two items. Only nested lists are
    // checked after it; plain items such as the step are passed over.
    if (list->count < 2 || !list->items[1].Text()) return false;
    for (int32_t i = 2; i < list->count; ++i) {
        const ParconList* bound = list->items[i].AsList();
        if (!bound) continue;
        const char* name = bound->Name();
        const bool atLevel = IsKey(name, kScaledValueKeys("min")) || IsKey(name, kScaledValueKeys("max"));
        const bool clamp = IsKey(name, kScaledValueKeys("minVal")) || IsKey(name, kScaledValueKeys("maxVal"));
        // The counts include the bound's name: "(maxVal 40)" has two items and passes, "(maxVal)"
        // has one and is refused. "min" and "max" need two numbers after the name. Bounds with
        // other names need nothing and pass.
        const int32_t needed = atLevel ? 3 : clamp ? 2 : 0;
        if (bound->count < needed) return false;
    }
    return true;
}

const KeyTableRegistration kItemMagicColumnsRegistered(kItemMagicColumns);

bool ReadTable(TabTable& table) {
    const int nameColumn = table.Column(kItemMagicColumns("name"));
    const int codeColumn = table.Column(kItemMagicColumns("code"));
    const int priceColumn = table.Column(kItemMagicColumns("price"));
    const std::vector<std::string>& header = table.HeaderCells();
    // Runs parallel to the header. A tag of 0 marks a column that is no modifier, so the row loop
    // can run from the first to the last modifier column and step over fixed or empty columns
    // lying between them.
    std::vector<uint32_t> tags(header.size(), 0);
    int firstModifier = -1, lastModifier = -1;
    for (size_t i = 0; i < header.size(); ++i) {
        const int column = static_cast<int>(i);
        if (column == nameColumn || column == codeColumn || column == priceColumn || header[i].empty()) continue;
        tags[i] = MakeTag4(header[i].c_str());
        if (firstModifier < 0) firstModifier = column;
        lastModifier = column;
    }
    // Checked before a row is read, so a refused header leaves the store as empty as Load made it.
    if (nameColumn < 0 || codeColumn < 0 || priceColumn < 0 || firstModifier < 0) {
        debugLog->Printf("%s(1): the magic table needs the columns \"name\", \"code\" and \"price\" and at least one "
                         "modifier column; nothing is loaded\n",
                         table.Name().c_str());
        return false;
    }
    MagicTableStore& store = Store();
    std::string tokens;
    while (table.NextRow()) {
        const char* name = table.Cell(nameColumn);
        const char* code = table.Cell(codeColumn);
        // A row needs both a name and a code; blank or partly filled rows are passed over without
        // a message.
        if (!*name || !*code) continue;
        auto entry = std::make_unique<ItemMagicEntry>();
        entry->name = name;
        entry->magicOfText = LocalText("magicof.", entry->name);
        entry->magicBonusText = LocalText("magicbonus.", entry->name);
        entry->code = MakeTag4(code);
        entry->price = ParconAtoi(table.Cell(priceColumn));
        for (int column = firstModifier; column <= lastModifier; ++column) {
            if (tags[static_cast<size_t>(column)] == 0) continue;
            const char* cell = table.Cell(column);
            if (!*cell) continue;
            size_t position = 0;
            ParconList* list = ParconParseString(false, cell, &position, tokens);
            if (!list) continue;
            if (HoldsScaledValue(list)) {
                ItemMagicModifier modifier;
                modifier.tag = tags[static_cast<size_t>(column)];
                ParconCursor cursor(list);
                modifier.value.Load(cursor);
                entry->modifiers.push_back(modifier);
            } else {
                debugLog->Printf("%s(%d): \"%s\" in column \"%s\" is no value (a number, then its step and bounds); "
                                 "the modifier is left out\n",
                                 table.Name().c_str(), table.Line(), cell, header[static_cast<size_t>(column)].c_str());
            }
            // Reached by good and refused cells alike, so each parsed list is freed once.
            ParconFreeNodeList(list);
        }
        // The raw pointer has to be taken before the move, which leaves entry null.
        store.byName.push_back(entry.get());
        store.owned.push_back(std::move(entry));
    }
    // The stable sort keeps file order among equal names, so Find returns the first such row of
    // the file.
    std::stable_sort(store.byName.begin(), store.byName.end(),
                     [](const ItemMagicEntry* a, const ItemMagicEntry* b) { return a->name < b->name; });
    // Starts from the name order, so rows that share a code stay sorted by name and FindByCode
    // returns the one whose name comes first.
    store.byCode = store.byName;
    std::stable_sort(store.byCode.begin(), store.byCode.end(), CodeBefore);
    return true;
}

}  // namespace

void ItemMagicEntry::ApplyToSpell(Spell* spell) const {
    if (!spell) return;
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        spell->SetParameter(modifier->tag, &modifier->value);
}

void ItemMagicTable::Clear() {
    MagicTableStore& store = Store();
    // The indexes go before the owners, so they never point at freed entries.
    store.byName.clear();
    store.byCode.clear();
    store.owned.clear();
}

bool ItemMagicTable::Load(const char* path) {
    // Done before the path is looked at: a failed load leaves no rows of the earlier table behind.
    Clear();
    TabTable table;
    if (!path || !table.Open(path)) return false;
    return ReadTable(table);
}

ItemMagicEntry* ItemMagicTable::Find(const char* name) {
    if (!name) return nullptr;
    const std::vector<ItemMagicEntry*>& entries = Store().byName;
    const std::string_view key(name);
    auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                  [](const ItemMagicEntry* entry, std::string_view k) { return entry->name < k; });
    // lower_bound gives the first entry not less than the key, which may be a different name or
    // the end, so both are tested.
    return found != entries.end() && (*found)->name == key ? *found : nullptr;
}

const ItemMagicEntry* ItemMagicTable::FindByCode(uint32_t code) {
    const std::vector<ItemMagicEntry*>& entries = Store().byCode;
    // The comparison takes two entries, so the code is wrapped in a temporary one with nothing
    // else set.
    ItemMagicEntry probe;
    probe.code = code;
    auto found = std::lower_bound(entries.begin(), entries.end(), &probe, CodeBefore);
    return found != entries.end() && (*found)->code == code ? *found : nullptr;
}

const char* ItemMagicTable::MagicOfText(const int32_t* bonuses) {
    if (!bonuses || bonuses[0] == 0) return nullptr;
    // Masking removes the amount. The code is compared in full, so a row whose code uses its
    // fourth byte is not reachable from a packed bonus.
    const ItemMagicEntry* entry = FindByCode(static_cast<uint32_t>(bonuses[0]) & 0xFFFFFFu);
    return entry && entry->magicOfText ? entry->magicOfText->c_str() : nullptr;
}

int32_t ItemMagicTable::BonusValue(const int32_t* bonuses) {
    if (!bonuses) return 0;
    int64_t value = 0;
    for (int i = 0; i < 3; ++i) {
        if (bonuses[i] == 0) continue;
        const ItemMagicEntry* entry = FindByCode(static_cast<uint32_t>(bonuses[i]) & 0xFFFFFFu);
        // The shift is made unsigned, so amounts run from 0 to 255 and are not negative. A high
        // byte of 5 on a row priced 200 adds 1000. Codes without a row add nothing.
        if (entry) value += static_cast<int64_t>(static_cast<uint32_t>(bonuses[i]) >> 24) * entry->price;
    }
    // Three entries can pass the int range: 3 x 255 points at a price of 3000000 make 2295000000,
    // which is held to 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The live index in name order, not a copy; Load and Clear change it under the caller.
const std::vector<ItemMagicEntry*>& ItemMagicTable::Entries() { return Store().byName; }
