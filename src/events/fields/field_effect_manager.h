#pragma once
// The location's field effects: a level effect list that adds fields with their overlap lists,
// runs their view tests and frame steps, stops and removes them by name or because an event action
// made them, answers whether a point is free of fields, and writes and reads them in the location's
// saved state ("damF", one "fiel" list per field).

#include <cstdint>
#include <vector>

#include "events/fields/field_effect.h"
#include "events/fields/level_effect_list.h"

class ChunkWriter;
class GameObject;
class Location;
struct Chunk;

class FieldEffectManager : public LevelEffectList<FieldEffect> {
public:
    explicit FieldEffectManager(Location* owner = nullptr) : LevelEffectList(owner) {}

    // Deletes every field; the manager stays usable.
    void Destroy();
    void DestroyWrapper() { Destroy(); }
    // Takes the field: id, first place, manager, overlaps, start, view test, floor below its centre.
    void Add(FieldEffect* field);
    // The frame step of every field, the oldest first; those that answer false are removed.
    void Update(float dt);
    // Before the frame's updates: the view test of every field, which refills visibleVisuals.
    void FlushPending();
    // Removes at once every field of the name (exact bytes).
    void RemoveByName(const char* text);
    // Every field of the name stops through its phases and loses its name.
    void StopByName(const char* text);
    // Removes at once every field an event action made.
    void RemoveActionMade();
    // False when any field contains the point.
    bool AllowsAll(const Vec3& point);
    // Asks the walk network again for the floor under every field.
    void RelinkPaths();
    // Nothing for an empty manager; else a list tagged tag with a "fiel" list per saved field.
    void WriteSave(ChunkWriter& writer, const char* tag);
    // Every "fiel" list that makes a field; one whose interval is not a positive number is skipped.
    void ReadSave(Chunk* list);

    // The saved kinds' factory; a test may put its own kinds in its place.
    FieldEffect* (*create)(int32_t typeTag) = CreateFieldEffect;
    // The pieces to draw this frame, appended to the location's draw list.
    std::vector<GameObject*>& drawables = visibleVisuals;

private:
    // The field leaves every overlap list, then enters those of the fields whose boxes meet its own.
    void ComputeOverlaps(FieldEffect* field);
    NavQuad* FloorBelow(const Vec3& point) const;
};
