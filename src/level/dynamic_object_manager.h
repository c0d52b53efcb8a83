#pragma once
// The registry of a location's dynamic objects (actors, items, missiles and the plain dynamic
// objects): their ids, the 250-unit grid of cells they are linked to (the leaves of the quadtree),
// the lists of objects visible per render pass, the spatial queries, the per-frame calls, and the
// removals and deletions that wait for the next frame step so that no list changes while a frame
// walks it. The factory and the list files are in dynamic_object_factory.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/containers/weak_ref.h"
#include "foundation/math/matrix.h"
#include "level/dynamic_object_tree.h"

class Actor;
class ChunkReader;
class ChunkWriter;
class DynamicObject;
class Location;
struct Chunk;
struct ParconList;
struct ProgressBar;

// A group of actors with a leader, shared by its members (each actor links to at most one).
class ActorGroupList {
public:
    // Inserts the actor at its place by id; nothing when it is there already.
    void Insert(Actor* actor);
    // Removes the actor; a leader that leaves is replaced. True when the list is now empty.
    bool Remove(Actor* actor);
    // Removes the actor and deletes the list when that emptied it.
    static void RemoveMember(ActorGroupList* list, Actor* actor);
    // The member with the most points; the lowest id among equals.
    void ChooseLeader();
    // A new list of the actors (moved out of their previous groups), sorted by id; null when empty.
    static ActorGroupList* FromArray(const std::vector<Actor*>& actors);

    std::vector<Actor*> members;  // sorted by id; not owned
    Actor* leader = nullptr;
};

class DynamicObjectManager {
public:
    static constexpr float kCellSize = 250.0f;
    static constexpr float kNodeMargin = 35.0f;
    // Lengths of a definition name and of a kind word; longer ones are refused.
    static constexpr size_t kMaxNameLength = 259;
    static constexpr size_t kMaxKindWordLength = 35;
    // Ids past this cannot come from a real session (the counter must never overflow): a list
    // read with one gives the object a new id.
    static constexpr int32_t kHighestId = 1000000000;

    using Filter = bool (*)(DynamicObject* object, void* user);
    using Factory = DynamicObject* (*)();

    explicit DynamicObjectManager(Location* owner);
    ~DynamicObjectManager();
    DynamicObjectManager(const DynamicObjectManager&) = delete;
    DynamicObjectManager& operator=(const DynamicObjectManager&) = delete;

    // --- registration ---
    // Gives an unregistered object the next id (taking it from another location's registry first)
    // and links it to its cell when asked; an object with an id here is left as it is.
    void Add(DynamicObject* object, bool updateCell);
    // Null for an unknown id or one whose kind shares no bit with a non-zero mask.
    DynamicObject* FindById(int32_t id, uint32_t kindMask = 0) const;
    // Takes the object out of the registry and its cell, deleting it when asked; the id of an object
    // added and deleted at once is given again. False for an unknown id.
    bool RemoveById(int32_t id, bool destroy);
    bool Remove(DynamicObject* object, bool destroy);
    // An object switched off or on again: it leaves its cell and the pass lists now and the
    // registry at the next frame step.
    void ScheduleRemoval(DynamicObject* object);
    // An object dropped again before the frame step stays; false when it was not waiting.
    bool CancelRemoval(DynamicObject* object);
    // Deleted at the next frame step.
    void QueueDelete(DynamicObject* object);
    // Out of the objects list by id, without the object's removal step (an actor's summoned creatures,
    // which their spell keeps); false when not registered. Nothing here deletes it afterwards.
    bool Detach(DynamicObject* object);
    // Deletes every registered and every queued object, empties every list and the cells, and
    // resets the ids.
    void Clear();

    // --- cells ---
    // The cell index of a point, -1 outside the grid; column and row are written in any case.
    int PointToCell(float x, float z, int* column, int* row) const;
    // Moves the object to the leaf under its position; outside the grid it stays where it is.
    void UpdateCell(DynamicObject* object);
    void UnlinkFromLeaf(DynamicObject* object);
    // Builds the tree over cellsX x cellsZ cells centred on the origin. Objects are linked again by
    // their next UpdateCell.
    void SetGrid(int cellsX, int cellsZ);
    void ClearGrid();

    // --- visibility and the frame ---
    // Once per render pass after the camera is set: the pass's list, and in pass 0 the near list.
    void CollectVisible();
    // Saves each listed object's visibility and stores value for the current pass.
    void HidePassList(std::vector<DynamicObject*>& list, bool value);
    // The frame step: queued removals and deletions, then Update, Animate and the off-screen
    // animation on copies of the lists.
    void Update();
    // A copy of a list to walk while the callees may delete its objects: a deleted one reads null.
    static std::vector<WeakRef<DynamicObject>> KeptCopy(const std::vector<DynamicObject*>& list);
    void UpdatePaused();
    void DrawOverlays();
    // The first drawn item whose name label holds the screen point.
    DynamicObject* PickAtScreen(int x, int y);
    // Objects sharing a bit with the mask; all of them for 0.
    int CountByKind(uint32_t kindMask) const;
    void NotifyEntered();
    void RefreshPositions();
    // Every living actor busy with an action stops and stands idle (events take control).
    void IdleActors();

