#pragma once
// The registry of a location's static level objects (placed models, groups, buildings, light shafts
// and the editor's markers): runtime ids, the id lists and the name index, the sector tree the
// objects are placed in, the per-pass lists of visible objects, lookups, picking, removals carried
// out between frames, and the whole-level operations handed on to every object.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"
#include "foundation/math/vector.h"
#include "level/area.h"
#include "level/sector_tree.h"

class ChunkWriter;
class Location;
class ParconCursor;
class Stream;
struct AreaTriangle;
struct Chunk;
struct ProgressBar;

// The triangle of a placed model's walkable area that the last pick found, kept by its area and its
// place there: it reads null once that area has gone (its model deleted, or the area made anew while
// the model stays), never as a triangle of freed storage.
class PickedAreaTriangle {
public:
    PickedAreaTriangle& operator=(AreaTriangle* triangle);
    operator AreaTriangle*() const;

private:
    WeakRef<Area> area;
    int32_t index = -1;
};

class LevelObjectManager {
public:
    static constexpr int32_t kListStep = 512;

    explicit LevelObjectManager(Location* owner);
    ~LevelObjectManager();
    LevelObjectManager(const LevelObjectManager&) = delete;
    LevelObjectManager& operator=(const LevelObjectManager&) = delete;

    // Gives the object the next runtime id and this location, taking it from another location's
    // manager first; nothing for an object already registered here.
    void Register(LevelObject* object);
    // The object's unregistration hook, then RemoveById. 0 when it is not registered here.
    int Unregister(LevelObject* object, bool destroying);
    // Takes the object out of every list and leaf: destroying deletes it (and gives its id back
    // when it was the last one given), otherwise its id becomes 0. 0 for an unknown id.
    int RemoveById(int32_t id, bool destroying);
    // Takes a registered object out of everything without destroying it: for an object destroyed
    // by its owner rather than by this manager.
    void Forget(LevelObject* object);
    // Removal at the next frame step; the object's state byte says whether it is destroyed.
    void QueueRemoval(LevelObject* object);
    // Destroys every object and forgets every id.
    void DestroyAll();
    // Sets the name, keeping the name index sorted for a registered object.
    void Rename(LevelObject* object, const char* name);

    LevelObject* FindById(int32_t id) const;
    // With a kind mask, only an object sharing a bit with it.
    LevelObject* FindByFileId(int32_t fileId, uint32_t kindMask) const;
    // An equal-named entry; with a kind mask the nearest one of that kind, looking backwards first.
    LevelObject* FindByName(const char* name, uint32_t kindMask) const;
    // Appends the markers sharing a bit with the mask, in id order; returns how many.
    int CollectMarkersByKind(LevelObjectList& out, uint32_t kindMask) const;

    // The frame step: queued removals, then the visible objects' per-frame work.
    void Update();
    // Fills the current pass's list from the sector tree (or the isolation lists).
    void CollectVisible(bool showAll);
    static void ClearVisibleMarks(const LevelObjectList& list, bool value);
    // Adds the list's objects that are switched on and pass their view test.
    void AppendVisibleFrom(const LevelObjectList& list);
    LevelObjectList& CurrentPassList();

    // While isolation lasts only its objects are drawn.
    void BeginIsolation();
    bool AddToIsolation(int32_t id);
    void EndIsolation();
    // Objects drawn but never picked.
    void BeginPickExclusion();
    bool AddToPickExclusion(int32_t id);
    void EndPickExclusion();

    // The nearest object of the current pass hit by start..end; hitResult receives its answer.
    LevelObject* RayPick(Vec3& hit, const Vec3& start, const Vec3& end, int* hitResult, uint8_t stateMask,
                         uint8_t pickMask);
    // The last object of the current pass whose collision mesh the segment hits.
    LevelObject* FindSegmentBlocker(Vec3& hit, const Vec3& start, const Vec3& end);
    // Whether the segment from..to meets the wall part of a placed model of pass 0 whose camera flags
    // keep the camera out (2), taken from the last to the first.
    bool HitTestPlacedModels(const Vec3& from, const Vec3& to);
    // The nearest walkable-area triangle of the visible placed models under the cursor ray.
    void PickAreaObject(float maxSquaredDistance);

