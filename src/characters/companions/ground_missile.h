#pragma once
// The ground missile: a spell's projectile that runs along the ground through the nodes of the
// navigation map instead of flying. At every node it passes it widens its hit area (a navigation
// zone keyed by its unique id) around that node and leaves trail effects; at the last node it plays
// its stop effects, hands the trail to the area, which lives on for the record's lifetime, and
// switches itself off. The ground missile magic clones a prototype, starts it on a path, gives it a
// hit callback and adds it to the location.
//
// Definition keys (after the dynamic object's): "speed", "fxs", "fxFly", "fxStop".
// Save chunks (after the dynamic object's, in a location with a path): "path", "actI", "cbpr",
// "hitR", "acfx".

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/containers/dyn_array.h"
#include "fx/core/fx_attachment.h"

class GroundMissileHit;
class NavigationMap;
class NavZone;
class PriorityItem;
struct NavQuad;

using GroundMissilePath = DynArray<NavQuad*>;

class GroundMissile : public DynamicObject {
public:
    GroundMissile();
    ~GroundMissile() override;
    GroundMissile(const GroundMissile&) = delete;
    GroundMissile& operator=(const GroundMissile&) = delete;

    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "GROUNDMISSILE"; }
    // The dynamic object's copy, speed and the three effect lists; never path, callback or trail.
    void CopyFrom(const DynamicObject& other) override;
    bool ReadDefinition(ParconCursor& cursor) override;
    // The move along the path; at its end the finish, and the missile switches itself off. One
    // without a path (a saved node that no longer exists) only switches itself off.
    void Update() override;
    void SaveState(ChunkWriter& writer) override;
    bool LoadStateChunk(ChunkReader& reader) override;
    // Then heads for the saved target node again.
    void AfterLoad() override;

    // Takes the path over and sets out from its first node toward its second, playing "fly" with
    // the fly effects. A missing path, or one of fewer than two nodes, is refused and stays with the
    // caller.
    bool Start(std::unique_ptr<GroundMissilePath>& nodes);
    // Takes the callback over (none: the missile harms nothing and leaves no area).
    void SetHitCallback(GroundMissileHit* callback);
    // Moves speed x frame time along the path, passing every node within reach; false when the
    // last node is reached.
    bool Move();
    // The node at targetIndex is passed: the missile heads for the next one, widens its area
    // around the passed node and leaves its trail there. False at the last node.
    bool NextNode();
    // The trail goes to the hit area (or is stopped without one) and the stop effects play here.
    void Finish();

    // The key of the missile's hit area in the navigation map.
    uintptr_t AreaKey() const { return static_cast<uintptr_t>(static_cast<uint32_t>(uniqueId)); }
    // The trail instances still running in the location's effect list, in the order they started.
    std::vector<EffectInstance*> TrailInstances() const;

    int32_t targetIndex = 1;  // "actI": the path node it heads for
    // "path": the nodes' packed ids, each found again in the location's map when the missile comes
    // to it. Kept as quads, a rebuild of the map (Shift+G) would leave them freed for the run and
    // for a save; the nodes a rebuilt map lacks end the run.
    std::optional<std::vector<int32_t>> path;
    std::unique_ptr<GroundMissileHit> hitCallback;  // "cbpr"
    Vec3 targetPoint = {0.0f, 0.0f, 0.0f};
    float speed = 300.0f;  // units per second
    FxAttachmentList fxs, fxFly, fxStop;
    // "acfx": the trail effects left so far, by their ids in the location's effect list (the list
    // owns them and may end them first). Made by Start, handed to the hit area by Finish.
    std::optional<std::vector<int32_t>> trailFx;

private:
    NavigationMap* Map() const;
    // The path's node at index found in the map; none past the path or when the map lacks it.
    NavQuad* Node(int32_t index) const;
    void HeadFor(const Vec3& point);
    void LoadPath(ChunkReader& reader);
    void LoadHitArea(ChunkReader& reader);
    void LoadTrail(ChunkReader& reader);
};

// The object as a ground missile when it is one, else null.
GroundMissile* AsGroundMissile(GameObject* object);
