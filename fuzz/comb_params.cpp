// The combining parameters file: the input (written as data\config\combparams.txt) is read into the
// price rules, every type rule found is one of the list, then the rules are freed. A missing required
// value is the reader's expected error.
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
    for (const ItemTypeMod* mod : ItemTypeMods()) {
        if (mod->typeMask == 0) std::abort();
        const ItemTypeMod* found = FindItemTypeMod(mod->typeMask);
        if (!found || (found->typeMask & mod->typeMask) != found->typeMask) std::abort();
    }
    FreeItemPriceRules();
    return 0;
}

}  // namespace fuzz_comb_params
