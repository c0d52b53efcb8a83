#pragma once
// The location's missile generators: a level effect list that runs their view tests and frame
// steps, removes them by name or because an event action made them, and writes and reads them in
// the location's saved state ("misG", one "mgen" list per generator).

#include "events/fields/level_effect_list.h"
#include "events/fields/missile_generator.h"

class ChunkWriter;
struct Chunk;

class MissileGeneratorList : public LevelEffectList<MissileGenerator> {
public:
    explicit MissileGeneratorList(Location* owner = nullptr) : LevelEffectList(owner) {}

    // Takes the generator: id, first place, list, view test.
    void Add(MissileGenerator* generator);
    // The frame step of every generator, the oldest first; those whose life is over are deleted.
    void Update(float dt);
    // Before the frame's updates: the view test of every generator.
    void FlushPending();
    void RemoveByName(const char* text);
    void RemoveActionMade();
    // Deletes every generator; the list stays usable.
    void Destroy() { DeleteAll(); }
    void DestroyWrapper() { DeleteAll(); }
    // Nothing for an empty list; else a list tagged tag with an "mgen" list per generator.
    void WriteSave(ChunkWriter& writer, const char* tag);
    // Every "mgen" list that makes a generator; one whose interval is not a positive number is
    // skipped.
    void ReadSave(Chunk* list);
};
