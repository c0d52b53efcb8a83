#pragma once
// The base of every object that moves, animates or can be picked up, destroyed or killed: items,
// missiles, destructible objects and through them the actors. It owns a model tree, the effects on
// its bones, its positional sounds, a flight path while it is thrown or falls, and a walker on the
// location's walkable area, which tells it through AreaPosListener when the ground under it moves.
//
// The operations are kept in files by concern: dynamic_object.cpp (construction, names, matrix,
// visibility, update), dynamic_object_placement.cpp (placing, moving, picking, flights),
// dynamic_object_fx.cpp (attached effects, animation events, positional sounds),
// dynamic_object_model.cpp (model, animation, drawing, time scale), dynamic_object_definition.cpp
// (definition files and instance text), dynamic_object_save.cpp (save state).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "characters/objects/object_side.h"
#include "fx/core/effect_library.h"
#include "fx/core/fx_attachment.h"
#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"
#include "level/area.h"
#include "models/objects/game_object.h"

class AnimationEventData;
class AttachedFx;
class CalBone;
class ChunkReader;
class ChunkWriter;
struct Chunk;
class DynamicQuadLeaf;
class EffectInstance;
class EffectList;
class FlightPath;
class GUIMemo;
class LevelObject;
class ModelAnimation;
class ModelEffectDefinition;
class ModelEffectInstance;
class ModelNode;
class Stream;
struct AreaTriangle;
struct BuildingPlace;
struct LayerCallTable;
struct Segment;

class DynamicObject : public GameObject, public AreaPosListener {
public:
    DynamicObject();
    // Releases the prototype, the walker, the effects, the sounds, the model and the flight.
    ~DynamicObject() override;

