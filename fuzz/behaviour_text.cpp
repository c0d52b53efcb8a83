// The text form of a behaviour list: whatever a file holds reads into commands whose text, written
// and read again, is written the same way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "characters/ai/behaviour_command.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "fuzz_data_root.h"
#include "platform/path_resolver.h"

namespace fuzz_behaviour_text {

namespace {

std::string Written(const BehaviourCommandList& list) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&bytes, &size);
    if (!file) std::abort();
    list.WriteText(file, 1);
    std::fclose(file);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
}

// False when the file does not parse.
bool ReadFile(const std::filesystem::path& folder, const uint8_t* data, size_t size, BehaviourCommandList& list) {
    PutFuzzFile(folder / "data" / "behaviour.txt", data, size);
    ClearPathCache();
    Parcon parcon;
    try {
        if (!parcon.Load("data\\behaviour.txt", false) || !parcon.root) return false;
    } catch (const Exception&) {
        return false;
    }
    ParconCursor root(parcon.root);
    list.ReadText(root);
    return true;
}

// The parser keeps only so much of a line; a longer command line cannot come back whole.
bool LinesFit(const std::string& text) {
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (end - start > Parcon::kMaxLine) return false;
    return true;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_behaviour_text");
    BehaviourCommandList list;
    if (!ReadFile(folder, data, size, list)) return 0;
    const std::string first = Written(list);

    if (!LinesFit(first)) return 0;
    BehaviourCommandList again;
    if (!ReadFile(folder, reinterpret_cast<const uint8_t*>(first.data()), first.size(), again)) std::abort();
    const std::string second = Written(again);
    if (second != first) {
        std::fprintf(stderr, "written first:\n%s\nwritten again:\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
    return 0;
}

}  // namespace fuzz_behaviour_text
