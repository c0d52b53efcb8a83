#pragma once
// A field effect: an area of a location that acts on the objects inside it at a fixed tick (damage,
// healing, belief, a status with effects), shown by cloned visual pieces (effect containers or
// animated models) and an optional looping sound. The concrete shapes derive from it; the manager
// (field_effect_manager.h) owns, updates, saves and removes them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/math/vector.h"

class Actor;
class ChunkReader;
class ChunkWriter;
class DynamicObject;
class FieldEffectManager;
class FxAttachment;
class LevelObject;
class Location;
class PlacedModel;
struct NavQuad;

class FieldEffect {
public:
    // phase
    enum : uint8_t { kStarting = 1, kRunning = 2, kStopping = 3 };
    // pieceKind
    enum : uint8_t { kNoPieces = 0, kEffectPieces = 1, kModelPieces = 2 };
    // The state mask of the object query: living objects only.
    static constexpr uint32_t kTargetStates = 0xFEECFF3Fu;

    FieldEffect();
    // Deletes the pieces, the prototype and the attachments, and stops the sound.
    virtual ~FieldEffect();
    FieldEffect(const FieldEffect&) = delete;
    FieldEffect& operator=(const FieldEffect&) = delete;

    // --- the kinds' operations ---
    // Removes the objects the shape does not cover. Base: keeps all.
    virtual void FilterTargets(std::vector<DynamicObject*>& /*found*/) {}
    // The frame step; false when the field is to be removed.
    virtual bool Update(float dt);
    // One act on the objects, for the whole intervals gathered.
    virtual bool Tick(float t);
    // The shape test of overlaps and casting. Base: inside the box, bounds included.
    virtual bool ContainsPoint(const Vec3& point);
    virtual void PlayStartAnimation(PlacedModel* piece);
    virtual void PlayIdleAnimation(PlacedModel* piece);
    virtual void PlayStopAnimation(PlacedModel* piece);
    // The four-character save type; 0: not saved.
    virtual int32_t TypeTag() { return 0; }
    virtual void WriteState(ChunkWriter& writer);
    // Base: every remaining child through ReadStateKey.
    virtual void ReadState(ChunkReader& reader);
    virtual void ReadStateKey(ChunkReader& reader);
    virtual void SetLocation(Location* /*location*/) {}

    // --- what the kinds and the manager use ---
    // Makes an effect piece straight and lasting when the field is straight, moves it to the point
    // and keeps it.
    void AppendVisual(const Vec3& point, std::unique_ptr<LevelObject> piece);
    // The manager, and its location for every piece.
    void SetManager(FieldEffectManager* owner);
    void Start();
    void EnterIdle();
    void BeginStop();
    bool VisualsFinished();
    // The view test; visible pieces go to the manager's visibleVisuals.
    void CollectVisible();
    // False when an overlapping field that takes precedence contains the point.
    bool OwnsPoint(const Vec3& point);
    // The "DAMAGE_FIELD" status on a touched actor.
    void ApplyStatus(Actor* actor);
    // Effect pieces are updated while visible; model pieces animate, hidden ones off screen.
    void UpdateVisuals();
    // The piece kind of the prototype's object kind.
    static uint8_t PieceKindOf(const LevelObject* object);
    // Out of every overlap list and out of the manager's visible pieces; the list removes it.
    void LeaveList();
    Location* OwnLocation() const;

    std::unique_ptr<LevelObject> prototype;  // a DevFx or PlacedModel whose clones are the pieces
    int32_t id = 0;
    int32_t soundId = 0;        // the looping 3D sound; 0 none
    uint8_t visible = 0;        // 0 not, 1 partly, 2 fully
    int32_t visibleStamp = 0;   // the location's frame stamp at the last view test
    uint8_t phase = kStarting;
    std::vector<std::unique_ptr<LevelObject>> pieces;
    std::vector<std::unique_ptr<FxAttachment>> fxList;  // started on each actor the status reaches
    std::optional<std::string> layer;      // "laye": the touched actor's model query
    std::optional<std::string> soundFile;  // "sndF"
    float soundVolume = 0.0f;              // 0 means 1.0
    float soundReach = 0.0f;               // 0 means 300.0
    int32_t soundPriority = 0;             // 0 means 5
    float moti = 0.0f;                     // time-scale target of touched actors
    std::vector<FieldEffect*> overlaps;    // sorted by address; not owned
    FieldEffectManager* manager = nullptr;
    int32_t targetMask = 16;               // kind and side mask of the query
    uint8_t pieceKind = kNoPieces;
    uint8_t fromAction = 0;
    std::optional<std::string> name;       // the handle of stop actions
    Vec3 position = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    float height = 50.0f;
    Vec3 boxMin = {0.0f, 0.0f, 0.0f}, boxMax = {0.0f, 0.0f, 0.0f};
    float life = 0.0f;
    float elapsed = 0.0f;
    float interval;                        // RandomWhole (0.1, 0.3) when made
    float damage = 0.0f;                   // per second
    float effectTime = 0.0f;               // duration factor of the status
    float healPercent = 0.0f;              // of the maximum hit points, per second
    float beliefPercent = 0.0f;            // of the maximum belief, per second
    uint8_t affectAll = 0;                 // heal and restore everyone found, damage none
    float fxScale = 0.0f;
    int32_t hitParam = 0;                  // not saved
    uint8_t immortal = 0;
    uint8_t straight = 0;
    int8_t damageKind = 0;                 // 1, 2 or 4
    uint8_t immunityBits = 0;
    int32_t ownerId = 0;                   // credited with the damage
    NavQuad* pathLink = nullptr;           // the walk-network level under the centre; not saved
    uint8_t removed = 0;                   // left the manager; deleted when its walk ends

protected:
    // The object of id ownerId among the actors, or none.
    DynamicObject* Attacker() const;
};

// A new field of the saved type ("CIRC", "WALL", "thun"), or none for any other tag.
FieldEffect* CreateFieldEffect(int32_t typeTag);
