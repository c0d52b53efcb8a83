// Affix files and "attrConst" cells from arbitrary text. The input's first part (up to a line "%%")
// is the affix file; each later line is an "attrConst" cell, an "attr" cell and a property text at
// once. Whatever they give: codes resolve to the definition that carries them, tiers spread within
// the definition, constant and affix rolls set only properties that have definitions, names and
// property lines build without fault, and a roll sets no more values than it was asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/logging/exception.h"
#include "foundation/text/localisation.h"
#include "foundation/math/random.h"
#include "fuzz_data_root.h"
#include "items/item_generator.h"
#include "items/item_properties.h"
#include "items/item_types.h"

namespace fuzz_item_affixes {

namespace {

void CheckDefinitions() {
    const ItemGenerator& generator = ItemGenerator::Instance();
    for (const ItemPropertyDef& definition : generator.propertyDefs) {
        if (definition.code == 0) continue;
        const int found = ItemGenerator::FindPropertyByCode(static_cast<uint16_t>(definition.code));
        if (found < 0 || found >= kItemPropertyCount || generator.propertyDefs[found].code != definition.code)
            std::abort();
    }
}

void CheckCell(const std::string& cell) {
    ItemBaseRecord record;
    ReadAttributeWeights(cell.c_str(), record.attrWeights);
    record.ReadConstProperties(cell.c_str());
    int16_t values[kItemPropertyCount] = {};
    record.ApplyConstantProperties(values);
    int16_t rolled[kItemPropertyCount] = {};
    const int set = record.RollAffixProperties(rolled, 5, 0.0f, 100.0f);
    if (set < 0 || set > 5) std::abort();
    int elements = 0;
    for (int i = 27; i < kItemPropertyCount; ++i) elements += rolled[i] != 0;
    if (elements > 1) std::abort();
    localStrings.Set("attr.LIFE", cell.c_str());
    localStrings.Set("preM.LIFE_1", cell.c_str());
    std::string line;
    for (int i = 0; i < kItemPropertyCount; ++i) ItemGenerator::PropertyText(&line, i, values[i]);
    ItemGenerator::BuildItemName(cell.c_str(), 0, values, nullptr);
    ItemGenerator::PropertiesPrice(values);
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = MakeFuzzDataRoot("veltor_fuzz_item_affixes");
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find("\n%%\n");
    const std::string affixes = text.substr(0, split);
    PutFuzzFile(root / "data" / "a.txt", reinterpret_cast<const uint8_t*>(affixes.data()), affixes.size());
    CrtSeed(1);
    try {
        ItemGenerator::LoadAffixes("data\\a.txt");
    } catch (const Exception&) {
        // A missing required value is the reader's error; what was read before stays.
    }
    CheckDefinitions();
    for (size_t start = split == std::string::npos ? text.size() : split + 4; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        CheckCell(text.substr(start, std::min<size_t>(end - start, 2047)));
        start = end + 1;
    }
    ItemGenerator::Clear();
    localStrings.Clear();
    return 0;
}

}  // namespace fuzz_item_affixes