    // The colour blocks of the top-level objects, in the order of the ordinary list.
    int VertexDataSize();
    void PackVertexData(uint8_t* buffer, int& position);
    void StreamVertexData(Stream* stream);
    void UnpackVertexData(const uint8_t* buffer, int& position, int size);
    void SetModelVertexValues(const uint8_t* values);
    void ApplyVertexColoursToVisible(const uint8_t* values, void (*callback)(int, int, void*), void* context);
    // Static lighting of every object (pass 0's only with visibleOnly), advancing the bar to
    // progressEnd.
    void ComputeLights(bool visibleOnly, ProgressBar* bar, float progressEnd);
    void DrawVisibleAreas();
    void NotifyDayTimeChanged();
    // The object lists of the level file (level_object_factory.cpp): the ordinary list, then the
    // markers, one " (obj KIND" entry per top-level object on the grid, its colour block in step.
    void WriteObjects(FILE* text, FILE* colours);
    void WriteObjectList(const LevelObjectList& list, FILE* text, FILE* colours);
    // Creates, reads, registers and places every "obj" entry of the cursor's list; the bar advances
    // to progressEnd. Empty objects are dropped after their colour block is read.
    void ReadObjects(ParconCursor& list, Stream* colours, ProgressBar* bar, float progressEnd);
    // The first "obj" entry of a known kind in a Parcon file inside the data folders, registered
    // here; null when the file cannot be read or holds none.
    LevelObject* LoadObjectFile(const char* path);
    // One "obj" list per object that has state to save.
    void SaveObjectStates(ChunkWriter& writer);
    // Hands each "obj" list to the object of its id; unknown ids are skipped.
    void LoadObjectStates(Chunk* chunk);

    // A new grid of cellsX x cellsZ cells of 300 units centred on the origin.
    void InitSectors(int cellsX, int cellsZ);
    void DestroySectors();
    // The cell of a ground point, -1 outside the grid; column and row are written in any case.
    int CellIndexAt(float x, float z, int& column, int& row) const;
    // Lists the object in every leaf its box covers (clamped to the grid).
    void PlaceInSectors(LevelObject* object);
    void RemoveFromSectors(LevelObject* object);

    int32_t previousIdCounter = 0;
    int32_t idCounter = 0;  // the last runtime id given
    LevelObjectList objects;  // sorted by runtime id; kind bit 4 excluded
    LevelObjectList markers;  // kind bit 4, sorted by runtime id
    LevelObjectList names;    // the named objects, sorted by name (byte-wise); names may repeat
    LevelObjectList passLists[2] = {LevelObjectList(kListStep), LevelObjectList(kListStep)};
    LevelObjectList pendingRemovals;  // sorted by runtime id
    Location* location;
    uint8_t listsDirty = 1;
    std::unique_ptr<LevelObjectList> isolation;      // sorted by runtime id
    std::unique_ptr<LevelObjectList> pickExclusion;  // sorted by runtime id
    SectorBranch root;
    DynArray<SectorLeaf*> leafTable;  // row-major: row x cellsX + column
    int32_t cellsX = 0, cellsZ = 0;
    LevelObject* pickedAreaObject = nullptr;
    PickedAreaTriangle pickedAreaElement;
    Vec3 pickedAreaPoint = {0.0f, 0.0f, 0.0f};

private:
    // Index of the object with that id in a list sorted by id, -1 when none.
    static int32_t IdSlot(const LevelObjectList& list, int32_t id);
    static void InsertById(LevelObjectList& list, LevelObject* object);
    void InsertName(LevelObject* object);
    void DestroyList(LevelObjectList& list);
    // Takes list[at] out of every list, leaf and pick result; its id becomes 0.
    void Detach(LevelObjectList& list, int32_t at, int32_t id);
};
