// The flag file: every top-level word switches its flag on; the set stays sorted and free of
// doubles whatever the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "events/dialogue/flag_set.h"
#include "foundation/logging/exception.h"
#include "fuzz_data_root.h"
#include "platform/path_resolver.h"

namespace fuzz_flag_file {

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_flags");
    PutFuzzFile(folder / "data" / "flags.txt", data, size);
    ClearPathCache();
    FlagSet flags;
    try {
        if (!flags.LoadFile("data\\flags.txt")) return 0;
    } catch (const Exception&) {
        return 0;
    }
    for (int32_t i = 0; i < flags.count; ++i) {
        if (flags[i]->value != 1) std::abort();
        if (i > 0 && std::strcmp(flags[i - 1]->name, flags[i]->name) >= 0) std::abort();
    }
    return 0;
}

}  // namespace fuzz_flag_file
