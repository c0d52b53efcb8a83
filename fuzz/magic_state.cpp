// A spell's saved cast and a saved magic callback from arbitrary BIN bytes: the root list is
// restored as a spell (its first text names a definition file; one exists under data/magic) with a
// navigation map of a few quads, and every child list as a callback; a restored spell is saved again.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzz_data_root.h"
#include "magic/spells/magic_callback.h"
#include "magic/spells/spell.h"
#include "support/nav_quads.h"
#include "world/location/location.h"

namespace fuzz_magic_state {

namespace {

struct World {
    World() : root(MakeFuzzDataRoot("veltor_fuzz_magic_state")) {
        std::filesystem::create_directories(root / "data" / "magic");
        const char text[] = "(range 300)\n(type SPELL MISSILE)\n";
        PutFuzzFile(root / "data" / "magic" / "bolt.spell", reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
        for (float x : {30.0f, 90.0f, 150.0f}) PlaceNavQuad(location, {x, 0.0f, 30.0f});
    }
    std::filesystem::path root;
    Location location;
};

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::filesystem::path path = world.root / "input.bin";
    PutFuzzFile(path, data, size);
    Chunk list;
    if (BinFile::Load(&list, path.string().c_str())) {
        std::unique_ptr<Spell> spell(Spell::RestoreFromSave(&list, world.location.navigationMap));
        if (spell) {
            ChunkWriter writer;
            writer.BeginList("spel", 0);
            spell->WriteSave(writer);
            writer.EndList(false);
            writer.Destroy();
        }
        for (ChunkReader reader(&list); !reader.AtEnd(); reader.Next())
            delete MagicCallback::RestoreFromSave(reader.Current(), 0);
    }
    list.Free();
    return 0;
}

}  // namespace fuzz_magic_state