    // --- GameObject overrides ---
    void SetPosition(const Vec3& p) override;
    Vec3& GetPosition(Vec3& out) override { return out = position; }
    void SetShiftY(float shift) override;
    float GetShiftY() override { return shiftY; }
    // The model matrix uses scale.x only.
    void SetScale(const Vec3& s) override;
    Vec3& GetScale(Vec3& out) override { return out = scale; }
    void Render(int passBits, int arg1, int arg2, int arg3) override;
    // The model tree's reflection layer with the location's environment texture, only when fully
    // opaque; the texture coordinates are scaled by 3 / scale.x.
    void RenderReflection(const Mat3& viewRotation, int alpha, float uShift, float vShift) override;
    // The model's shadow, only when fully opaque.
    void RenderShadow(uint32_t colour) override;
    // Flight step, timed shiftY change, turning, then the deferred matrix and grid-cell work.
    void Update() override;
    void Animate() override;
    void AnimateOffScreen() override;
    void UpdateScreenRect() override;
    // A new DynamicObject filled by CopyFrom.
    GameObject* Clone() override;
    bool CheckVisible() override;
    // The model's box under worldMatrix; without a model the position as a point box.
    bool GetBoundingBox(Vec3& min, Vec3& max, Mat34& matrix) override;
    const Mat34* GetWorldMatrix() override;
    // The model's pick shape with radius2, or radius3 when the fifth argument is set.
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool thirdRadius,
                int spare) override;
    // Translucent objects, and opaque ones with a later pass flag, are drawn after the opaque pass.
    bool IsTransparent() override;
    void PrepareRender(const Vec3& cameraPosition) override;
    bool UsesRealTimeLights() override;
    void SelectLights(LightManager* lights) override;
    // Then asks the location's registry to remove the object at its next step.
    bool SetOff(bool off) override;
    // Line 0 the runtime id, line 1 the quoted definition path (dynamic_object_debug.cpp).
    const char* DebugText(int line, char* buffer, GameObject* context) override;
    bool TestContentFlags(int8_t bits) override;
    void AddGeometryCounts(int& vertices, int& faces) override;
    // The per-instance keys of the dynamic-object list.
    bool ReadInstance(ParconCursor* cursor) override;
    uint32_t GetKindMask() override { return kindMask; }
    // Item labels and actor bars over the scene.
    void RenderOverlay() override {}

    // --- AreaPosListener: the region the walker stands in moved ---
    void MoveBy(const Vec3& displacement) override;
    // Turns the position about centre (x-z) and the heading with it.
    void RotateAbout(const Vec3& centre, float angle) override;

    // --- Own operations ---
    // Copies another object of the same class; subclasses chain to their base first.
    virtual void CopyFrom(const DynamicObject& other);
    // DescribeProperties for each set bit 1 .. 4096 of flags.
    virtual void DescribeAllProperties(GUIMemo* memo, uint32_t flags);
    // After the definition was read: resolves displayName.
    virtual void OnDefinitionLoaded();
    // One list of a definition file; false for a key the class does not read.
    virtual bool ReadDefinition(ParconCursor& cursor);
    // Replaces the instance's name (empty: none) and resolves displayName.
    virtual void SetOwnName(const char* name);
    // Replaces the definition's name (empty: none) and resolves displayName.
    virtual void SetBaseName(const char* name);
    // The run-time override, else the localised name; null when neither is set.
    virtual const char* GetLabel();
    // Reports the missing "obj." text when the strings name the object nowhere.
    void ReportNoDisplayName() const;
    // The instance lines of the list file.
    virtual void WriteInstance(Stream& out);
    // The editor carries the object to a point of a walkable area (the area object's triangle, or
    // the navigation map's with no area object).
    virtual void PlaceAt(LevelObject* areaObject, AreaTriangle* triangle, const Vec3& point);
    // Takes the walker's position when there is a walker.
    virtual void SnapToWalker();
    // Heading in degrees; the direction follows.
    virtual void SetYaw(float degrees);
    virtual float GetYaw() { return yaw; }
    // labelPoint and its screen position.
    virtual void UpdateScreenPoint();
    // PlayAnimation with name, fade time, repeat and speed only; true when one started.
    virtual bool PlayAnimationSimple(const char* name, float fadeTime, float repeat, float speed);
    // Places the object at the flight's current point; true while it keeps flying.
    virtual bool FollowFlight();
    // Places the object at the flight's end point; true (the flight is over).
    virtual bool EndFlight();
    // An animation event of the model tree (not the texture animation events, which the tree starts
    // itself): its type word, payload, the argument passed to the tree's update (the object whose
    // sounds the event plays; none: this one), and its ordinal.
    virtual void OnModelEvent(int32_t type, AnimationEventData* payload, void* argument, int32_t ordinal);
    // Called by DynamicObjectManager::Add: the attached effect instances finish starting.
    virtual void OnAddedToLocation();
    // Returns the walker, stops effects and hands the running ones to the level.
    virtual void OnRemovedFromLocation();
    // Destroys the effects it carries; those it placed in the level are let go there (LetGo).
    virtual void StopAllFx();
    // The walker's radius; 0 without walker.
    virtual float GetRadius();
    virtual void SetRadius(float value);
    // A plain dynamic object never dies.
    virtual bool IsDead() { return false; }
    // Appends the effect instances to draw this frame.
    virtual void CollectDrawnFx(std::vector<GameObject*>& drawList);
    // Moves the attached effects to their bones.
    virtual void UpdateFx();
    // Stops the attached effects whose caller tag shares a bit with mask (0: all); the model tree
    // calls it with 4 when one of the object's nodes is detached.
    virtual void StopFxByFlags(uint32_t mask);
    // Hands the running effects to an effect list (none: they are stopped).
    virtual void ReleaseFx(EffectList* list);
    // The run-time override, else the localised name; null when neither is set.
    virtual const char* GetName();
    virtual void OnLocationEntered() {}
    // Restocks the object's shop window; only actors keep shops.
    virtual void RestockShop() {}
    // Property 1 adds the name line to the memo.
    virtual void DescribeProperties(GUIMemo* memo, uint32_t property);
    virtual void UpdatePaused() {}
    virtual float GetHeight();
    virtual void SaveState(ChunkWriter& writer);
    // Resets, then reads every chunk from the reader's position with LoadStateChunk.
    virtual void LoadState(ChunkReader& reader);
    // One save chunk at the reader's position; false for a tag the class does not know.
    virtual bool LoadStateChunk(ChunkReader& reader);
    // One chunk of deferredChunks at the reader's position, read in AfterLoad.
    virtual bool LoadDeferredChunk(ChunkReader& /*reader*/) { return false; }
    // Repairs after all objects of the location are loaded.
    virtual void AfterLoad();
    // A saved "fxs" list: each record is attached again with caller tag 0 (ReattachSavedFx).
    void LoadFxList(Chunk* list);
    // The location became a village or stopped being one.
    virtual void OnVillageChanged() {}
    // The editor placed the object (a clone dropped by the designer).
    virtual void OnPlaced() {}

    // --- What fields, generators and missiles ask of any object ---
    // Damage: amount, source point, attacker, damage-kind bits, hit value, sixth value; the damage
    // taken. A plain object has no hit points and takes none (destructibles and actors override it).
    virtual float TakeDamage(float /*amount*/, const Vec3& /*from*/, DynamicObject* /*attacker*/,
                             uint32_t /*kindBits*/, int32_t /*hitParam*/, int32_t /*sixth*/) {
        return 0.0f;
    }
    // Adds the fraction of the maximum hit points; nothing for a plain object (DestructibleObject).
    virtual void HealFraction(float /*fraction*/) {}
    // The model effect of that name for the seconds (renewed when it runs); nothing without a model.
    virtual void ModelQueryByName(const char* name, float seconds) { StartModelEffect(name, seconds); }

    // --- Names ---
    // The run-time override; equal to displayName it is dropped.
    void SetName(const char* name);
    // ownName, else baseName, else definitionName; null when none is set.
    const char* RawName() const;
    // The same as a copy (empty when none).
    std::string CopyRawName() const;
    // Stores the path lower-cased and splits it into fileName, extensionDot, definitionName and
    // fileTag.
    void SetDefinitionPath(const std::string& path);

    // --- Sides ---
    // Replaces the side half of the kind mask; the class bits stay.
    void SetSide(uint32_t mask) { kindMask = (kindMask & 0xFFFFu) | (mask & kSideBits); }
    uint32_t GetSide() const { return kindMask & kSideBits; }
    // This object when its kind mask shares a bit with mask (class or side bits), else null.
    DynamicObject* HasSide(uint32_t mask) { return (kindMask & mask) ? this : nullptr; }

    // Starts a timed shiftY change (immediate for no time or a small difference).
    void SetShiftYOver(float target, float seconds);
    // The deferred grid-cell move, at once (after dropping items).
    void UpdateCellIfMoved();

    // --- Model, animation, drawing and time scale (dynamic_object_model.cpp); definition files
    // and instance text (dynamic_object_definition.cpp) ---
    // Reads the definition file (a game path); false when it cannot be read.
    virtual bool LoadDefinitionFile(const char* path);
    // Every list after the cursor to ReadDefinition, then OnDefinitionLoaded.
    void ReadDefinitionNodes(ParconCursor& cursor);
    // Hands each key list of an object entry to ReadInstance.
    void ReadInstanceNodes(ParconCursor& entry);
    ModelAnimation* PlayAnimation(const char* name, float fadeTime, float repeat, float speed, uint32_t tag1,
                                  uint32_t tag2, int32_t low, int32_t high, bool allSubModels);
    void SetAnimationSpeed(float factor);
    // Opacity 0 .. 1 (clamped) into targetAlpha, rounded up a little and never below 1; alpha
    // follows in the next Animate.
    void SetAlpha(float value);
    // Opaque enough to see, and not on a storey of a building that is not shown.
    virtual bool IsShown();
    // The building data of the walkable area under the walker: outside without a walker.
    ::BuildingPlace BuildingPlace() const;
    // Seconds until the target is reached; 0 when nothing changes.
    float ChangeTimeScale(float target, float transition, float total);
    ModelEffectInstance* StartModelEffect(const char* name, float duration);
    ModelEffectInstance* CallLayer(const char* name, float duration);
    void StartModelEffectRecord(ModelEffectDefinition* record, float duration);
    void CallByName(const char* name);
    // Death and a dead object's load: every node of the tree drops its model effects with a flag in
    // flag (1, REMOVE_ON_DIE). Resurrection: every node restarts its permanent layers with such a flag.
    void SetModelFlagA(uint8_t flag);
    void SetModelFlagB(uint8_t flag);
    // Moves timeScale towards its target, or counts the hold down and then returns to speed 1.
    void UpdateTimeScale(float frameSeconds);
    // alpha from targetAlpha and the fade of the ground the walker stands on.
    void UpdateAlpha();
    // inAmbientArea and areaAmbient from the environment zone under the position.
    void UpdateAreaLight();
    // The editor's debug views of the object: its three radii as upright cylinders, and the bone
    // chains of every skeleton of its model tree.
    void DrawRadii();
    void DrawSkeletons();
    void RenderShadowVolume(int frontFaces, int argument) override;
    // A light direction tipped down to at most 0.71 horizontally, then normalised.
    static Vec3 ClampLightDirection(Vec3 light);

    // --- Placement, movement, picking and flight (dynamic_object_placement.cpp) ---
    void SetDirection(const Vec3& vector);
    // Where the object stands this frame (the landing point of a running jump or straight flight).
    virtual Vec3 CurrentPosition();
    // The position of the object owning the root of the model tree; false without a location.
    bool GetRootPosition(Vec3& out);
    void EnsureWalker();
    void RemoveWalker();
    // Distance between the positions less both radii.
    virtual float DistanceTo(DynamicObject* other);
    float DistanceToPoint(const Vec3& point);
    // Lowest and highest point of the model; the object's height twice without one.
    virtual void VerticalExtent(float& low, float& high);
    // Distance from the model's centre to the segment; far away without a model.
    virtual float SegmentDistance(const Segment& segment);
    bool ThrowTo(const Vec3& target, float highestAngle, float gravity);
    bool ThrowArc(const Vec3& target, float angle, float gravity);
    bool Jump(float height, float landHeight, float gravity);
    bool FlyStraightTo(const Vec3& target, float speed);
    // Deletes the running flight path.
    void CancelFlight();
    // The per-frame flight step of Update.
    void StepFlight();

    // --- Attached effects and positional sounds (dynamic_object_placement.cpp) ---
    AttachedFx* StartFx(FxAttachment* definition, const char* name, int32_t callerTag, EffectSetup setup,
                        void* setupObject, int32_t setupValue, int32_t furtherValue, const char* firstBone,
                        const char* secondBone);
    void StartFxList(std::vector<FxAttachment*>& definitions, const char* name, int32_t callerTag, EffectSetup setup,
                     void* setupObject, int32_t setupValue, int32_t furtherValue, const char* firstBone,
                     const char* secondBone);
    int StartFxListAt(std::vector<FxAttachment*>& definitions, int mode, int32_t callerTag);
    bool StartFxCall(const char* name, int32_t callerTag);
    void StartPermanentFxByFlags(uint32_t mask);
    AttachedFx* AttachFx(EffectInstance* instance, ModelNode* node, CalBone* firstBone, CalBone* secondBone,
                         int32_t count, int mode);
    // AttachFx on the bones named on the model (none for a missing bone). The instance is the
    // object's from here: one that finds no bone is deleted.
    AttachedFx* AttachFxToBones(EffectInstance* instance, const char* firstBone, const char* secondBone,
                                int32_t count, int mode);
    int StopFxIf(bool (*test)(AttachedFx* record, uint32_t value), uint32_t value);
    // The same with mask 1, when an animation cycle of the tree ended.
    void StopFlaggedFx() { StopFxByFlags(1); }
    void StopFxByName(const char* name);
    // Effects whose state flags share a bit with the mask.
    void StopFxByState(uint32_t mask);
    // The attachments' state flag of effects stopped when the object leaves its location, or its
    // node its holder.
    static constexpr uint32_t kFxStopOnLeave = 4;
    // The location's effect list is removing a finished instance of this object.
    void ForgetFxInstance(EffectInstance* instance);
    // A copy's own effects: each of the other's owned effects that no caller tag started is started
    // anew on this object (those on bones come with the model tree's copy).
    void CopyOwnedFx(const DynamicObject& other);
    // A record read back from a save takes its place again (caller tag 0); one without instance is
    // freed. The object takes the record over.
    void ReattachSavedFx(AttachedFx* record);
    // After loading: the level records' instances join the location's effect list.
    void RelinkLevelFx();
    int32_t PlaySound3D(const char* file, bool loop, float radius, float volume, int32_t priority,
                        int32_t furtherValue, bool remember);
    bool StopSound3D(int32_t id);
    bool IsSoundPlaying(int32_t id);
    void UpdateSounds();
    void StopAllSounds();

    // kindMask class bits under the names the level and world code use.
    static constexpr uint32_t kKindItem = kKindItemBit, kKindToDestroy = kKindToDestroyBit,
                              kKindActor = kKindActorBit, kKindHeroClass = kKindHeroBit;
    static constexpr uint32_t kEnemySides = kSideEnemyGroup;
    // The action states of an actor that still counts as alive for witnesses and neighbours.
    static constexpr uint32_t kLivingActionStates = 0xFEECFF3Fu;
    static constexpr uint32_t kActionDead = 0x80;
    static constexpr uint8_t kUpdateLaunched = 0x1 | 0x2;  // updateFlags of a launched missile
    // The kind mask's bits as the hero control reads them: an item is usable, a destructible or an
    // actor attackable, an actor an enemy to weigh, an invisible-side object has no description.
    static constexpr uint32_t kObjectUsable = 0x1, kObjectAttackable = 0x8, kObjectEnemy = 0x10;
    static constexpr uint32_t kObjectNoDescription = 0x20000;  // the cursor shows no description
    // dirtyFlags bits: what a change makes the object recompute.
    static constexpr uint8_t kDirtyModelMatrix = 0x1, kDirtyGridCell = 0x2, kDirtyPassFlags = 0x4;
    // hiddenFlags bits.
    static constexpr uint8_t kHiddenFar = 0x1, kHiddenTranslucent = 0x2, kHiddenNoShadowState = 0x4;
    // uniqueId after which the counter starts again at 1.
    static constexpr int32_t kLastUniqueId = 0x7FFFFFFF;

    // --- Fields ---
    uint32_t kindMask = 0;       // class bits and side bits
    std::string definitionPath;  // lower-cased; empty for objects made in code
    std::string fileName;        // definitionPath after its last backslash
    size_t extensionDot = std::string::npos;  // the last '.' of fileName
    std::string definitionName;  // fileName without its extension
    std::string baseName;        // the definition's "name"
    std::string ownName;         // the instance's "name"
    uint32_t fileTag = 0;        // the first four characters of fileName, zero-padded
    const char* displayName = nullptr;  // localised name; points into the string table
    char nameMark = 0;           // the letter after the leading at sign of a marked localised name
    std::string nameOverride;    // set at run time; wins over displayName (empty: none)
    uint8_t nameOverrideGenerated = 0;  // generated, not saved as text
    Vec3 position = {0.0f, 0.0f, 0.0f};   // foot point
    Vec3 direction = {0.0f, 0.0f, 1.0f};  // facing (unit, horizontal)
    Vec3 upVector = {0.0f, 1.0f, 0.0f};
    float yaw = 0.0f;            // heading in degrees, kept with direction
    float screenX = 0.0f, screenY = 0.0f;  // last projected labelPoint
    Vec3 labelPoint = {0.0f, 0.0f, 0.0f};  // above the model, for labels and bars
    float shiftY = 0.0f;         // vertical offset added to the matrix only
    float shiftYTarget = 0.0f;
    float shiftYRate = 0.0f;     // units per second; 0: no change running
    AreaPos* walker = nullptr;   // owned by the walkable area; returned on removal
    Vec3 scale = {50.0f, 50.0f, 50.0f};
    Vec3 lightDirection = {0.0f, -1.0f, -1.0f};  // clamped light direction for the shadow
    uint32_t noShadowStates = kActionDead;  // action states without shadow
    uint32_t actionState = 1;    // meaning per subclass; 0x80 dead
    ModelNode* model = nullptr;  // owned
    uint8_t frozenLook = 0;      // drawn in the frozen style (magic effects)
    Mat34 worldMatrix = {};
    uint8_t worldMatrixValid = 0;
    FlightPath* flight = nullptr;  // owned
    DynamicQuadLeaf* gridCellLink = nullptr;  // kept by the registry's grid
    uint8_t dirtyFlags = kDirtyModelMatrix | kDirtyGridCell | kDirtyPassFlags;
    std::vector<int32_t> soundIds;  // positional sounds, sorted
    std::shared_ptr<FxAttachmentList> permanentFx;  // "fx", shared with clones
    std::vector<AttachedFx*> ownedFx;  // effects the object updates and draws; owned
    std::vector<AttachedFx*> levelFx;  // in the level's effect list, in the instances' creation order; records owned
    FxAttachmentList calledFx;  // "fxCall", sorted by name
    std::shared_ptr<LayerCallTable> layerCalls;  // "layerCall", shared with clones
    float fxParameter = 0.0f;    // not 0: handed to each new attached effect
    float radius = 12.0f;        // walker radius
    float radius2 = 8.0f;        // ray picking, debug circle
    float radius3 = 10.0f;       // ray picking on request
    void* deferredChunks = nullptr;  // chunk list kept for AfterLoad
    float yawSpeed = 0.0f;       // degrees per second
    int16_t keepFxOnRemove = 0;  // set by the registry when a removed object hands its effects on
    uint8_t targetAlpha = 255;   // requested opacity
    uint8_t alpha = 255;         // opacity used this frame: 0 hidden, 255 opaque
    uint8_t hiddenFlags = 0;     // kHidden* bits
    uint8_t inAmbientArea = 0;   // the area record under the position has an ambient colour
    uint32_t areaAmbient = 0;
    float timeScale = 1.0f;      // factor on the model's animation time
    float timeScaleTarget = -1.0f;  // negative: no change running
    float timeScaleTransition = 1.0f;  // seconds for a change of 1.0
    float timeScaleHold = 0.0f;  // seconds left before returning to 1
    float fxScale = 0.0f;        // modifier 2 of the effects the object starts
    uint8_t updateFlags = 0;     // kUpdateLaunched on launched missiles
    WeakRef<DynamicObject> prototype;    // the prototype it was cloned from or left; the cache's
    int32_t prototypeUsers = 0;  // in a prototype: the objects that use it
    int32_t uniqueId = 0;
    int32_t savedUniqueId = 0;   // uniqueId of the object this one was saved as
    uint8_t animationLock = 0;   // PlayAnimation refuses (while loading)
    int32_t nameRegeneration = 0;  // saved with "aun": the generated name is built again after loading
    uint8_t shown = 1;           // IsShown this frame

    // Kept by the registry.
    float queryDistance = 0.0f;   // written by the radius query
    uint16_t savedVisibility = 0; // both visible bytes, saved when a pass list is hidden
    int32_t nearFrame = 0;        // frame in which it was last near the view without being drawn
    uint8_t showOverlay = 0;      // draws its overlay (label, bars) after the scene
    // An owner outside the location keeps the object (a summoning spell's creature, the definitions'
    // cache's prototype, a destructible's drop item): the registry takes it out but never deletes
    // it, nor does the GUI's reset free its item cell.
    uint8_t keptByOwner = 0;

    // The last uniqueId given out, process-wide (tests set it to check the wrap).
    static int32_t lastUniqueId;

private:
    // displayName and nameMark from "obj." + the first set name.
    void ResolveDisplayName();
    // Pass flags from the model tree when they are stale.
    void UpdatePassFlags();
    // The no-shadow state, the distance flag and the shadow's projection.
    void UpdateShadowState();
};

// Registers the kind words of the character classes with the dynamic-object factory.
void RegisterCharacterKinds();
