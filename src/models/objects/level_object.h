#pragma once
// The static 3D object of a location (kind word "BASE") and the base of every kind the level-object
// manager holds: placed models, editor markers, groups, buildings, light shafts. It adds a position
// with a separate vertical shift, angles, a kind mask, a world box with its shadow footprint, a
// name, its terrain vertex, group and sector links, and an optional move target. The operations it
// appends follow those of GameObject in a fixed order; subclasses append after them.
//
// The object text form (the keys every kind writes into the level file) and the saved state live in
// object_text_form.cpp.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/containers/dyn_array.h"
#include "models/objects/game_object.h"

class ChunkReader;
class ChunkWriter;
class ObjectContainer;
class SectorLeaf;
class Stream;
class TerrainVertex;
class SubMesh;

// A glide toward a point, started by SetMoveTarget.
struct MoveTarget {
    Vec3 target;
    float speed = 0.0f;   // units per second
    int32_t eventId = 0;  // started on arrival; 0 none
};

// Receives the offset and size of a located colour block before it is applied.
using VertexColourCallback = void (*)(int offset, int size, void* user);

class LevelObject : public GameObject {
public:
    LevelObject();
    ~LevelObject() override;

    void SetPosition(const Vec3& newPosition) override;
    Vec3& GetPosition(Vec3& out) override;
    // Through the group link when grouped; otherwise the position raised by shiftY.
    Vec3& GetWorldPosition(Vec3& out) override;
    void SetShiftY(float shift) override;
    float GetShiftY() override { return shiftY; }
    void OnPositionChanged(int) override { OnTransformChanged(); }
    void OnScaleChanged(int) override { OnTransformChanged(); }
    // GetScale, times the container's own scale when grouped.
    Vec3& GetWorldScale(Vec3& out) override;
    // One step toward the move target.
    void Update() override;
    void AnimateOffScreen() override {}
    GameObject* Clone() override { return nullptr; }
    const Mat34* GetWorldMatrix() override;
    GameObject* GetTopObject() override;
    GroupMemberLink* GetGroupLink() override { return groupLink; }
    // The state rule, then a removal request to the location's manager; false for an object that is
    // not registered there (nothing is queued).
    bool SetOff(bool off) override;
    const char* GetTypeName(char* buffer) override;
    uint32_t GetKindMask() override { return kindMask; }

    virtual void SetAngles(const Vec3& newAngles);
    virtual Vec3& GetAngles(Vec3& out);
    // angles plus the container's own angles (not its world angles) when grouped.
    virtual Vec3& GetWorldAngles(Vec3& out);
    virtual void SetAngleX(float angle);
    virtual float GetAngleX() { return angles.x; }
    virtual void SetAngleY(float angle);
    virtual float GetAngleY() { return angles.y; }
    virtual void SetAngleZ(float angle);
    virtual float GetAngleZ() { return angles.z; }
    // After each step toward a move target.
    virtual void OnMovedBy(const Vec3& /*displacement*/) {}
    virtual void OnAnglesChanged(int) { OnTransformChanged(); }
    // Placement, box, footprint, time mask, pick bits, mirror and name; not identity, location,
    // links, state or move target.
    virtual void CopyFrom(const LevelObject& other);
    // Stored vertex colours from the location's lights.
    virtual void ComputeLighting() {}
    virtual void OnRegistered() {}
    virtual void OnUnregistered(bool /*destroying*/) {}
    virtual void DetachFromGroup();
    // Recomputes the world box, its centre, radius and shadow footprint and re-sorts the object into
    // the manager's sectors; without a box the box shrinks to the position and false is returned.
    virtual bool OnTransformChanged();
    virtual void UpdateShadowFootprint();
    // Editor: steps through the materials of a picked sub-mesh.
    virtual void CycleSubMeshMaterial(SubMesh* /*subMesh*/, bool /*forward*/) {}
    // The editor steps the picked part (the ray pick's answer) forward or back; nothing by default.
    virtual void StepPart(int32_t /*part*/, bool /*forward*/) {}
    virtual const Mat34* GetLocalMatrix();
    virtual void InvalidateMatrix() {}
    virtual bool CastsShadow() { return false; }
    virtual void OnMoveStarted() {}
    virtual void OnMoveStopped() {}
    // The common keys of the object text form; subclasses write theirs after these.
    virtual void WriteText(FILE* file, int);
    // BeginRead, ReadKey for every key list of the entry from the cursor on, EndRead. colours is the
    // level's colour stream, handed on to ReadKey.
    virtual void ReadText(ParconCursor& entry, Stream* colours);
    // One key list (cursor on its name); false for a key this class does not know.
    virtual bool ReadKey(ParconCursor& key, Stream* colours);
    virtual void ApplyVertexColours(const uint8_t* /*buffer*/, VertexColourCallback /*callback*/, void* /*user*/) {}
    virtual bool ReadVertexColours(Stream* /*stream*/) { return false; }
    virtual void StoreVertexColours(uint8_t* /*buffer*/, int& /*position*/) {}
    virtual void WriteVertexColours(FILE* /*file*/) {}
    virtual void LocateVertexColours(const uint8_t* /*buffer*/, int& /*position*/, int /*end*/) {}
    virtual int GetVertexColoursSize() { return 0; }
    virtual void BeginRead() {}
    virtual void EndRead() {}
    // After the list reader read, registered and placed the object.
    virtual void OnPlaced() {}
    // After the whole object list was read.
    virtual void OnListLoaded() {}
    // kCamera* bits.
    virtual uint8_t GetCameraFlags() { return 0; }
    // GetCameraFlags bits: the camera ray may not pass (the camera is pulled in), the object answers
    // the manager's camera-obstacle query, the camera ray crossing it sets coversView.
    static constexpr uint8_t kCameraBlocks = 0x1, kCameraObstacle = 0x2, kCameraCoversView = 0x4;
    // The hero's screen rectangle, every frame.
    virtual void CheckObstruction(const ScreenRect& /*heroRect*/) {}
    // After every CheckObstruction of the frame.
    virtual void UpdateFade() {}
    // Editor-only objects are drawn outside edit mode only when true.
    virtual bool IsShownInGame() { return false; }
    virtual bool HitCollisionMesh(Vec3& /*hit*/, const Vec3& /*from*/, const Vec3& /*to*/, float* /*squaredDistance*/) {
        return false;
    }
    virtual bool HitCutPaths(Vec3& /*hit*/, const Vec3& /*from*/, const Vec3& /*to*/, float* /*squaredDistance*/) {
        return false;
    }
    virtual bool HitPaths(Vec3& /*hit*/, const Vec3& /*from*/, const Vec3& /*to*/, float* /*squaredDistance*/) {
        return false;
    }
    virtual int GetPathMeshFlags() { return 0; }
    // Objects fading above 0 are not picked.
    virtual float GetFadeAmount() { return 0.0f; }
    // The list reader destroys the object right after reading it.
    virtual bool ShouldDiscard() { return false; }
    virtual bool HasSaveState() { return false; }
    // The "id" element first; subclasses add theirs after it.
    virtual void SaveState(ChunkWriter& writer);
    // LoadStateElement for every element from the current one to the end of the list.
    virtual void LoadState(ChunkReader& reader);
    virtual bool LoadStateElement(ChunkReader& /*reader*/) { return false; }