    // --- queries (kind and state masks of 0 accept every object unless said otherwise) ---
    // Objects within radius of the point horizontally and within heightBand vertically. With out,
    // each stores its distance as queryDistance and is appended, and nearest gets the first nearest;
    // without, nearest gets the last nearest. The number accepted.
    int FindInRadius(const Vec3& point, float radius, float heightBand, uint32_t kindMask, uint32_t stateMask,
                     std::vector<DynamicObject*>* out, DynamicObject* excluded, DynamicObject** nearest = nullptr,
                     bool subtractRadius = false, Filter filter = nullptr, void* user = nullptr);
    static bool IsWithinRadius(DynamicObject* object, const Vec3& point, float radius, float heightBand,
                               bool subtractRadius);
    // The nearest object the segment hits (a kind mask of 0 accepts none); excluded is sorted by
    // address. distance is a squared distance, lowered on a hit.
    DynamicObject* SegmentQuery(Vec3& hit, const Vec3& start, const Vec3& end, float* distance, uint32_t kindMask,
                                const std::vector<DynamicObject*>* excluded);
    // Objects whose model comes nearer than radius to the segment, at most maxCount.
    int SegmentNear(DynamicObject** out, int maxCount, const Vec3& start, const Vec3& end, float radius,
                    uint32_t kindMask, const std::vector<DynamicObject*>* excluded);
    // The nearest object of the current pass's visible list that the segment hits.
    DynamicObject* RayPick(Vec3& hit, const Vec3& start, const Vec3& end, int* hitResult, uint32_t kindMask,
                           DynamicObject* excluded, bool skipBusy, Filter filter, void* user);
    int BoxQuery(const Vec3& boxMin, const Vec3& boxMax, std::vector<DynamicObject*>& out, uint32_t kindMask,
                 uint32_t stateMask);

    // --- factory, prototypes and list files (dynamic_object_factory.cpp) ---
    // An object of the class the kind word names, with its class defaults; null for an unknown word.
    static DynamicObject* CreateByKind(const char* kindWord);
    // Makes kindWord (upper case) create objects through factory; a later call for a word replaces
    // it. The characters, items and magic fill the table at start-up.
    static void RegisterKind(const char* kindWord, Factory factory);
    // An unregistered object of the definition (its kind word from the extension unless given);
    // null when the name, the kind or the definition gives none.
    // asker names who wanted the object (a table, a script) in the missing-definition line.
    static DynamicObject* CreateByName(const char* name, uint32_t kindMask, const char* kindWord,
                                       const char* asker = nullptr);
    // The class bits of the objects the definition name makes (its kind word from the extension);
    // none when no class takes that kind.
    static std::optional<uint32_t> KindMaskOf(const char* name);
    DynamicObject* CreateAndAdd(const char* name, bool add);
    // The object whose definition name is the reader's current element; it reads the rest.
    static DynamicObject* CreateFromChunk(ChunkReader& reader, uint32_t kindMask, const char* kindWord);
    // The location's list file; with no objects the file is deleted and the answer is false.
    bool WriteListFile(const char* path);
    // False (nothing changed) when the file does not exist.
    bool ReadListFile(const char* path, ProgressBar* progress, float target);
    void ReadList(ParconList* root, ProgressBar* progress, float target);
    void WriteSaveChunk(ChunkWriter& writer);
    void ReadSaveChunk(Chunk* list);

    int32_t previousIdCounter = 0;  // idCounter before the last id was given
    int32_t idCounter = 0;          // the last id given
    std::vector<DynamicObject*> objects;        // sorted by id; owned
    std::vector<DynamicObject*> passLists[2];   // visible objects of render pass 0 and 1
    std::vector<DynamicObject*> nearList;       // pass 0: near the view but not drawn
    std::vector<DynamicObject*> pendingRemoval; // sorted by id
    std::vector<DynamicObject*> pendingDelete;  // sorted by address, no duplicates
    Location* location;
    DynamicQuadBranch root;
    std::vector<DynamicQuadLeaf*> leafTable;  // row-major: row x cellsX + column
    int32_t cellsX = 0;
    int32_t cellsZ = 0;
    int32_t collectStamp = 1;
    int32_t visibleCellRange[4] = {0, 0, -1, -1};  // min column, min row, max column, max row

private:
    // The removals and deletions queued since the last frame step.
    void RunQueues();
    // Cells of the box x0..x1, z0..z1 clipped to the grid; false when it lies wholly outside.
    bool CellRange(float x0, float z0, float x1, float z1, int range[4]) const;
    DynamicQuadLeaf* Leaf(int column, int row) const {
        return leafTable[static_cast<size_t>(row) * static_cast<size_t>(cellsX) + static_cast<size_t>(column)];
    }
    void RemoveFromPassLists(DynamicObject* object);
    // After a list file or save: ids sorted, repeats and ids below 1 given fresh ones, the counter
    // at least the highest id.
    void RepairIds(const char* source);
    void ReadGroup(const int32_t* ids, int count);
    void SetHeroById(int32_t id);
};
