#pragma once
// The location's record of which actors offer which dialogues. Flag changes only mark the list
// dirty; the next location update re-evaluates every registered dialogue once, stores the new
// states and lets the affected actors re-sort their topics.

#include <cstdint>
#include <vector>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"

class Actor;
class Dialogue;

class NoteListEntry {
public:
    // Appended unless it is already there.
    void AddActor(Actor* actor);
    // The number of actors left (unchanged when the actor was not there).
    int32_t RemoveActor(Actor* actor);

    Dialogue* dialogue = nullptr;  // not owned
    // In the order they came, no duplicates. References: an actor deleted while registered (a
    // summoned demon its spell deletes) reads null, and is passed by and dropped.
    std::vector<WeakRef<Actor>> actors;
};

class NoteList {
public:
    NoteList() = default;
    ~NoteList() { Destroy(); }
    NoteList(const NoteList&) = delete;
    NoteList& operator=(const NoteList&) = delete;

    void Init();
    // Drops every entry (the actors stay as they are); the list is evaluated again.
    void Clear();
    void Destroy();
    NoteListEntry* FindEntry(Dialogue* dialogue, bool create, int32_t* outIndex);
    // False for a finished dialogue and for one whose START flags are not all set.
    bool RegisterDialogue(Dialogue* dialogue, Actor* actor);
    // A null actor drops the dialogue's entry outright.
    void UnregisterDialogue(Dialogue* dialogue, Actor* actor);
    void RegisterActor(Actor* actor);
    void UnregisterActor(Actor* actor);
    // Drops finished dialogues and stores the availability of the others; clears dirty.
    void RemoveFinished();
    void Update() {
        if (dirty) RemoveFinished();
    }

    DynArray<NoteListEntry*> entries;  // ascending by the dialogue's address
    uint8_t dirty = 1;
};
