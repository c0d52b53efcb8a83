#pragma once
// Stand-in for the dynamic object until the characters land: what the GUI asks of the hero and of
// items, and what the effect lists read of an object that owns effect instances. It stays abstract;
// the object kinds come with the characters.

#include <cstdint>

#include "models/game_object.h"

#include <string>
#include <vector>

#include "foundation/vector.h"

class ChunkReader;
class ChunkWriter;
class DynamicQuadLeaf;
struct AreaTriangle;
class LevelObject;
class Stream;
struct Segment;

class AnimationEventData;
class EffectInstance;
class ModelNode;
class GUIMemo;

class DynamicObject : public GameObject {
public:
    DynamicObject() { classFlags |= kDynamicObjectClass; }
    // Releases the object's use of its prototype.
    ~DynamicObject() override;

    // What the registry, its factory and its list files need until the characters land: a concrete
    // object with a position, a heading, a scale and a definition name; it draws nothing.
    void SetPosition(const Vec3& p) override { position = p; }
    Vec3& GetPosition(Vec3& out) override { return out = position; }
    void SetShiftY(float shift) override { shiftY = shift; }
    float GetShiftY() override { return shiftY; }
    void SetScale(const Vec3& s) override { scale = s; }
    Vec3& GetScale(Vec3& out) override { return out = scale; }
    void Render(int, int, int, int) override {}
    // Follows its position into the grid cell under it, the way a moved object does.
    void Update() override;
    void Animate() override {}
    void AnimateOffScreen() override {}
    // A new object of the same class with the same state (CopyFrom).
    GameObject* Clone() override;
    // Without a model the object counts as seen wherever it stands.
    bool CheckVisible() override {
        SetVisibleInPass(true);
        return true;
    }
    // Asks the location's registry to remove the object at its next step.
    bool SetOff(bool off) override;
    // The per-instance keys "id", "pos", "ang", "scale", "off" and "name".
    bool ReadInstance(ParconCursor* cursor) override;
    uint32_t GetKindMask() override { return kindMask; }

    // Copies the definition, placement and prototype of another object (its users grow by one).
    virtual void CopyFrom(const DynamicObject& other);
    // Parses the definition file (a game path); false when it cannot be read.
    virtual bool LoadDefinitionFile(const char* path);
    // Hands each key list of an object entry to ReadInstance.
    void ReadInstanceNodes(ParconCursor& entry);
    // The instance lines of the list file.
    virtual void WriteInstance(Stream& out);
    // The object's save chunks; the first is "file", the definition name.
    virtual void SaveState(ChunkWriter& writer);
    // Every chunk from the reader's position to LoadStateChunk.
    virtual void LoadState(ChunkReader& reader);
    // One save chunk at the reader's position; false for a tag the class does not know.
    virtual bool LoadStateChunk(ChunkReader& reader);
    virtual void AfterLoad() {}
    virtual void OnAddedToLocation() {}
    virtual void OnRemovedFromLocation() {}
    // Frees what the object holds of its location (attached effects; actors drop carried objects).
    virtual void ReleaseLocation() {}
    virtual void UpdatePaused() {}
    // Item labels and actor bars over the scene.
    virtual void DrawOverlay() {}
    virtual void OnLocationEntered() {}
    // The editor placed the object (a clone dropped by the designer).
    virtual void OnPlaced() {}
    // Stand-in until the characters land: the editor carries the object to a point of a walkable
    // area (the area object's triangle, or the navigation map's with no area object); it takes the
    // point as its position and follows it into the grid cell.
    virtual void PlaceAt(LevelObject* areaObject, AreaTriangle* triangle, const Vec3& point);
    // Takes the position of its place on the walkable area; there is none yet.
    virtual void RefreshPosition() {}
    // The radius of its place on the walkable area; 0 without one.
    virtual float GetRadius() { return 0.0f; }
    // Where the object stands this frame (stand-in: its position).
    virtual Vec3 CurrentPosition() { return position; }
    // Distance from the model's bounds to the segment; far away without a model.
    virtual float SegmentDistance(const Segment& /*segment*/) { return 1000000000.0f; }
    // Lowest and highest point of the model; the object's height twice without one.
    virtual void VerticalExtent(float& low, float& high) { low = high = position.y; }

