// A missile's saved chunk list from arbitrary BIN bytes: the list is loaded into a missile of a small
// location that holds two actors (so saved exclusions can be found again), repaired as after the
// location's load and saved again; once read a second time, saving gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "characters/actor/actor.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzz_data_root.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/missiles/missile.h"
#include "support/chunk_tree.h"
#include "support/string_stream.h"
#include "world/location/location.h"

namespace fuzz_missile_state {

namespace {

struct World {
    World() : root(MakeFuzzDataRoot("veltor_fuzz_missile_state")) {
        BuildHitHandlerTables();
        location.dynamicObjects->SetGrid(4, 4);
        for (float x : {0.0f, 100.0f}) {
            auto* actor = new Actor;
            actor->position = {x, 0.0f, 0.0f};
            location.dynamicObjects->Add(actor, true);
        }
    }
    std::filesystem::path root;
    Location location;
};

// Loads the BIN bytes into a new missile of the location, repairs it and saves it again; empty when
// the bytes hold no list.
std::string Cycle(World& world, const std::filesystem::path& path, const std::string& bytes) {
    PutFuzzFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ChunkTree root(new Chunk);
    if (!BinFile::Load(root.get(), path.string().c_str()) || root->type != 'L') return std::string();
    DynamicObject::lastUniqueId = 0;
    Missile missile;
    missile.location = &world.location;
    ChunkReader reader(root.get());
    missile.LoadState(reader);
    missile.AfterLoad();
    std::string saved = SavedStateFileBytes(missile);
    missile.location = nullptr;
    return saved;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::filesystem::path path = world.root / "data" / "missile.bin";
    const std::string once = Cycle(world, path, std::string(reinterpret_cast<const char*>(data), size));
    if (once.empty()) return 0;
    // The first reading settles converted values; from then on the bytes stay.
    const std::string twice = Cycle(world, path, once);
    if (twice.empty() || Cycle(world, path, twice) != twice) std::abort();
    return 0;
}

}  // namespace fuzz_missile_state
