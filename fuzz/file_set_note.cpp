// The note of an interrupted file set: whatever it says, finishing it changes nothing outside its
// folder, renames only the program's temporary files onto files of its own set, removes only files
// of that set, and removes something only while a temporary file it renames is there; a note that is
// not carried through stays, or is set aside beside the files.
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
    fs::remove_all(outside, error);
    fs::create_directories(folder);
    fs::create_directories(outside);
    Put(folder / "a.trn", "old");
    Put(folder / "a.trn.veltor|AAAAAA", "new");
    Put(folder / "a.dyn", "old");
    Put(folder / "a.trn.veltor-backup", "a person's");
    Put(folder / "b.trn", "other");
    Put(folder / "b.trn.veltor|CCCCCC", "other new");
    Put(outside / "victim.txt", "victim");
    Put(outside / "victim.veltor|BBBBBB", "temporary");
    PutFuzzFile(folder / "a.trn.veltor-set", data, size);

    const bool whole = FinishFileSet((folder / "a.trn").string());
    const bool noted = fs::exists(folder / "a.trn.veltor-set") || fs::exists(folder / "a.trn.veltor-set.bad");
    if (whole == noted) std::abort();
    // Nothing outside the set's folder, of another set, or of a person's naming changed.
    if (Read(outside / "victim.txt") != "victim" || Read(outside / "victim.veltor|BBBBBB") != "temporary") std::abort();
    if (fs::exists(outside / "victim")) std::abort();
    if (Read(folder / "b.trn") != "other" || Read(folder / "b.trn.veltor|CCCCCC") != "other new") std::abort();
    if (Read(folder / "a.trn.veltor-backup") != "a person's") std::abort();
    // The list went only with the set's temporary file, and only when the set was finished.
    if (!fs::exists(folder / "a.dyn") && (!whole || Read(folder / "a.trn") != "new")) std::abort();
    if (Read(folder / "a.trn") != (fs::exists(folder / "a.trn.veltor|AAAAAA") ? "old" : "new")) std::abort();
    return 0;
}

}  // namespace fuzz_file_set_note