    // kindMask bits; the side is in the upper 16 bits.
    static constexpr uint32_t kKindItem = 0x1, kKindToDestroy = 0x8, kKindActor = 0x10, kKindHeroClass = 0x20;
    static constexpr uint32_t kEnemySides = 0x0FF00000;  // every ENEMY side of the upper bits
    uint32_t kindMask = 0;  // kKind* bits and the side
    std::string definitionPath;   // lower-cased; empty for objects made in code
    std::string ownName;          // the instance's "name"
    Vec3 position = {0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;             // heading in degrees
    float shiftY = 0.0f;
    Vec3 scale = {50.0f, 50.0f, 50.0f};
    // The action states of an actor that still counts as alive for witnesses and neighbours.
    static constexpr uint32_t kLivingActionStates = 0xFEECFF3Fu;
    static constexpr uint32_t kActionDead = 0x80;
    uint32_t actionState = 1;     // 0x80 dead
    DynamicQuadLeaf* gridCellLink = nullptr;  // kept by the registry's grid
    float queryDistance = 0.0f;   // written by the radius query
    uint16_t savedVisibility = 0; // both visible bytes, saved when a pass list is hidden
    int32_t nearFrame = 0;        // frame in which it was last near the view without being drawn
    uint8_t showOverlay = 0;      // draws its overlay (label, bars) after the scene
    DynamicObject* prototype = nullptr;  // the prototype it was cloned from or left
    int32_t prototypeUsers = 0;   // in a prototype: the objects that use it

    // True once the object's death has completed; a plain dynamic object never dies.
    virtual bool IsDead() { return false; }
    // Appends the parts of the object's description that the flag bits 1 .. 0x1000 select to the
    // memo; this stand-in has none to write.
    // The location became a village or stopped being one.
    virtual void OnVillageChanged() {}
    virtual void DescribeAllProperties(GUIMemo* /*memo*/, uint32_t /*flags*/) {}

    // The location's effect list is removing a finished instance of this object; the object's own
    // attachment records are not kept by this stand-in.
    void ForgetFxInstance(EffectInstance* /*instance*/) {}
    // Stops the attached effects whose state flags share a bit with mask (0: all); the model tree
    // calls it with 4 when one of the object's nodes is detached. This stand-in keeps none.
    virtual void StopFxByFlags(uint32_t /*mask*/) {}
    // The same with mask 1, when an animation cycle of the tree ended.
    void StopFlaggedFx() { StopFxByFlags(1); }

    // An animation event of the object's model tree (not the texture animation events, which the
    // tree starts itself): its type word, payload, the argument the object passed to the tree's
    // update, and the event's ordinal. This stand-in handles none.
    virtual void OnModelEvent(int32_t /*type*/, AnimationEventData* /*payload*/, void* /*argument*/,
                              int32_t /*ordinal*/) {}

    // --- What the hero control asks of any dynamic object (stand-ins until the characters land) ---
    // Opacity 0 .. 1 (clamped) into alpha.
    void SetAlpha(float value);
    // Drawn this frame and not hidden.
    virtual bool IsShown() { return alpha != 0 && state != 3; }
    // Distance between the two positions (radii are not known to this stand-in).
    virtual float DistanceTo(DynamicObject* other);
    // objectFlags bits the hero control reads.
    static constexpr uint32_t kObjectUsable = 0x1, kObjectAttackable = 0x8, kObjectEnemy = 0x10;
    static constexpr uint32_t kObjectNoDescription = 0x20000;  // the cursor shows no description
    uint32_t objectFlags = 0;                                  // kObject* bits

    ModelNode* model = nullptr;  // the model tree; not owned by this stand-in
    uint8_t alpha = 255;         // opacity used this frame: 0 hidden, 255 opaque
    // dirtyFlags bits: what a model change makes the object recompute.
    static constexpr uint8_t kDirtyModelMatrix = 0x1, kDirtyGridCell = 0x2, kDirtyPassFlags = 0x4;
    uint8_t dirtyFlags = kDirtyModelMatrix | kDirtyGridCell | kDirtyPassFlags;

    // --- What fields, generators and missiles ask of any object (stand-ins until the characters land) ---
    // Damage (destructible objects): amount, source point, attacker, damage-kind bits, hit value,
    // sixth value; the damage taken. Stand-in: takes none.
    virtual float TakeDamage(float /*amount*/, const Vec3& /*from*/, DynamicObject* /*attacker*/,
                             uint32_t /*kindBits*/, int32_t /*hitParam*/, int32_t /*sixth*/) {
        return 0.0f;
    }
    // Adds the fraction of the maximum hit points. Stand-in: nothing.
    virtual void HealFraction(float /*fraction*/) {}
    // A named query with a value for the object's model. Stand-in: nothing.
    virtual void ModelQueryByName(const char* /*name*/, float /*value*/) {}
    // Moves the time scale to target over fadeTime and holds it until total has passed. Stand-in:
    // takes the target and the hold at once.
    virtual void ChangeTimeScale(float target, float /*fadeTime*/, float total) {
        timeScale = target;
        timeScaleHold = total;
    }
    float timeScale = 1.0f;      // stand-in: the time scale fields compare before changing it
    float timeScaleHold = 0.0f;  // stand-in: seconds the time scale is still held
    float fxScale = 0.0f;        // modifier 2 of the effects the object starts
    uint8_t updateFlags = 0;     // launched missiles get bits 1 and 2

    // Drawing in the location's passes. A translucent object always goes to the later passes.
    bool IsTransparent() override { return alpha < 255 || GameObject::IsTransparent(); }
    // Appends the visible objects attached to this one; the stand-in carries none.
    virtual void AddAttachmentsToDrawList(std::vector<GameObject*>& /*drawList*/) {}
};
