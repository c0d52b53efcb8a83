// Helper and demon definitions from arbitrary text (the first byte picks the class): their own keys
// read, the level stats recompute under a master, a copy holds together, a demon appears, flies,
// counts its life down and fades, and both save and load their own chunks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/shell/frame_loop.h"
#include "characters/companions/demon.h"
#include "characters/companions/helper.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "fuzz_data_root.h"
#include "items/item.h"
#include "platform/path_resolver.h"
#include "support/chunk_tree.h"

namespace fuzz_companion_definition {

namespace {

void CheckCompanion(Actor& actor) {
    if (actor.hitPoints > actor.maxHitPoints) std::abort();
    if (const Helper* helper = AsHelper(&actor); helper && (helper->helperId < 0 || helper->helperId > 1)) std::abort();
}

// Saves the object and loads the list into a fresh one of its class.
template <class T>
void RoundTrip(T& object) {
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    object.SaveState(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    T loaded;
    ChunkReader reader(saved.get());
    reader.Next();
    loaded.LoadState(reader);
}

void ExerciseDemon(Demon& demon, Actor& master) {
    demon.master = &master;
    frameTime = 0.25;
    demon.Appear(Vec3{0.0f, 0.0f, 0.0f}, Vec3{60.0f, 0.0f, 40.0f}, nullptr, 1.0f);
    demon.visibleInPass[0] = 1;
    for (int frame = 0; frame < 40 && demon.flight; ++frame) demon.StepFlight();
    demon.CancelFlight();
    for (int frame = 0; frame < 200; ++frame) demon.AnimateOffScreen();
    RoundTrip(demon);
    demon.master = nullptr;
    frameTime = 0.0;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = MakeFuzzDataRoot("veltor_fuzz_companion");
    static const bool kinds = (RegisterItemKinds(), true);
    (void)kinds;
    if (size == 0) return 0;
    const bool demonClass = (data[0] & 1) != 0;
    PutFuzzFile(root / "data" / "thing.actor", data + 1, size - 1);
    ClearPathCache();
    try {
        Parcon parcon;
        if (!parcon.Load("data\\thing.actor", false) || !parcon.root) return 0;
        std::unique_ptr<Actor> companion;
        if (demonClass) companion = std::make_unique<Demon>();
        else companion = std::make_unique<Helper>();
        ParconCursor cursor(parcon.root);
        try {
            companion->ReadDefinitionNodes(cursor);
        } catch (const Exception&) {
        }
        Actor master;
        master.level = 4;
        companion->master = &master;
        companion->statsChanged = 1;
        companion->RecomputeStats();
        companion->RecomputeLevelStats();
        companion->master = nullptr;
        CheckCompanion(*companion);
        std::unique_ptr<GameObject> copy(companion->Clone());
        CheckCompanion(*static_cast<Actor*>(copy.get()));
        if (Demon* demon = AsDemon(companion.get())) {
            ExerciseDemon(*demon, master);
        } else if (Helper* helper = AsHelper(companion.get())) {
            helper->helperUsed = 1;
            RoundTrip(*helper);
        }
    } catch (const Exception&) {
    }
    return 0;
}

}  // namespace fuzz_companion_definition
