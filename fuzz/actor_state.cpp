// An actor's saved chunk list from arbitrary BIN bytes, loaded into an actor standing in a tiny
// location beside three others (whose ids the summoned, owned and helper lists may name), then
// repaired as after the location's load and saved again.
#include <cstdint>
#include <filesystem>
#include <string>

#include "characters/actor/actor.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzz_data_root.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/hit_handler_table.h"
#include "support/chunk_tree.h"
#include "world/location/location.h"

namespace fuzz_actor_state {

namespace {

struct Setup {
    Setup() : root(MakeFuzzDataRoot("veltor_fuzz_actor_state")) {
        std::filesystem::create_directories(root / "data" / "items");
        std::filesystem::create_directories(root / "data" / "actors");
        const uint8_t item[] = "(name coin)\n";
        PutFuzzFile(root / "data" / "items" / "coin.item", item, sizeof item - 1);
        const uint8_t actor[] = "(name imp)\n";
        PutFuzzFile(root / "data" / "actors" / "imp.actor", actor, sizeof actor - 1);
        RegisterCharacterKinds();
        DynamicObjectManager::RegisterKind("ITEM", []() -> DynamicObject* { return new Item; });
        BuildHitHandlerTables();
        gameSession.useDynTemplates = 0;
    }
    ~Setup() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const std::filesystem::path path = setup.root / "data" / "state.bin";
    PutFuzzFile(path, data, size);
    ChunkTree root(new Chunk);
    if (!BinFile::Load(root.get(), path.string().c_str()) || root->type != 'L') return 0;

    DynamicObject::lastUniqueId = 0;
    Location location;
    location.dynamicObjects->SetGrid(4, 4);
    for (int i = 0; i < 3; ++i) location.dynamicObjects->Add(new Actor, true);
    auto* actor = new Actor;
    location.dynamicObjects->Add(actor, true);
    ChunkReader reader(root.get());
    actor->LoadState(reader);
    actor->AfterLoad();

    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    actor->SaveState(writer);
    writer.EndList(false);

    // Helpers kept off the map belong to the actor; the location deletes the rest.
    for (WeakRef<Actor>& helper : actor->helpers) {
        if (helper && !helper->location && helper->master == actor) delete helper;
        helper = nullptr;
    }
    return 0;
}

}  // namespace fuzz_actor_state
