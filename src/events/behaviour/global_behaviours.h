#pragma once
// Behaviour-command lists that run without an actor, owned by the location: the action
// "SetBehaviour" with an owner id below -2 keeps its list here under that id. Every frame each list
// advances with a small interpreter of the commands that make sense without an actor (events,
// labels and random choices, waits, flags, dialogue lines, camera paths and shakes, effects).
// Saved with the behaviour manager's state as "behm".

#include <cstdint>
#include <memory>
#include <vector>

#include "characters/ai/behaviour_command.h"

class BehaviourManager;
class ChunkWriter;
class Location;
struct Chunk;

class GlobalBehaviourSlot {
public:
    // Commands one step runs at most: a label loop without a wait goes on in the next frame.
    static constexpr int kMaxCommandsPerStep = 10000;

    GlobalBehaviourSlot(Location* owner, int32_t slotId) : location(owner), id(slotId) {}

    // Frees the old list and keeps the new one; a new list starts from its first command at once.
    void SetList(BehaviourCommandList* newList);
    // False when the slot had no list. A running wait counts down by frameSeconds (no step then).
    bool Update(float frameSeconds);
    // False while a waiting command holds the list, or when the list used up its repeats and was
    // freed; true otherwise.
    bool Step();

    Location* location = nullptr;
    std::unique_ptr<BehaviourCommandList> list;
    float waitTime = 0.0f;  // seconds; 0 = not waiting
    int32_t id = 0;
    // Raised whenever the list is replaced or removed, so a step that started an event which did
    // either stops at once.
    uint32_t generation = 0;
    uint8_t spinReported = 0;  // the step bound was logged for this slot

private:
    BehaviourManager* Manager() const;
};

class GlobalBehaviours {
public:
    GlobalBehaviours() = default;
    GlobalBehaviours(const GlobalBehaviours&) = delete;
    GlobalBehaviours& operator=(const GlobalBehaviours&) = delete;

    // The slot of the id (made at its sorted place when missing) takes the list.
    void Set(int32_t id, BehaviourCommandList* newList);
    void Remove(int32_t id);
    // One frame for every slot, from the last to the first; slots without a list go.
    void Update(float frameSeconds);
    void Clear();

    // "behm": per slot with a list a "ctrl" list of "idw" (id, wait time bits) and "beha" (the list).
    // Nothing without slots.
    void WriteSave(ChunkWriter& writer) const;
    // The slots of a "behm" list, appended after those there are; the manager links the lists to
    // their owner events.
    void ReadSave(Chunk* list, BehaviourManager* manager);

    Location* location = nullptr;
    // Ascending ids. Shared so that a slot removed by an event its own step started lives until the
    // step has returned.
    std::vector<std::shared_ptr<GlobalBehaviourSlot>> slots;

private:
    // Index of the slot with the id, or of its insertion place; found tells which.
    size_t Search(int32_t id, bool* found) const;
};
