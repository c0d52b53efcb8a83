// The location file set: the input is a .trn text, then (after the first NUL byte, when there is one)
// its .col companion. The location is read as the game reads it and, when that succeeds, written
// back. Any input must load or fail with a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/textures/texture_manager.h"
#include "events/event_object_kinds.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "fuzz_data_root.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace fuzz_location_file {

namespace {
const std::filesystem::path& Folder() {
    RegisterEventObjectKinds();
    static const std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_trn");
    return folder;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textSize = nul ? static_cast<size_t>(nul - data) : size;
    PutFuzzFile(folder / "data" / "loc.trn", data, textSize);
    std::error_code ignored;
    std::filesystem::remove(folder / "data" / "loc.col", ignored);
    if (nul) PutFuzzFile(folder / "data" / "loc.col", nul + 1, size - textSize - 1);
    ClearPathCache();

    try {
        // The grid is held at 8 x 8 whatever "size" says: the reading is the same, and a grid of the
        // largest size would spend the run allocating.
        Location location;
        if (location.Load("data\\loc.trn", nullptr, 8, 8)) location.Write("data\\out\\loc.trn", false);
    } catch (const Exception&) {
    }
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_location_file
