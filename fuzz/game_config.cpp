// The game's configuration file: the input (written as data\config\config.txt) is read by the
// session's reader with the keys that load other files only storing their names, then released.
// A missing required value is the reader's expected error.
#include <cstddef>
#include <cstdint>

#include "foundation/logging/exception.h"
#include "fuzz_data_root.h"
#include "game/session/game_session.h"

namespace fuzz_game_config {

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_config");
        std::filesystem::create_directories(folder / "data" / "config");
        return folder;
    }();
    PutFuzzFile(root / "data" / "config" / "config.txt", data, size);
    GameSession session;
    session.configLoadsFiles = false;
    try {
        session.ReadConfig("data\\config\\config.txt");
    } catch (const Exception&) {
    }
    session.FreeConfig();
    return 0;
}

}  // namespace fuzz_game_config
