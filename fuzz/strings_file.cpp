// Strings files through the localisation table's reader, then lookups of what it stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/text/localisation.h"
#include "platform/path_resolver.h"

namespace fuzz_strings_file {

namespace {
// Set up once, on the first call, and shared by later inputs. The log is static because debugLog
// still points at it after the lambda has returned.
const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_strings_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        SetDataRoot(pattern);
        static Log quiet;  // no log lines for every signed input
        debugLog = &quiet;
        return std::filesystem::path(pattern);
    }();
    return folder;
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    std::ofstream(folder / "strings.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ClearPathCache();
    Local table;
    // An error partway does not end the run: the lookups below still go through whatever the table
    // holds by then.
    try {
        table.Add("strings.txt");
    } catch (const Exception&) {
    }
    std::string key(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
    // The low bit of the first byte picks the value, so '1' (49) gives "x". localIdent outlives
    // this call and is cleared below, so one input cannot affect the next.
    localIdent = size > 0 && (data[0] & 1) ? "x" : "";
    table.Get(key.c_str(), false);
    table.Get("a", true);
    localIdent.clear();
    return 0;
}

}  // namespace fuzz_strings_file
