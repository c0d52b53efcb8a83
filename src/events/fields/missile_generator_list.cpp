/*
 * Keeps a location's generators running and carries them through a save. Each frame FlushPending
 * should come before Update, because shots depend on the visibility it records. Loading builds
 * each generator completely, checks its interval and only then hands it to Add, which takes
 * ownership.
 */
#include "events/fields/missile_generator_list.h"

#include <cmath>
#include <cstring>

#include "events/fields/field_tags.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/debug_log.h"

namespace {

// A null text matches nothing, and neither does a generator without a name.
bool GeneratorHasName(const MissileGenerator* generator, const char* text) {
    return text && generator->name && *generator->name == text;
}

}  // namespace

void MissileGeneratorList::Add(MissileGenerator* generator) {
    if (!generator) return;
    Insert(generator);
    generator->list = this;
    // Needs the list pointer set just above for the frame stamp, and the box from Setup, which
    // therefore has to run before Add.
    generator->CollectVisible();
}

void MissileGeneratorList::Update(float dt) {
    Walk([dt](MissileGenerator* generator) { return generator->Update(dt); });
}

void MissileGeneratorList::FlushPending() {
    visibleVisuals.clear();
    ForEach([](MissileGenerator* generator) { generator->CollectVisible(); });
}

void MissileGeneratorList::RemoveByName(const char* text) {
    RemoveIf([text](MissileGenerator* generator) { return GeneratorHasName(generator, text); });
}

void MissileGeneratorList::RemoveActionMade() {
    RemoveIf([](MissileGenerator* generator) { return generator->fromAction != 0; });
}

void MissileGeneratorList::WriteSave(ChunkWriter& writer, const char* tag) {
    if (items.empty()) return;
    writer.BeginList(tag, static_cast<uint32_t>(items.size()));
    for (MissileGenerator* generator : items) {
        const int32_t type = generator->TypeTag();
        if (generator->removed || type == 0) continue;
        writer.BeginList("mgen", 0);
        // Must stay the first child: ReadSave takes the first entry as the type without looking at
        // its tag.
        writer.AddInt("type", type);
        generator->WriteState(writer);
        writer.EndList();
    }
    writer.EndList();
}

void MissileGeneratorList::ReadSave(Chunk* list) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        if (reader.tag != FieldTag("mgen")) continue;
        ChunkReader entry(reader.Current());
        if (entry.AtEnd()) continue;
        const int32_t type = entry.GetInt(0, false);
        // Steps past the type so that ReadState starts at the generator's own keys.
        entry.Next();
        MissileGenerator* generator = CreateMissileGenerator(type);
        if (!generator) continue;
        generator->SetLocation(location);
        generator->ReadState(entry);
        // fmod by such an interval gives NaN, after which the generator would never shoot again.
        if (!(generator->interval > 0.0f) || !std::isfinite(generator->interval)) {
            debugLog->Printf("saved missile generator: interval %g is not a positive number; dropped\n",
                             static_cast<double>(generator->interval));
            // The generator is not in the list yet, so it is deleted directly; the virtual
            // destructor lets the thunder variant release its effect.
            delete generator;
            continue;
        }
        Add(generator);
    }
}
