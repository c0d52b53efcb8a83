#pragma once
// The root class of everything that lives in a location: static level objects, moving game objects
// and running effect instances. Its virtual operations are the contract between a placed object and
// the location, the two object managers, the renderer and the editor; their order is fixed here and
// subclasses only append. The class implements the operations that need no geometry; the others are
// pure virtual or empty hooks.

#include <cstddef>
#include <cstdint>

#include "foundation/containers/weak_ref.h"
#include "foundation/math/matrix.h"
#include "foundation/math/view_tests.h"

class GameObject;
class LightManager;
class Location;
class ParconCursor;
struct GroupMemberLink;

// Which manager owns an object (GameObject::classFlags).
enum : uint32_t {
    kLevelObjectClass = 1,
    kDynamicObjectClass = 2,
    kEffectInstanceClass = 4,
};

// Render groups of GameObject::contentFlags.
enum : int16_t {
    kOpaqueContent = 1,
    kBlendedContent = 0x3e,     // any of these sends the object to the sorted transparent list
    kReflectiveContent = 0x40,  // drawn by RenderReflection
};

// The render pass being built, the index into visibleInPass: 0 the normal view, 1 the water
// reflection.
int CurrentRenderPass();

class GameObject : public Referable {
public:
    GameObject() = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // The owning manager destroys objects through this.
    virtual ~GameObject();
    // On every dynamic object when its location is first entered and when the location's level
    // changes.
    virtual void OnLocationPrepare() {}
    virtual void SetPosition(const Vec3& position) = 0;
    virtual void OnPositionChanged(int) {}
    virtual Vec3& GetPosition(Vec3& out) = 0;
    virtual Vec3& GetWorldPosition(Vec3& out) { return GetPosition(out); }
    virtual void SetShiftY(float shift) = 0;
    virtual float GetShiftY() = 0;
    virtual void SetScale(const Vec3& scale) = 0;
    virtual void OnScaleChanged(int) {}
    virtual Vec3& GetScale(Vec3& out) = 0;
    virtual Vec3& GetWorldScale(Vec3& out) { return GetScale(out); }
    // Draws the object for one render group; called only when TestContentFlags(passBits) holds.
    virtual void Render(int passBits, int arg1, int arg2, int arg3) = 0;
    // The reflective layer (contentFlags 0x40), with texture offsets that move with the game time.
    virtual void RenderReflection(const Mat3& /*viewRotation*/, int /*alpha*/, float /*uShift*/, float /*vShift*/) {}
    // 2D drawing after the scene (bars and labels).
    virtual void RenderOverlay() {}
    virtual void Update() = 0;
    // Per-frame animation of an object seen this frame.
    virtual void Animate() = 0;
    // Advances the animation time of an object not seen this frame.
    virtual void AnimateOffScreen() = 0;
    // Writes screenRect from the object's box.
    virtual void UpdateScreenRect() {}
    virtual void RenderShadowVolume(int /*frontFaces*/, int /*arg*/) {}
    virtual void RenderShadow(uint32_t /*colour*/) {}
    virtual GameObject* Clone() = 0;
    // The editor's action key on the object under the cursor; most objects have none.
    virtual void EditorAction() {}
    // The view test of the current render pass.
    virtual bool CheckVisible() = 0;
    // Stores v for the current render pass and, with a location, stamps it with the location's
    // frame stamp so that it reads as stale in later frames.
    virtual void SetVisibleInPass(bool v);
    // The local box and the matrix that places it; false without one.
    virtual bool GetBoundingBox(Vec3& /*min*/, Vec3& /*max*/, Mat34& /*matrix*/) { return false; }
    virtual const Mat34* GetWorldMatrix();
    // Segment test from..to; squaredDistance (null: any hit) is the nearest hit so far, lowered on
    // a nearer one. Non-zero on a hit.
    virtual int RayPick(Vec3& /*hit*/, const Vec3& /*from*/, const Vec3& /*to*/, float* /*squaredDistance*/,
                        bool /*visibleOnly*/, int /*spare*/) {
        return 0;
    }
    virtual GameObject* GetTopObject() { return this; }
    virtual GroupMemberLink* GetGroupLink() { return nullptr; }
    // Whether the object list writer writes the object.
    virtual bool IsSaved() { return true; }
    // kRelation* bits: the same object; subclasses add the others.
    virtual int GetRelation(GameObject* other) { return other == this ? kRelationSame : 0; }
    static constexpr int kRelationSame = 0x1, kRelationParent = 0x2, kRelationChild = 0x4;
    static constexpr int kRelationGroup = 0x8, kRelationLeader = 0x10;  // same group or party; party leader
    virtual bool IsTransparent() { return (contentFlags & kBlendedContent) != 0; }
    // On every object of the frame's render list before the location sorts it.
    virtual void PrepareRender(const Vec3& /*cameraPosition*/) {}
    // True: lit by the device's dynamic lights; false: stored vertex colours, lighting off.
    virtual bool UsesRealTimeLights() { return false; }
    virtual void SelectLights(LightManager* /*lights*/) {}
    // state becomes 3 (off) or 1 (on again); never back to 0.
    virtual bool SetOff(bool off);
    // The editor's information line number line, written into buffer (kDebugTextSize bytes); null
    // past the last line.
    virtual const char* DebugText(int /*line*/, char* /*buffer*/, GameObject* /*context*/) { return nullptr; }
    static constexpr size_t kDebugTextSize = 256;
    // The file name of what the object shows, without its folders; null when it shows none.
    virtual const char* GetResourceName() { return nullptr; }
    // The byte is sign-extended, so 0x80 tests bits 7 to 15.
    virtual bool TestContentFlags(int8_t bits) { return (contentFlags & static_cast<int16_t>(bits)) != 0; }
    // Copies the kind word into buffer and returns it; null (buffer untouched) for the root class.
    virtual const char* GetTypeName(char* /*buffer*/) { return nullptr; }
    virtual uint32_t GetKindMask() { return 0; }
    // After the object was taken out of its container.
    virtual bool OnContainerLeft() { return false; }
    virtual void SetLocation(Location* newLocation) { location = newLocation; }
    virtual void OnDayTimeChanged() {}
    virtual uint8_t GetDefaultTimeMask() { return 0; }
    // Editor statistics.
    virtual void AddGeometryCounts(int& /*vertices*/, int& /*faces*/) {}
    // The per-instance keys of a dynamic object in the dynamic-object list.
    virtual bool ReadInstance(ParconCursor* /*cursor*/) { return false; }
    virtual Location* GetLocation() { return location; }

