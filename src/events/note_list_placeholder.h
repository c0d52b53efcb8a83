#pragma once
// Stand-in for the location's note list until the notes land.

#include <cstdint>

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
