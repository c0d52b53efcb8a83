#pragma once
// The missile: an arrow, a bolt, a spell's projectile or a wall piece that flies from a start point
// toward a target point, tests the stretch it flew at every step against the ground, the level's
// static objects and the dynamic objects, hurts what it meets, starts its effects and switches
// itself off when it stops. Owners keep a prototype read from a "MISSILE" definition; every shot
// clones it, launches the clone and hands it to the location's DynamicObjectManager.
//
// Definition keys (after the dynamic object's): "ang" [a [b]], "speed" min [max], "maxDist",
// "maxLife", "chuck", "handChuck", "fxFly", "fxHit", "fxMiss", "fxGround", "fxStop", "damageRange",
// "streak" length radius stops, "layer" name time, "puncture", "visOnWeapon", "targetType" sides...

#include <cstdint>
#include <string>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/math/vector.h"
#include "fx/core/fx_attachment.h"
#include "magic/spells/hit_handler_table.h"

class Actor;
class CalBone;
class MagicCallback;

// A missile's hit routine: (owner or none, the actor hit or none, the hit point, the parameter).
using MissileHitRoutine = MissileHitHandler;

class Missile : public DynamicObject {
public:
    Missile();
    // Frees the hit parameter when the missile owns it.
    ~Missile() override;
    Missile(const Missile&) = delete;
    Missile& operator=(const Missile&) = delete;

    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "MISSILE"; }
    // The definition-level fields only: a clone starts without owner, target, damage values,
    // exclusions, hit routine and skills.
    void CopyFrom(const DynamicObject& other) override;
    // Then the bones "chuck_0" and "hand_chuck_0" when no key named them.
    void OnDefinitionLoaded() override;
    bool ReadDefinition(ParconCursor& cursor) override;
    // The flight step: the stretch flown is tested and the hits dealt; false once maxLife is over.
    bool FollowFlight() override;
    // Past maxLife: stops the missile and ends the flight (true); else the step runs on (false).
    bool EndFlight() override;
    // The missile's chunks follow the dynamic object's only while it is in a location.
    void SaveState(ChunkWriter& writer) override;
    bool LoadStateChunk(ChunkReader& reader) override;
    // Then the excluded objects are found again by their ids.
    void AfterLoad() override;

    // Places the missile at from and starts its flight toward to, taking the shooter's values (none:
    // the definition's). False when no flight could be set up: the caller discards the missile.
    // Virtual so that the event fields' tests can watch their launches.
    virtual bool Launch(const Vec3& from, const Vec3& to, DynamicObject* target, Actor* shooter);
    // Area damage and recoil, the stop effects, then the missile switches itself off.
    void Stop();
    // Adds the object to the excluded ones. Index -1 searches first and answers false when it is there
    // already; any other index is where the sorted reference list takes it.
    bool Exclude(DynamicObject* object, int index);
    bool IsExcluded(const DynamicObject* object) const;
    // Clears the previous routine first; the parameter and the flag are kept only with a routine.
    void SetHitCallback(MissileHitRoutine routine, MagicCallback* parameter, bool owned);
    void ClearHitCallback();
    // Takes over the other missile's hit routine and parameter (a launched shot takes the record a
    // critical blow left on its prototype); the other is left without them. Nothing when it has none.
    void TakeHitCallback(Missile& from);
    // A miss nearer to the owner than its target makes the owner's AI move closer.
    void ReportShortMiss(const Vec3& point);
    // The attack value handed to a victim after the missile flew the distance; never below 20.
    float AttackValueAt(float distance) const;

    // The definition-level fields.
    Vec3 segmentStart = {0.0f, 0.0f, 0.0f};  // start of the stretch the next step tests
    float speedMin = 100.0f, speedMax = 100.0f;
    float launchAngle = 0.0f, farLaunchAngle = 0.0f;  // degrees; 0 flies straight
    float maxDist = 1000.0f;  // kept and saved; no rule reads it
    float maxLife = 10.0f;    // seconds of flight before the missile stops
    float damageRange = 0.0f;
    float recoilRange = 0.0f, recoilStrength = 0.0f, recoilThreshold = 0.0f;
    std::string layerName;  // model effect started on what the missile hits; empty: none
    float layerTime = 0.6f;
    CalBone* chuckBone = nullptr;      // fixes a loaded missile to the weapon
    CalBone* handChuckBone = nullptr;  // fixes a missile held in the hand
    std::string chuckBoneName, handChuckBoneName;  // what the definition named; empty: the defaults
    // Set at launch.
    int32_t ownerId = 0;
    uint32_t targetMask = 0;  // kind and side bits of what can be hit
    int32_t targetId = 0;
    float damage = 5.0f;      // per hit; per second in streak mode
    float attackValue = 0.0f;
    float distFactor = 1.0f;
    uint32_t damageKind = 0;
    uint8_t visOnWeapon = 1;
    // The excluded objects: references sorted by address for the queries, and their ids in the order
    // they came, which is what is saved.
    std::vector<DynamicObject*> excluded;
    std::vector<int32_t> excludedIds;
    FxAttachmentList fxFly, fxHit, fxMiss, fxGround, fxStop;
    float streakLength = 0.0f, streakRadius = 0.0f;
    uint8_t streakStops = 0;
    MissileHitRoutine hitCallback = nullptr;
    MagicCallback* hitParameter = nullptr;
    uint8_t ownsHitParameter = 0;
    uint8_t launchFlags = 3;  // bit 2: far shots take farLaunchAngle
    uint8_t spellMissile = 0;
    int16_t puncture = 0;     // hits left before the missile stops
    uint8_t skillIds[3] = {0, 0, 0};
    uint8_t skillCount = 0;

    // Streak mode meets at most this many objects in one step.
    static constexpr int kStreakObjects = 32;

private:
    // Hands the amount to the victim from the owner (none: no attacker), the attack value for the
    // distance flown; blocked (may be null) is set when the victim's skill prevented the damage.
    void DamageVictim(DynamicObject* victim, float amount, Actor* owner, int32_t* blocked, float distance);
    // The effects at the missile's position, only while it was seen in this pass.
    void StartEffects(const FxAttachmentList& list);
    // The flight's start point to its current point; 0 without a flight.
    float FlownDistance() const;
    Actor* FindOwner() const;
    bool StreakStep();
    // The bone of that name on the missile's own model; null without a model or a name.
    CalBone* FindOwnBone(const std::string& name) const;
};

// The object as a missile when it is one, else null.
Missile* AsMissile(GameObject* object);

// Registers the kind word "MISSILE" with the dynamic-object factory.
void RegisterMagicKinds();
