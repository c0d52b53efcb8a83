// A user profile and a save's information record from arbitrary BIN bytes: both readers take the
// same file, and the record's list label is formed from whatever was read.
#include <cstdint>
#include <string>

#include "fuzz_data_root.h"
#include "game/saves/save_info.h"
#include "game/saves/user_profile.h"

namespace fuzz_user_inf {

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_inf");
    const std::string path = std::filesystem::absolute(folder / "input.inf").string();
    PutFuzzFile(path, data, size);
    UserProfile profile;
    profile.Read(path.c_str());
    SaveInfo info;
    info.path = "saves\\input.sav";
    if (info.Read(path.c_str())) {
        const std::string label = info.TimeLabel();
        if (label.size() > SaveInfo::kMaxLabel) __builtin_trap();
    }
    return 0;
}

}  // namespace fuzz_user_inf
