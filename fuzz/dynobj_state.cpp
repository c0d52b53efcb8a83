// A destructible object's saved chunk list from arbitrary BIN bytes: the list is loaded into a new
// object (with its drops and extra-drop rules, whose items come from the data folder), repaired as
// after a location's load, and saved again; once read a second time, saving gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "characters/objects/destructible_object.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzz_data_root.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "support/chunk_tree.h"
#include "support/string_stream.h"

namespace fuzz_dynobj_state {

namespace {

struct Setup {
    Setup() : root(MakeFuzzDataRoot("veltor_fuzz_dynobj")) {
        std::filesystem::create_directories(root / "data" / "items");
        const uint8_t definition[] = "(name coin)\n";
        PutFuzzFile(root / "data" / "items" / "coin.item", definition, sizeof definition - 1);
        RegisterCharacterKinds();
        DynamicObjectManager::RegisterKind("ITEM", []() -> DynamicObject* { return new Item; });
        // Loaded objects keep no prototypes between runs.
        gameSession.useDynTemplates = 0;
    }
    ~Setup() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

// Loads the BIN bytes into a new object (unique ids counted from a fixed start), repairs it as
// after a location's load and saves it again; empty when the bytes hold no list.
std::string Cycle(const std::filesystem::path& path, const std::string& bytes) {
    PutFuzzFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ChunkTree root(new Chunk);
    if (!BinFile::Load(root.get(), path.string().c_str()) || root->type != 'L') return std::string();
    DynamicObject::lastUniqueId = 0;
    DestructibleObject object;
    ChunkReader reader(root.get());
    object.LoadState(reader);  // the "file" chunk is not the object's: it is skipped
    object.AfterLoad();
    return SavedStateFileBytes(object);
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const std::filesystem::path path = setup.root / "data" / "state.bin";
    const std::string once = Cycle(path, std::string(reinterpret_cast<const char*>(data), size));
    if (once.empty()) return 0;
    // The first reading settles derived values; from then on the bytes stay.
    const std::string twice = Cycle(path, once);
    if (twice.empty() || Cycle(path, twice) != twice) std::abort();
    return 0;
}

}  // namespace fuzz_dynobj_state
