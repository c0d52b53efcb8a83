// The settings file is user-editable: any content must load (or be ignored) and save again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/settings_store.h"

namespace fuzz_settings_file {

int TestOneInput(const uint8_t* data, size_t size) {
    static std::string folder = [] {
        char pattern[] = "/tmp/veltor_fuzz_settings_XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        return std::string(pattern);
    }();
    std::string path = folder + "/" + SettingsStore::kFileName;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SettingsStore store(folder);
    uint32_t value;
    store.GetDword("Software\\Tallowick\\Veltor", "v_sx", value);
    store.Save();
    SettingsStore again(folder);
    return 0;
}

}  // namespace fuzz_settings_file
