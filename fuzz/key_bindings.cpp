// A shortcut key file is data: any content must load or fail with the parser's error, and the keys
// read must stay within their four slots.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/key_bindings.h"
#include "foundation/logging/exception.h"

namespace fuzz_key_bindings {

int TestOneInput(const uint8_t* data, size_t size) {
    static std::string path = [] {
        char pattern[] = "/tmp/veltor_fuzz_keys_XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        return std::string(pattern) + "/keys.txt";
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    KeyBindingTable table;
    try {
        table.LoadFile(path.c_str());
        table.LoadDefaults();
    } catch (const Exception&) {
        // An entry without an action name is the parser's missing-data error.
    }
    std::string caption;
    for (KeyBinding* binding : table.bindings) {
        if (binding->keyCount < 0 || binding->keyCount > KeyBinding::kMaxKeys) std::abort();
        binding->GetCaption(caption, 0);
        GetShortcutCaption(binding);
        if (table.Find(binding->name) != binding) std::abort();
    }
    for (int32_t i = 1; i < table.excluded.count; ++i)
        if (table.excluded[i - 1] >= table.excluded[i]) std::abort();
    return 0;
}

}  // namespace fuzz_key_bindings
