// Opens an archive built from the fuzz input as data.pak and reads every member through the virtual
// file system, line by line and whole.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/pak_file_system.h"
#include "foundation/files/pak_stream.h"
#include "platform/path_resolver.h"

namespace fuzz_pak_archive {

namespace {

const std::string& Root() {
    static const std::string root = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "veltor_fuzz_pak_XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return root;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    SetDataRoot(Root());
    {
        std::ofstream out(Root() + "/data.pak", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    PakFileSystem system;
    PakStream stream(&system);
    // The first open mounts the archive (or finds it unreadable).
    stream.Open("data\\probe", 'r');
    std::vector<std::string> names;
    for (const auto& archive : system.archives)
        for (const auto& entry : archive->entries)
            if (names.size() < 64) names.push_back(entry.name);
    for (const std::string& name : names) {
        std::string path = "data\\" + name;
        if (stream.Open(path.c_str(), 'r') != 0) continue;
        char line[128];
        while (stream.ReadLine(line, sizeof line)) {
        }
        stream.Seek(0);
        std::vector<char> all(static_cast<size_t>(stream.Size()));
        stream.Read(all.data(), stream.Size());
    }
    return 0;
}

}  // namespace fuzz_pak_archive
