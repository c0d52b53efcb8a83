// Base item tables from arbitrary text: the tree holds together (every node linked to its parent, no
// children under a record, the records sorted and found by name), and every line read as a "spellBonus"
// cell gives entries whose heads carry their codes' weights and rolls of at most three bonuses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/math/random.h"
#include "fuzz_data_root.h"
#include "items/item_generator.h"

namespace fuzz_item_table {

namespace {

void CheckNode(const ItemTableNode& node) {
    for (const auto& child : node.children) {
        if (child->parent != &node || node.AsBaseRecord()) std::abort();
        CheckNode(*child);
    }
}

void CheckBonuses(const std::string& cell) {
    ItemBaseRecord record;
    record.ReadSpellBonuses(cell.c_str());
    int64_t total = 0;
    for (const auto& entry : record.spellBonuses) {
        if (entry->head->code != entry->code) std::abort();
        total = std::clamp<int64_t>(total + entry->weight, INT32_MIN, INT32_MAX);
    }
    if (total != record.spellBonusWeight) std::abort();
    if (record.spellBonuses.empty() && (record.bonusCountMin != 0 || record.bonusCountMax != 0)) std::abort();
    int32_t out[3];
    if (record.RollSpellBonuses(out) > 3) std::abort();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = MakeFuzzDataRoot("veltor_fuzz_item_table");
    PutFuzzFile(root / "data" / "t.txt", data, size);
    CrtSeed(1);
    ItemGenerator::LoadTable("data\\t.txt");
    ItemGenerator& generator = ItemGenerator::Instance();
    CheckNode(generator);
    for (size_t i = 0; i < generator.baseRecords.size(); ++i) {
        const ItemBaseRecord* record = generator.baseRecords[i];
        if (i > 0 && generator.baseRecords[i - 1]->name > record->name) std::abort();
        const ItemBaseRecord* found = ItemGenerator::FindBaseRecord(record->name.c_str());
        if (!found || found->name != record->name) std::abort();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        CheckBonuses(text.substr(start, std::min<size_t>(end - start, 2047)));
        start = end + 1;
    }
    ItemGenerator::Clear();
    return 0;
}

}  // namespace fuzz_item_table
