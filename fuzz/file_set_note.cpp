// The note of an interrupted file set: whatever it says, finishing it renames only the program's own
// temporary files onto their targets and removes only files beside it; nothing outside its folder
// changes, and a note that is not carried through stays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/files/file_set.h"
#include "fuzz_data_root.h"

namespace fuzz_file_set_note {

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = MakeFuzzDataRoot("veltor_fuzz_file_set");
    const fs::path folder = root / "set", outside = root / "out";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder);
    fs::create_directories(outside);
    Put(folder / "a.trn", "old");
    Put(folder / "a.trn.veltor-AAAAAA", "new");
    Put(folder / "a.dyn", "old");
    Put(outside / "victim.txt", "victim");
    Put(outside / "victim.veltor-BBBBBB", "temporary");
    PutFuzzFile(folder / "a.trn.veltor-set", data, size);

    const bool whole = FinishFileSet((folder / "a.trn").string());
    if (whole == fs::exists(folder / "a.trn.veltor-set")) std::abort();
    // Outside the set's folder only a temporary file of the program may have been renamed onto its target.
    const bool moved = !fs::exists(outside / "victim.veltor-BBBBBB");
    if (moved != (Read(outside / "victim") == "temporary")) std::abort();
    if (Read(outside / "victim.txt") != "victim") std::abort();
    fs::remove(outside / "victim", error);
    return 0;
}

}  // namespace fuzz_file_set_note