    // An empty name counts as none. Through the manager (throughManager with a location) the name
    // index stays sorted.
    void SetName(const char* newName, bool throughManager);
    // Null when the object has no name.
    const char* GetName() const { return name.empty() ? nullptr : name.c_str(); }
    void SetMoveTarget(const Vec3& target, float speed, int eventId);
    void ClearMoveTarget();
    // Moves the object into the vertex's list (nothing when it is already there).
    void SetTerrainCell(TerrainVertex* vertex);
    void LeaveTerrainCell();
    // Takes the object out of its container and fixes it to the terrain under it; a container left
    // without members is removed. False when the object is not grouped.
    bool LeaveContainer();
    // True when the link and the object's own link name the same container.
    bool IsInSameGroup(const GroupMemberLink* link) const;
    // (sin y, 0, cos y) of the yaw angle.
    Vec3& GetFacing(Vec3& out) const;
    // The container of a grouped object, else null.
    ObjectContainer* GetContainer() const;

    Vec3 position = {0.0f, 0.0f, 0.0f};
    float shiftY = 0.0f;  // added to y for the world position and the world matrix
    Vec3 angles = {0.0f, 0.0f, 0.0f};
    // kindMask bits of the level object kinds. A container is written by the object list writer even
    // when it occupies no sector cell; every editor marker carries kKindEditorMarker beside its own bit.
    static constexpr uint32_t kKindContainer = 0x1, kKindModel = 0x2, kKindEditorMarker = 0x4, kKindDevFx = 0x8;
    static constexpr uint32_t kKindDevLight = 0x10, kKindDevSound = 0x20, kKindDevPoint = 0x40, kKindDevWater = 0x80;
    static constexpr uint32_t kKindDevActiveBox = 0x100, kKindDevPathControl = 0x200, kKindDevInvisModel = 0x400;
    static constexpr uint32_t kKindBuild = 0x800, kKindShaft = 0x1000;
    uint32_t kindMask = 0;  // set by subclasses; queries accept an object when any bit matches
    Vec3 boxMin = {0.0f, 0.0f, 0.0f}, boxMax = {0.0f, 0.0f, 0.0f};  // world, axis-aligned
    Vec3 boxCentre = {0.0f, 0.0f, 0.0f};
    float boxRadius = 0.0f;
    float footprintMin[2] = {0.0f, 0.0f}, footprintMax[2] = {0.0f, 0.0f};  // (x, z) of the shadow on y = 0
    uint8_t buildPartBits = 0;  // WALL 1, FLOOR 2, STAIR 4, OUTER 16
    std::string name;           // empty: none
    int32_t reserved[4] = {0, 0, 0, 0};
    int32_t memberTag = 0;  // the low byte travels into the group link (bit 1: floors the level above)
    uint8_t coversView = 0;  // the camera ray crosses an object with camera flag 4
    // pickBits bits, the filters of the manager's ray picks.
    static constexpr uint8_t kPickPlacedModel = 0x1, kPickModelObject = 0x2, kPickActiveBox = 0x10;
    uint8_t pickBits = 0;    // a ray pick accepts the object when these share a bit with its filter
    TerrainVertex* terrainCell = nullptr;  // not owned
    GroupMemberLink* groupLink = nullptr;  // not owned
    DynArray<SectorLeaf*> sectorCells;     // kept by the manager
    std::unique_ptr<MoveTarget> moveTarget;
};

// The (x, z) rectangle that the box's eight corners cover when carried along direction onto the
// plane y = height. A corner whose line runs parallel to the plane repeats the previous point ((0, 0)
// for the first).
void ShadowFootprint(const Vec3& boxMin, const Vec3& boxMax, float outMin[2], float outMax[2], float height,
                     const Vec3& direction);
// Where the line through p and e meets the plane y = height; false when the line is parallel to it.
bool ProjectToPlaneY(Vec3& out, float height, const Vec3& p, const Vec3& e);
// The object's world matrix; the placed model hands it to its animated model.
const Mat34* WorldMatrixOf(LevelObject* object);
