#pragma once
// The wall magic's short-lived companions and the location's lists of them: a spark emitter that
// strikes one actor near its point at random intervals, and a missile emitter that launches at a
// nearby actor or else at the ground around it. Both act only while their box is in view and are
// removed as soon as it leaves the view; neither is saved.

#include <cstdint>
#include <memory>

#include "events/fields/level_effect_list.h"
#include "foundation/math/vector.h"
#include "fx/core/fx_attachment.h"

class DynamicObject;
class Location;
class Missile;
class WallMissileList;
class WallSparkList;

class WallSparkEmitter {
public:
    WallSparkEmitter();
    virtual ~WallSparkEmitter() = default;
    WallSparkEmitter(const WallSparkEmitter&) = delete;
    WallSparkEmitter& operator=(const WallSparkEmitter&) = delete;

    // Stores the values, copies the spark effects and computes the view box.
    void Setup(const Vec3& centre, float reach, float heightBand, float damageValue, const FxAttachmentList& effects);
    // Life and interval; false when out of view or when the life is over.
    bool Update(float dt);
    // One spark at a random object of the mask near the point, when it is an actor.
    void Strike();
    void CollectVisible();
    void LeaveList() {}

    int32_t id = 0;
    uint8_t visible = 0;
    int32_t visibleStamp = 0;
    FxAttachmentList fxList;  // the spark effects
    WallSparkList* list = nullptr;
    int32_t targetMask = 0x0FF00000;
    float damage = 0.0f;  // of one spark
    Vec3 position = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    float height = 50.0f;
    Vec3 boxMin = {0.0f, 0.0f, 0.0f}, boxMax = {0.0f, 0.0f, 0.0f};
    float life = 0.0f;
    float elapsed = 0.0f;
    float interval;  // between 0.5 and 0.8 s when made
    int8_t damageKind = 0;
    int32_t ownerId = 0;
    uint8_t removed = 0;  // left the list; deleted when its walk ends
};

class WallMissileEmitter {
public:
    WallMissileEmitter();
    virtual ~WallMissileEmitter();
    WallMissileEmitter(const WallMissileEmitter&) = delete;
    WallMissileEmitter& operator=(const WallMissileEmitter&) = delete;

    // Stores the values, keeps a clone of the missile (when given) and computes the view box. A period
    // of 0 or less keeps the interval drawn at construction.
    void Setup(const Vec3& centre, float reach, float heightBand, Missile* missile, float seconds);
    bool Update(float dt);
    // One launch: at a random actor of the mask near the point, else at the ground around it.
    void Fire();
    void CollectVisible();
    void LeaveList() {}

    int32_t id = 0;
    uint8_t visible = 0;
    int32_t visibleStamp = 0;
    std::unique_ptr<Missile> prototype;  // cloned for each launch
    WallMissileList* list = nullptr;
    int32_t targetMask = 0x0FF00000;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    float height = 50.0f;
    Vec3 boxMin = {0.0f, 0.0f, 0.0f}, boxMax = {0.0f, 0.0f, 0.0f};
    float life = 0.0f;
    float elapsed = 0.0f;
    float interval;  // between 0.2 and 0.3 s when made
    int32_t ownerId = 0;
    int8_t damageKind = 0;
    uint8_t removed = 0;

private:
    // The ground shot when no actor is hit.
    void FireAtGround(DynamicObject* attacker);
};

// The two emitter lists differ only in their emitters.
template <class Emitter, class Self>
class WallEmitterList : public LevelEffectList<Emitter> {
public:
    using LevelEffectList<Emitter>::LevelEffectList;
    // Id, first place, list, view test.
    void Add(Emitter* emitter) {
        if (!emitter) return;
        this->Insert(emitter);
        emitter->list = static_cast<Self*>(this);
        emitter->CollectVisible();
    }
    // The oldest first; those that answer false are deleted.
    void Update(float dt) {
        this->Walk([dt](Emitter* emitter) { return emitter->Update(dt); });
    }
    // Before the frame's updates: the view test of every emitter.
    void FlushPending() {
        this->visibleVisuals.clear();
        this->ForEach([](Emitter* emitter) { emitter->CollectVisible(); });
    }
    void Destroy() { this->DeleteAll(); }
};

class WallSparkList : public WallEmitterList<WallSparkEmitter, WallSparkList> {
public:
    using WallEmitterList::WallEmitterList;
};

class WallMissileList : public WallEmitterList<WallMissileEmitter, WallMissileList> {
public:
    using WallEmitterList::WallEmitterList;
};
