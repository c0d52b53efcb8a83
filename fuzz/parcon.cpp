// Definition files through the parser and every cursor getter. The input is split at "\n--\n"
// into data\a.txt, data\b.txt and data\c.txt in a temporary folder, so includes between them
// (and of missing or absurd paths) are resolved for real.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "characters/companions/hero_tag.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "platform/path_resolver.h"

namespace fuzz_parcon {

namespace {
// The static initialiser runs once per process, so every input reuses one temporary folder, and
// the data root is set before the first Load. mkdtemp writes the final name into pattern itself.
const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_parcon_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
        SetDataRoot(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Visits the tree with an explicit stack instead of recursion, so deeply nested lists cannot
// exhaust the call stack.
void Walk(ParconList* root) {
    std::vector<ParconList*> pending{root};
    std::string buffer;
    while (!pending.empty()) {
        ParconCursor c(pending.back());
        pending.pop_back();
        // The name checks run on a copy, which leaves c at the start for the loop below.
        ParconCursor probe = c;
        probe.IsNextListNamed(nullptr);
        probe.IsNextListNamed("a");
        while (c.Next()) {
            if (ParconList* list = c.CurrentList()) pending.push_back(list);
            c.IsInteger();
            c.IsNumber();
            c.AsInt(0);
            c.AsIntBase(16, 0);
            c.AsPath(&buffer, "");
            c.AsPath(nullptr, "");
            try {
                c.AsColor(0);
            } catch (const Exception&) {
            }
            // A second cursor placed one before c's index lets NextFloat step without moving c.
            ParconCursor g(c.list, c.index - 1);
            g.NextFloat(false, 0);
        }
        // c has run out of items here, so this asks for an integer where none is left; an
        // Exception is accepted and the remaining lists are still walked.
        try {
            c.NextInt(true, 0);
        } catch (const Exception&) {
        }
    }
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    std::string input(reinterpret_cast<const char*>(data), size);
    const char* names[] = {"a.txt", "b.txt", "c.txt"};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t end = i < 2 ? input.find("\n--\n", start) : std::string::npos;
        // A start of size + 1 means no text is left, and the check keeps substr from throwing. For
        // "x\n--\ny" (size 6) the parts are "x", then "y" from 5, then start is 7 and c.txt is
        // empty.
        std::string part = start <= input.size() ? input.substr(start, end == std::string::npos ? std::string::npos : end - start) : "";
        // All three files are rewritten each run, even when empty, so no text survives from an
        // earlier input. The temporary stream closes at the end of the statement, before Load.
        std::ofstream(folder / "data" / names[i], std::ios::binary | std::ios::trunc) << part;
        start = end == std::string::npos ? input.size() + 1 : end + 4;
    }
    ClearPathCache();
    SetHeroTag(size > 0 && (data[0] & 1) ? 0x544C4556u : 0);  // "VELT" on odd first bytes
    try {
        Parcon parcon;
        if (parcon.Load("data\\a.txt", true)) Walk(parcon.root);
    } catch (const Exception&) {
    }
    // The same text as one line in memory.
    std::string token;
    size_t position = 0;
    ParconFreeNodeList(ParconParseString(size > 0 && (data[0] & 2), input.c_str(), &position, token));
    // Stopping exactly at the end of the text is allowed; only a position beyond it aborts.
    if (position > input.size()) std::abort();
    return 0;
}

}  // namespace fuzz_parcon
