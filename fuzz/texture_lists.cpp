// The texture manager's path-alias lists and the named texture library files, read from the same
// input written as data\list.txt in a temporary folder; then lookups through what was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/textures/texture_library.h"
#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "platform/path_resolver.h"

namespace fuzz_texture_lists {

namespace {
const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_txrlist_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
        SetDataRoot(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    std::ofstream(folder / "data" / "list.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ClearPathCache();

    textureManager.LoadPathList("data\\list.txt");
    TextureLibrary library;
    try {
        library.Load("data\\list.txt");
    } catch (const Exception&) {
        // A malformed include in the library file is the parser's fatal error.
    }
    for (const PathAlias* alias : textureManager.aliases) {
        Texture* t = textureManager.GetTexture(0, alias->key.c_str());
        textureManager.ReleaseTexture(t);
    }
    for (const TextureLibraryEntry* entry : library.entries) {
        Texture* t = library.Acquire(entry->name);
        textureManager.ReleaseTexture(t);
    }
    library.Clear();
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_texture_lists
