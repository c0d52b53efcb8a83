#pragma once
// Stand-ins for the event objects a location owns until level events land: the field effects, the
// wall emitters, the missile generators and the note list.

#include <cstdint>
#include <vector>

class ChunkWriter;
class GameObject;
class Location;
struct Chunk;

// The location's field effects (damage areas).
class FieldEffectManager {
public:
    explicit FieldEffectManager(Location* owner) : location(owner) {}
    // Frame steps: appends what was queued during the last frame, then moves on; nothing runs yet.
    void FlushPending() {}
    void Update() {}
    void RemoveActionMade() {}
    void StopByName(const char* /*name*/) {}
    void RemoveByName(const char* /*name*/) {}
    // Saved state and path links; there are no fields yet, so nothing is written or read.
    void WriteSave(ChunkWriter& /*writer*/, const char* /*tag*/) const {}
    void ReadSave(Chunk* /*list*/) {}
    // Drops every field before a saved state is applied.
    void DestroyWrapper() {}
    void RelinkPaths() {}
    Location* location;
    // The fields to draw this frame, appended to the location's draw list; none yet.
    std::vector<GameObject*> drawables;
};

// The location's spark-emitting walls.
class WallSparkList {
public:
    explicit WallSparkList(Location* owner) : location(owner) {}
    // Frame steps; nothing runs yet.
    void Update() {}
    Location* location;
};

// The location's missile-firing walls.
class WallMissileList {
public:
    explicit WallMissileList(Location* owner) : location(owner) {}
    // Frame steps; nothing runs yet.
    void Update() {}
    Location* location;
};

class MissileGeneratorList {
public:
    explicit MissileGeneratorList(Location* owner) : location(owner) {}
    // Frame steps: appends what was queued during the last frame, then moves on; nothing runs yet.
    void FlushPending() {}
    void Update() {}
    void RemoveActionMade() {}
    void RemoveByName(const char* /*name*/) {}
    // Saved state; there are no generators yet, so nothing is written or read.
    void WriteSave(ChunkWriter& /*writer*/, const char* /*tag*/) const {}
    void ReadSave(Chunk* /*list*/) {}
    // Drops every generator before a saved state is applied.
    void DestroyWrapper() {}
    Location* location;
};

// The quest notes of the location.
class NoteList {
public:
    // Empties the list; there are no notes yet.
    void Clear();
    // Drops the finished notes.
    void RemoveFinished();
    // The frame step of the notes on show; there are none yet.
    void Update() {}

    uint8_t removalPending = 0;  // the next update runs the removal pass
};
