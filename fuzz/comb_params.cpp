// The combining parameters file: the input (written as data\config\combparams.txt) is read into the
// price rules, the type rules found for every single bit lie inside it, then the rules are freed. A
// missing required value is the reader's expected error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "foundation/logging/exception.h"
#include "fuzz_data_root.h"
#include "items/item_prices.h"
#include "items/item_types.h"

namespace fuzz_comb_params {

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_comb");
        std::filesystem::create_directories(folder / "data" / "config");
        return folder;
    }();
    PutFuzzFile(root / "data" / "config" / "combparams.txt", data, size);
    try {
        LoadItemPriceRules("data\\config\\combparams.txt");
    } catch (const Exception&) {
    }
    // No rule of mask 0 was made (it would fit every item), and a rule found for a mask lies inside it.
    if (FindItemTypeMod(0)) std::abort();
    for (int bit = -1; bit < 32; ++bit) {
        const uint32_t mask = bit < 0 ? ~0u : 1u << bit;
        const ItemTypeMod* found = FindItemTypeMod(mask);
        if (found && (found->typeMask == 0 || (found->typeMask & mask) != found->typeMask)) std::abort();
    }
    FreeItemPriceRules();
    if (FindItemTypeMod(~0u)) std::abort();
    return 0;
}

}  // namespace fuzz_comb_params
