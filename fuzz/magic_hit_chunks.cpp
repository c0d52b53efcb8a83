// The saved forms of a magic hit record ("ump") and of a ground missile's hit callback ("phgm"): a
// list of any shape restores into a callback that, saved and restored again, saves the same bytes;
// a restored ground-missile callback is applied to an actor of a small location.
//
// Input: the first byte picks the class (even "ump", odd "phgm"); the rest as WriteFuzzedList reads
// it, with both classes' tags. The list's first child stands for the class chunk and is skipped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "characters/actor/actor.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/files/stream.h"
#include "fuzz_data_root.h"
#include "support/string_stream.h"
#include "fuzzed_chunk_list.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/ground_missile_hit.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/spells/magic_hit_record.h"
#include "magic/missiles/missile.h"
#include "world/location/location.h"

namespace fuzz_magic_hit_chunks {

namespace {

constexpr const char* kTags[] = {"cbtp", "type", "dam",  "moti", "layr", "name", "time", "reco", "pois",
                                 "damR", "spee", "life", "misg", "mis",  "par",  "file", "id",   "fxs",
                                 "fxT",  "en",   "acT",  "oId",  "away", "cb",   "func", "ownI", "prio"};

struct World {
    World() : root(MakeFuzzDataRoot("veltor_fuzz_magic_hit")) {
        BuildHitHandlerTables();
        RegisterMagicKinds();
        std::filesystem::create_directories(root / "data" / "magic");
        const std::string spark = "(speed 300)\n";
        PutFuzzFile(root / "data" / "magic" / "spark.missile", reinterpret_cast<const uint8_t*>(spark.data()),
                    spark.size());
        location.dynamicObjects->SetGrid(4, 4);
    }
    std::filesystem::path root;
    Location location;
};

// The callback restored from the list, as the holder does it; none for a list it refuses.
std::unique_ptr<MagicCallback> Restore(Chunk* list, uint32_t tag) {
    return std::unique_ptr<MagicCallback>(MagicCallback::RestoreFromSave(list, tag));
}

// The callback saved, as its tree (the writer keeps it) and as BIN bytes. A restored generator
// missile takes this run's next unique id, however many the reading made: it is saved as 0.
std::string Save(MagicCallback& callback, ChunkWriter& writer) {
    MagicHitRecord* record = dynamic_cast<MagicHitRecord*>(&callback);
    if (auto* hit = dynamic_cast<GroundMissileHit*>(&callback)) record = hit->record.get();
    if (record && record->generatorMissile) record->generatorMissile->uniqueId = 0;
    writer.BeginList("par", 0);
    callback.WriteState(writer);
    writer.EndList(false);
    return ChunkBytes(writer.openLists[0]);
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1) return 0;
    const uint32_t tag = MagicCallback::TagFromString((data[0] & 1) ? "phgm" : "ump");
    ChunkWriter input;
    WriteFuzzedList(input, "par", kTags, sizeof(kTags) / sizeof(kTags[0]), data + 1, size - 1);
    std::unique_ptr<MagicCallback> read = Restore(input.openLists[0], tag);
    input.Destroy();
    if (!read) return 0;

    // The first reading settles converted values; from then on the bytes stay.
    ChunkWriter first;
    const std::string once = Save(*read, first);
    std::unique_ptr<MagicCallback> again = Restore(first.openLists[0], 0);
    first.Destroy();
    if (!again) std::abort();
    ChunkWriter second;
    const std::string twice = Save(*again, second);
    second.Destroy();
    if (twice != once) std::abort();

    if (auto* hit = dynamic_cast<GroundMissileHit*>(read.get())) {
        // Two fresh actors of two sides (ids 1 and 2), each touched for a few frames.
        std::unique_ptr<GroundMissileHit> copy(hit->Clone());
        Actor* actors[2];
        for (int i = 0; i < 2; ++i) {
            actors[i] = new Actor;
            actors[i]->position = {100.0f * static_cast<float>(i), 0.0f, 0.0f};
            actors[i]->SetSide(i == 0 ? 0x00100000u : 0x00200000u);
            world.location.dynamicObjects->Add(actors[i], true);
        }
        for (int frame = 0; frame < 3; ++frame)
            for (Actor* actor : actors) copy->Apply(actor, 0.05f);
        for (Actor* actor : actors) world.location.dynamicObjects->Remove(actor, true);
    } else if (auto* record = dynamic_cast<MagicHitRecord*>(read.get())) {
        record->Clone();
    }
    return 0;
}

}  // namespace fuzz_magic_hit_chunks