    // False without a location or when the stored result is from an earlier frame.
    bool IsVisibleInPass() const;
    // True when the mask (without bit 7) is 0, without a location, when the location has no current
    // time of day, or when the mask holds the location's time of day.
    bool IsActiveAtDayTime() const;

    int32_t id = 0;      // given at registration; 0 means unregistered
    int32_t fileId = 0;  // the "id" read from the level file
    uint32_t classFlags = 0;
    uint8_t visibleInPass[2] = {0, 0};  // per render pass; valid while frameStamp is current
    int32_t reserved0 = 0;
    int32_t cameraDistance = 0;  // written by the location when it sorts its render list
    // Set in state 3: the removal destroys the object.
    static constexpr int8_t kStateOff = 0x2;
    int8_t state = 0;            // 0 normal, 1 switched on again, 3 off
    int16_t contentFlags = 0;
    int8_t mirror = 0;            // also drawn in the water-reflection pass
    static constexpr uint8_t kRotateX = 0x1, kRotateY = 0x2, kRotateZ = 0x4;  // editRotateAxes
    uint8_t editRotateAxes = kRotateX | kRotateY | kRotateZ;
    uint8_t editPlaceFlags = 3;   // 1: snapped to the half-cell grid
    // timeMask: the day periods (SUNRISE 1, DAY 2, SUNSET 4, NIGHT 8) and whether it was given.
    static constexpr uint8_t kTimeGiven = 0x80, kTimePeriods = 0x7F;
    uint8_t timeMask = 0;          // 0: always
    Location* location = nullptr;  // not owned
    uint8_t castsShadow = 0;
    int32_t frameStamp = 0;
    int32_t reserved1 = 0;
    ScreenRect screenRect = {9999, 9999, -9999, -9999};  // empty until UpdateScreenRect
    // The visible byte ("vis"): 0 hides a dynamic object outside the editor, and the dynamic-object
    // queries skip it.
    uint8_t queryable = 1;
    uint8_t disabled = 0;  // switched off in the level data ("off"): the queries skip it
    // The order in which objects were made, never reused or changed. Lists that would otherwise
    // follow heap addresses (cells, draw ties, summoned creatures) use it, so that every run of the
    // same game draws and chooses alike.
    const uint64_t creationSequence = NextCreationSequence();

    // Orders by creationSequence.
    static bool MadeBefore(const GameObject* a, const GameObject* b) {
        return a->creationSequence < b->creationSequence;
    }

private:
    static uint64_t NextCreationSequence();
};
