#pragma once
// Stand-ins for the event objects a location owns until level events land: the wall emitters and
// the note list.

#include <cstdint>
#include <vector>

class ChunkWriter;
class GameObject;
class Location;
struct Chunk;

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
