// Actor definitions from arbitrary text: whatever the keys give, the actor's values stay in their
// ranges, a copy holds together, the stats recompute and the instance lines write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "characters/actor/actor.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "items/item.h"
#include "fuzz_data_root.h"
#include "platform/path_resolver.h"

namespace fuzz_actor_definition {

namespace {

// Throws the bytes away.
class NullStream : public Stream {
public:
    NullStream() { status = kUsable; }
    void Close() override {}
    void Read(void*, int32_t) override { SetError(kReadError); }
    // Only counts. Seek is ignored, so the count serves as both position and size.
    void Write(const void*, int32_t count) override { written += count; }
    void Flush() override {}
    void Seek(int32_t) override {}
    int32_t Tell() override { return written; }
    int32_t Size() override { return written; }
    int32_t written = 0;
};

// Aborts on a value out of range. Resistances are unsigned, so only the upper bound needs a test.
// Mana is not compared when its maximum is negative: mana 0 with maximum -5 passes.
void Check(Actor& actor) {
    for (uint8_t resistance : actor.resistances)
        if (resistance > 100) std::abort();
    if (actor.hitPoints > actor.maxHitPoints) std::abort();
    if (actor.mana > actor.maxMana && actor.maxMana >= 0.0f) std::abort();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = MakeFuzzDataRoot("veltor_fuzz_actor");
    // Inline "weapon" entries read as weapons.
    static const bool kinds = (RegisterItemKinds(), true);
    (void)kinds;
    PutFuzzFile(root / "data" / "thing.actor", data, size);
    // Each input replaces the file under the same name, so path lookups kept from the previous run
    // are dropped.
    ClearPathCache();
    try {
        Parcon parcon;
        if (parcon.Load("data\\thing.actor", false) && parcon.root) {
            Actor actor;
            ParconCursor cursor(parcon.root);
            try {
                // A throw here has its own handler, so an actor left half filled by a bad
                // definition still goes through the recompute, the checks and the cloning.
                actor.ReadDefinitionNodes(cursor);
            } catch (const Exception&) {
            }
            actor.statsChanged = 1;
            actor.RecomputeStats();
            Check(actor);
            GameObject* copy = actor.Clone();
            auto* clone = static_cast<Actor*>(copy);
            clone->RecomputeStats();
            // The clone must satisfy the same ranges after a recompute of its own.
            Check(*clone);
            NullStream out;
            clone->WriteInstance(out);
            delete copy;
        }
    } catch (const Exception&) {
    }
    return 0;
}

}  // namespace fuzz_actor_definition
