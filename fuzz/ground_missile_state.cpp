// A ground missile's saved chunk list from arbitrary BIN bytes: the list is loaded into a missile of
// a small location with two rows of navigation quads (so saved paths and hit areas can resolve) and a
// trail effect file, repaired as after the location's load and saved again; once read a second time,
// saving gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "characters/companions/ground_missile.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzz_data_root.h"
#include "fx/core/effect_list.h"
#include "level/nav_route_fixture.h"
#include "level/navigation_map.h"
#include "support/chunk_tree.h"
#include "support/string_stream.h"
#include "world/location/location.h"

namespace fuzz_ground_missile_state {

namespace {

struct World {
    World() : root(MakeFuzzDataRoot("veltor_fuzz_ground_missile_state")) {
        std::filesystem::create_directories(root / "data" / "fx");
        const char effect[] = "(size 4)\n";
        PutFuzzFile(root / "data" / "fx" / "crack.glow", reinterpret_cast<const uint8_t*>(effect), sizeof effect - 1);
    }
    std::filesystem::path root;
    Location location;
    route_test::RouteMap map{location, {"....", "...."}};
};

// Loads the BIN bytes into a new missile of the location, repairs it and saves it again; empty when
// the bytes hold no list. The areas and trail effects it restored go with it.
std::string Cycle(World& world, const std::filesystem::path& path, const std::string& bytes) {
    PutFuzzFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ChunkTree root(new Chunk);
    if (!BinFile::Load(root.get(), path.string().c_str()) || root->type != 'L') return std::string();
    DynamicObject::lastUniqueId = 0;
    std::string saved;
    {
        GroundMissile missile;
        missile.location = &world.location;
        ChunkReader reader(root.get());
        missile.LoadState(reader);
        missile.AfterLoad();
        saved = SavedStateFileBytes(missile);
        missile.location = nullptr;
    }
    world.location.navigationMap->ClearZones();
    world.location.effects->Clear();
    return saved;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::filesystem::path path = world.root / "data" / "ground_missile.bin";
    const std::string once = Cycle(world, path, std::string(reinterpret_cast<const char*>(data), size));
    if (once.empty()) return 0;
    // The first reading settles converted values; from then on the bytes stay.
    const std::string twice = Cycle(world, path, once);
    if (twice.empty() || Cycle(world, path, twice) != twice) std::abort();
    return 0;
}

}  // namespace fuzz_ground_missile_state
