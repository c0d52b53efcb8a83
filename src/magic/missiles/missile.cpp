/*
 * Flies a missile, finds what it meets on each step, and deals its damage, effects and hit
 * routine. ReadDefinition fills the fixed values, CopyFrom carries them to a clone, and Launch
 * adds what depends on the shooter and starts the flight. FollowFlight then tests the stretch just
 * flown, or StreakStep the tail of a beam, until a hit or EndFlight leads to Stop with its area
 * damage. The exclusion list keeps the shooter and earlier victims out of later tests. Owner and
 * victims are held by id or weak reference, since a hit can delete them.
 */
#include "magic/missiles/missile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/objects/flight_path.h"
#include "characters/objects/object_side.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/spells/magic_callback.h"
#include "magic/skills/skill.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "world/location/location.h"

namespace {

constexpr float kThrowGravity = 500.0f;
constexpr float kFarAway = 1000000000.0f;  // the nearest-hit distance before any test
constexpr uint32_t kAreaStates = 0xFEECFF3Fu;
constexpr int kMissilePickMask = 8;       // level objects that stop missiles

float Distance(const Vec3& a, const Vec3& b) {
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Each entry is cloned against the new owner's model, and null entries are dropped. The target
// list is emptied first, so it must not be the same list as the source.
void CloneList(const FxAttachmentList& from, FxAttachmentList& to, SkeletalModelInstance* model) {
    to.clear();
    for (const auto& entry : from)
        if (entry) to.push_back(entry->Clone(model));
}

// The keys of a missile's definition (its own file, or inline in a weapon's or a spell's).
constexpr auto kMissileKeys = MakeKeyTable("missile", "*.missile *.weapon *.spell *.actor *.hero *.helper *.demon",
    "ang", "speed", "maxDist", "maxLife", "chuck", "handChuck", "fxFly", "fxHit", "fxMiss", "fxGround", "fxStop",
    "damageRange", "streak", "layer", "puncture", "visOnWeapon", "targetType");
const KeyTableRegistration kMissileKeysRegistered(kMissileKeys);

}  // namespace

Missile::Missile() {
    kindMask |= kKindMissileBit;
    castsShadow = 0;
}

// The hit parameter is a raw pointer that this missile may own, so it is freed here when the
// ownership flag is set.
Missile::~Missile() { ClearHitCallback(); }

GameObject* Missile::Clone() {
    auto* copy = new Missile;
    copy->CopyFrom(*this);
    return copy;
}

// Carries over what the definition set, not what belongs to one shot: the owner, attack value,
// exclusions and hit callback are not copied here. A callback's parameter can have a single owner,
// so it moves with TakeHitCallback instead.
void Missile::CopyFrom(const DynamicObject& other) {
    DynamicObject::CopyFrom(other);
    const auto* source = dynamic_cast<const Missile*>(&other);
    if (!source) return;
    speedMin = source->speedMin;
    speedMax = source->speedMax;
    launchAngle = source->launchAngle;
    farLaunchAngle = source->farLaunchAngle;
    maxDist = source->maxDist;
    maxLife = source->maxLife;
    targetMask = source->targetMask;
    damageRange = source->damageRange;
    recoilRange = source->recoilRange;
    recoilStrength = source->recoilStrength;
    recoilThreshold = source->recoilThreshold;
    streakLength = source->streakLength;
    streakRadius = source->streakRadius;
    streakStops = source->streakStops;
    chuckBoneName = source->chuckBoneName;
    handChuckBoneName = source->handChuckBoneName;
    // A bone pointer belongs to one model instance, so the copy looks the bone up again on its own
    // model. An empty name stands for the default bone, and a source without the bone leaves the
    // copy without it.
    chuckBone = source->chuckBone ? FindOwnBone(chuckBoneName.empty() ? "chuck_0" : chuckBoneName) : nullptr;
    handChuckBone =
        source->handChuckBone ? FindOwnBone(handChuckBoneName.empty() ? "hand_chuck_0" : handChuckBoneName) : nullptr;
    SkeletalModelInstance* ownModel = model ? model->instance : nullptr;
    CloneList(source->fxFly, fxFly, ownModel);
    CloneList(source->fxHit, fxHit, ownModel);
    CloneList(source->fxMiss, fxMiss, ownModel);
    CloneList(source->fxGround, fxGround, ownModel);
    CloneList(source->fxStop, fxStop, ownModel);
    layerName = source->layerName;
    layerTime = source->layerTime;
    launchFlags = source->launchFlags;
    spellMissile = source->spellMissile;
    puncture = source->puncture;
    visOnWeapon = source->visOnWeapon;
}

CalBone* Missile::FindOwnBone(const std::string& name) const {
    if (name.empty() || !model || !model->instance) return nullptr;
    return model->instance->FindBone(name.c_str());
}

// The default bones are looked up only once the definition is read, when the model is known. A
// bone named by a key keeps the result of its own lookup, even if that was null.
void Missile::OnDefinitionLoaded() {
    DynamicObject::OnDefinitionLoaded();
    if (!model) return;
    if (chuckBoneName.empty()) chuckBone = FindOwnBone("chuck_0");
    if (handChuckBoneName.empty()) handChuckBone = FindOwnBone("hand_chuck_0");
}

// Handles one key per call and passes unknown keys to the base. The sides under "targetType" are
// added to the mask, so several words or repeated keys widen it.
bool Missile::ReadDefinition(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    // Null until a "model" key has been read; the effect lists below are then parsed without a
    // model.
    SkeletalModelInstance* ownModel = model ? model->instance : nullptr;
    if (IsKey(key, kMissileKeys("ang"))) {
        // (ang) alone gives 25 for both angles, (ang 20) gives 20 for both, and (ang 20 40) gives
        // 20 for normal and 40 for far shots. An angle of 0 makes Launch fly the missile straight.
        if (!cursor.IsNextString() && !cursor.IsNextList()) {
            launchAngle = farLaunchAngle = 25.0f;
        } else {
            launchAngle = cursor.NextFloat(true, 0.0f);
            farLaunchAngle = cursor.IsNextString() || cursor.IsNextList() ? cursor.NextFloat(true, 0.0f) : launchAngle;
        }
    } else if (IsKey(key, kMissileKeys("speed"))) {
        speedMin = cursor.NextFloat(true, 0.0f);
        // A single number makes both limits equal, so the speed no longer varies.
        speedMax = cursor.NextFloat(false, speedMin);
    } else if (IsKey(key, kMissileKeys("maxDist"))) {
        maxDist = cursor.NextFloat(true, 0.0f);
    } else if (IsKey(key, kMissileKeys("maxLife"))) {
        maxLife = cursor.NextFloat(true, 0.0f);
    } else if (IsKey(key, kMissileKeys("chuck")) || IsKey(key, kMissileKeys("handChuck"))) {
        const bool hand = IsKey(key, kMissileKeys("handChuck"));
        std::string& name = hand ? handChuckBoneName : chuckBoneName;
        name = cursor.NextString(true, "");
        (hand ? handChuckBone : chuckBone) = FindOwnBone(name);
        // The bone is looked up on the model an earlier "model" key made; without one it stays none.
        if (!model)
            debugLog->Warning(cursor.list->sourceFile ? cursor.list->sourceFile : definitionPath.c_str(),
                              cursor.list->line, "\"%s\" %s before any model: no bone", key, name.c_str());
    } else if (IsKey(key, kMissileKeys("fxFly"))) {
        FxAttachment::ParseList(cursor, fxFly, ownModel, 0);
    } else if (IsKey(key, kMissileKeys("fxHit"))) {
        FxAttachment::ParseList(cursor, fxHit, ownModel, 0);
    } else if (IsKey(key, kMissileKeys("fxMiss"))) {
        FxAttachment::ParseList(cursor, fxMiss, ownModel, 0);
    } else if (IsKey(key, kMissileKeys("fxGround"))) {
        FxAttachment::ParseList(cursor, fxGround, ownModel, 0);
    } else if (IsKey(key, kMissileKeys("fxStop"))) {
        FxAttachment::ParseList(cursor, fxStop, ownModel, 0);
    } else if (IsKey(key, kMissileKeys("damageRange"))) {
        damageRange = cursor.NextFloat(true, 0.0f);
    } else if (IsKey(key, kMissileKeys("streak"))) {
        streakLength = cursor.NextFloat(true, 0.0f);
        streakRadius = cursor.NextFloat(true, 0.0f);
        streakStops = cursor.NextInt(true, 0) != 0 ? 1 : 0;
    } else if (IsKey(key, kMissileKeys("layer"))) {
        layerName = cursor.NextString(true, "");
        layerTime = cursor.NextFloat(true, 0.0f);
    } else if (IsKey(key, kMissileKeys("puncture"))) {
        puncture = static_cast<int16_t>(cursor.NextInt(true, 0));
    } else if (IsKey(key, kMissileKeys("visOnWeapon"))) {
        visOnWeapon = static_cast<uint8_t>(cursor.NextInt(true, 0));
    } else if (IsKey(key, kMissileKeys("targetType"))) {
        while (cursor.Next()) targetMask |= ObjectSideFromName(cursor.CurrentText());
    } else {
        return DynamicObject::ReadDefinition(cursor);
    }
    return true;
}

// --- Launch ---

bool Missile::Launch(const Vec3& from, const Vec3& to, DynamicObject* target, Actor* shooter) {
    // The normal angle holds unless the missile allows far shots by its launch flag and the
    // shooter is making an extended attack; both are needed.
    float angle = launchAngle;
    if (shooter) {
        ownerId = shooter->id;
        // A spell missile keeps the damage it was given before the launch and takes only the
        // attack value from its caster. Other missiles get their damage from the shooter, worked
        // out against this target.
        if (spellMissile) {
            attackValue = shooter->fightSpell;
        } else {
            damage = shooter->AttackDamage(AsActor(target));
            attackValue = shooter->fightOff;
        }
        // The flight begins at the shooter, so without this the missile could strike the one who
        // fired it. It also keeps the shooter out of the area damage in Stop.
        Exclude(shooter, -1);
        if ((launchFlags & 2) && (shooter->attackFlags & Actor::kAttackExtended)) angle = farLaunchAngle;
        // The shooter's enemy sides replace the mask from the definition; they are not added to
        // it.
        if (shooter->aiController && shooter->aiController->enemySides != 0)
            targetMask = shooter->aiController->enemySides;
        if (Item* weapon = shooter->wieldedWeapon) {
            Weapon* shooting = AsWeapon(weapon);
            // A wielded item that is no Weapon still adds the 4. The distance factor is taken only
            // for weapon shots, because AttackValueAt does not use it for spells.
            damageKind |= (shooting ? shooting->attackFlags : 0) | 4;
            if (shooting && !spellMissile) distFactor = shooter->WeaponDistFactor();
        }
    }
    SetPosition(from);
    // The first hit test covers the stretch from here, so nothing close to the start is skipped.
    segmentStart = from;
    const bool flying = angle != 0.0f ? ThrowTo(to, angle, kThrowGravity)
                                      : FlyStraightTo(to, RandomWhole(speedMin, speedMax));
    // Without a flight the missile would stay at its start for ever: the caller discards it.
    if (!flying) return false;
    if (target) {
        // The target's own side joins the mask after the shooter's sides were set, so the aimed
        // object can be struck even when its side is not among them.
        targetMask |= target->kindMask & kSideBits;
        targetId = target->id;
    }
    PlayAnimationSimple("fly", 0.1f, -1.0f, 1.0f);
    // These are borrowed pointers; fxFly goes on owning the attachments.
    std::vector<FxAttachment*> fly;
    for (const auto& entry : fxFly) fly.push_back(entry.get());
    StartFxListAt(fly, 1, 0);
    return true;
}

// --- Flight ---

Actor* Missile::FindOwner() const {
    // The owner is looked up by id at each use, because it may have died since the launch. Id 0
    // means there was no shooter.
    if (ownerId == 0 || !location || !location->dynamicObjects) return nullptr;
    return AsActor(location->dynamicObjects->FindById(ownerId, kKindActorBit));
}

// This is the straight line from start to present position, so for a thrown missile it is shorter
// than the curved path. Without a flight it is 0.
float Missile::FlownDistance() const { return flight ? Distance(flight->start, flight->position) : 0.0f; }

// The attack value and distance factor were stored at launch, so a shooter who changes weapons
// during the flight does not alter the shot.
float Missile::AttackValueAt(float distance) const {
    return spellMissile ? FalloffQuadratic(attackValue, distance) : FalloffCombined(attackValue, distance, distFactor);
}

// A missile whose owner is gone still deals its amount, but with no source position, level 0 and
// attack value 0. The blocked pointer may be null when the caller does not need the answer.
void Missile::DamageVictim(DynamicObject* victim, float amount, Actor* owner, int32_t* blocked, float distance) {
    DealDamage(victim, DamageHit{.amount = amount,
                                 .from = owner ? &owner->position : nullptr,
                                 .attacker = owner,
                                 .damageFlags = damageKind,
                                 .recoilStrength = 0,
                                 .recoilKind = 0,
                                 .outCancelled = blocked,
                                 .attackerLevel = owner ? owner->CommanderLevel() : 0,
                                 .attackValue = owner ? AttackValueAt(distance) : 0.0f,
                                 .falloff = 0.0f});
}

void Missile::StartEffects(const FxAttachmentList& list) {
    // Nothing is spawned for a missile that is not visible in this pass or has no location, so
    // effects must never carry game logic.
    if (list.empty() || !IsVisibleInPass() || !location || !location->effects) return;
    std::vector<EffectInstance*> started;
    location->effects->SpawnAttachments(list, position, nullptr, nullptr, nullptr, 0, &started);
    // A scale of 0 means that none was set, and the effects keep their own size.
    if (fxScale == 0.0f) return;
    for (EffectInstance* instance : started)
        if (instance && instance->effect) instance->effect->SetModifier(kModifierScale, fxScale);
}

bool Missile::FollowFlight() {
    if (!location) return DynamicObject::FollowFlight();
    if (streakLength != 0.0f) return StreakStep();
    enum Result { kNothing, kGround, kObject, kStatic };
    // The whole stretch is tested and not just the new position: at 1000 units per second and a
    // step of 0.05 seconds the missile moves 50 units and could jump over a target. The three
    // tests share the nearest distance, so each later one is held to what was already found.
    const Vec3 a = segmentStart, b = flight->position;
    float nearest = kFarAway;
    Result result = kNothing;
    Vec3 hitPoint = b, point;
    if (location->terrainRoot.SegmentPick(a, b, &point, &nearest, nullptr, nullptr, nullptr, nullptr, false, false,
                                          false)) {
        result = kGround;
        hitPoint = point;
    }
    DynamicObject* victim = nullptr;
    int victimIndex = -1;
    if (location->dynamicObjects) {
        victim = location->dynamicObjects->SegmentQuery(point, a, b, &nearest, targetMask, &excluded);
        if (victim) {
            result = kObject;
            hitPoint = point;
            // The victim is not in the sorted list yet, so this is the place where it belongs.
            // Exclude gets the index and need not search again.
            victimIndex =
                static_cast<int>(std::lower_bound(excluded.begin(), excluded.end(), victim) - excluded.begin());
        }
    }
    if (location->levelObjects &&
        location->levelObjects->root.SegmentTest(a, b, point, &nearest, false, kMissilePickMask, 0, nullptr)) {
        result = kStatic;
        hitPoint = point;
    }
    if (result != kNothing) {
        // The damage, and a hit skill's strikes, may kill and delete the victim or the owner at once
        // (a hologram, a summoned helper): each is read only while it exists.
        const WeakRef<Actor> owner = ownerId != 0 && (victim || hitCallback) ? FindOwner() : nullptr;
        const WeakRef<DynamicObject> struck = victim;
        // Stays 0 unless the damage call reports a block. A blocked victim costs no puncture,
        // plays no hit effects and runs no hit routine, and the missile flies on past it, as it is
        // already excluded.
        int32_t blocked = 0;
        if (victim) {
            // Passed by before the hit: a victim deleted by it would leave its address to another.
            Exclude(victim, victimIndex);
            // A victim is hit even when a static object lies nearer on the stretch.
            if (damage != 0.0f) DamageVictim(victim, damage, owner, &blocked, FlownDistance());
            // Hit skills need a hit that dealt damage and was not blocked. They run from last to
            // first, and owner and victim are checked again for each, since the skill before may
            // have removed either.
            if (damage != 0.0f && !blocked && skillCount > 0) {
                for (int i = skillCount; i-- > 0;)
                    if (Skill* skill = owner && AsActor(struck) ? owner->FindSkill(skillIds[i]) : nullptr)
                        Skill::CallOnHitHook(skill, owner, struck, owner->hitCounter);
            }
            if (!blocked) {
                StartEffects(fxHit);
                if (!layerName.empty() && struck) struck->StartModelEffect(layerName.c_str(), layerTime);
                // With puncture 3 the count goes 2, 1, 0 and the missile stops at the third
                // victim. Both 0 and 1 stop it at the first, as the test below is for less than 1.
                --puncture;
            }
        } else {
            StartEffects(fxMiss);
            if (result == kGround) StartEffects(fxGround);
            ReportShortMiss(hitPoint);
            // Ground and static objects end the flight however many punctures are left.
            puncture = 0;
        }
        if (!blocked) {
            // The routine also runs for a miss, with a null actor, and for a victim that is no
            // actor or was deleted by the hit. It comes before Stop, while the missile is still
            // switched on.
            if (hitCallback) hitCallback(owner, AsActor(struck), position, hitParameter);
            if (puncture < 1) Stop();
        }
    }
    segmentStart = flight->previous;
    // EndFlight tests the same limit and does the actual stopping.
    if (flight->time > maxLife) return false;
    return DynamicObject::FollowFlight();
}

// Treats the last streakLength units of the flown line as a beam that hurts what lies near it on
// every step. Victims are not excluded, so they are hurt again on the next step while they stay in
// reach. The life limit is left to EndFlight.
bool Missile::StreakStep() {
    const Vec3 s = flight->start, b = flight->position;
    const float length = Distance(s, b);
    // With a streak length of 100, a missile that has flown 30 units sweeps 30, and one that has
    // flown 250 sweeps 100.
    const float swept = std::min(length, streakLength);
    // Before the missile has moved the swept stretch is the single point B.
    Vec3 p = b;
    if (length > 0.0f) {
        // P lies this share of the way back from B to the start: 100 swept of 250 flown gives 0.4.
        // The check on length keeps the division from a zero divisor.
        const float f = swept / length;
        p = Vec3{b.x - (b.x - s.x) * f, b.y - (b.y - s.y) * f, b.z - (b.z - s.z) * f};
    }
    DynamicObject* found[kStreakObjects] = {};
    const int count = location->dynamicObjects ? location->dynamicObjects->SegmentNear(
                                                     found, kStreakObjects, p, b, streakRadius, targetMask, &excluded)
                                               : 0;
    if (count > 0) {
        // A death among them may delete others at once (a hero's hologram), and the owner with them:
        // each is read only while it exists.
        const std::vector<WeakRef<DynamicObject>> struck(found, found + count);
        const WeakRef<Actor> owner = FindOwner();
        // Damage counts per second here: 60 with a frame of 0.05 seconds deals 3 in this step.
        const float stepDamage = damage * static_cast<float>(frameTime);
        for (int i = count; i-- > 0;) {
            // The distance given for the falloff is the swept length, so it does not grow beyond
            // streakLength however far the beam has flown.
            if (stepDamage != 0.0f && struck[i]) DamageVictim(struck[i], stepDamage, owner, nullptr, swept);
            if (Actor* actor = AsActor(struck[i]); actor && hitCallback) hitCallback(owner, actor, b, hitParameter);
        }
    }
    // FollowFlight returns before it moves segmentStart for a streak, so this test runs along the
    // line from the launch point to the present position. The terrain is asked only when no static
    // object was met.
    if (streakStops) {
        Vec3 point;
        float nearest = kFarAway;
        bool met = location->levelObjects && location->levelObjects->root.SegmentTest(
                                                 segmentStart, b, point, &nearest, false, kMissilePickMask, 0, nullptr);
        if (!met)
            met = location->terrainRoot.SegmentPick(segmentStart, b, &point, &nearest, nullptr, nullptr, nullptr,
                                                    nullptr, false, false, false);
        if (met) {
            StartEffects(fxStop);
            Stop();
        }
    }
    return DynamicObject::FollowFlight();
}

bool Missile::EndFlight() {
    // A missile already switched off stopped in this very step: a hit that stops it in the step its
    // life runs out also ends the step, and stopping it again would deal its area damage and play
    // its stop effects twice.
    if (state == 3) return true;
    // A missile without a flight counts as finished too. Otherwise only the life limit ends the
    // flight here; hits call Stop themselves.
    if (!flight || flight->time > maxLife) {
        Stop();
        return true;
    }
    return false;
}

// Ends the missile: area damage and recoil first, then the stop effects, then switching it off.
// The area part needs a positive damageRange and a location.
void Missile::Stop() {
    if (damageRange > 0.0f && location && location->dynamicObjects) {
        const float d = FlownDistance();
        // The area shrinks with the square of the distance flown: 0.95 at 100 units, 0.25 at 500.
        const float k = DistanceDamageFactor(d * d);
        // Radius and centre damage shrink by the same factor. At 500 units flown, a range of 80
        // becomes 20 and a damage of 40 becomes 10.
        const float r = k * damageRange;
        const float centre = k * damage;
        std::vector<DynamicObject*> found;
        location->dynamicObjects->FindInRadius(position, r, std::min(r, 50.0f), targetMask, kAreaStates, &found,
                                               nullptr, nullptr, true);
        // A death among them may delete others at once (a hero's hologram), and the owner with them:
        // each is read only while it exists.
        const WeakRef<Actor> owner = FindOwner();
        const std::vector<WeakRef<DynamicObject>> struck = DynamicObjectManager::KeptCopy(found);
        for (size_t i = struck.size(); i-- > 0;) {
            DynamicObject* object = struck[i];
            // Excluded objects are left out, so a victim struck directly does not take the area
            // damage on top, and the shooter takes none.
            if (!object || IsExcluded(object) || !(object->kindMask & kKindToDestroyBit)) continue;
            // A negative distance would push the damage above its centre value, so it counts as 0.
            const float distance = std::max(object->queryDistance, 0.0f);
            // Damage falls evenly from the centre to the edge: with radius 20 and centre damage
            // 10, an object at distance 5 has a share of 0.25 and takes 7.5. A zero radius gives
            // 1, which means no damage.
            const float f = r > 0.0f ? distance / r : 1.0f;
            float dealt = 0.0f;
            if (f < 1.0f) {
                dealt = centre * (1.0f - f);
                DamageVictim(object, dealt, owner, nullptr, d);
            }
            Actor* actor = AsActor(object);
            // Recoil has its own range, which the distance flown does not shrink, and it applies
            // to actors only.
            if (recoilRange == 0.0f || !(distance < recoilRange) || !actor) continue;
            // The threshold is a share of full health: 7.5 dealt to an actor with 100 hit points
            // is 0.075, so a threshold of 0.1 prevents the recoil. With no maximum hit points the
            // test is skipped, which also avoids dividing by zero.
            if (actor->maxHitPoints != 0.0f && dealt / actor->maxHitPoints < recoilThreshold) continue;
            // The factor runs from 0.35 at the centre towards 1 at the edge; at half the range it
            // is 0.675, before the random part.
            actor->Recoil(position,
                          ((distance / recoilRange) * 0.65f + 0.35f) * recoilStrength * RandomWhole(0.8f, 1.1f), 2);
        }
    }
    StartEffects(fxStop);
    // Switching off comes last; EndFlight sees that state and does not stop the missile a second
    // time.
    SetOff(true);
}

// --- Exclusions, hit routine, short misses ---

bool Missile::Exclude(DynamicObject* object, int index) {
    if (!object) return false;
    // A negative index asks for a search, which also turns away an object already listed. With an
    // index the caller vouches that the object is new and that this is its sorted place, because
    // IsExcluded relies on the order.
    if (index < 0) {
        const auto at = std::lower_bound(excluded.begin(), excluded.end(), object);
        if (at != excluded.end() && *at == object) return false;
        index = static_cast<int>(at - excluded.begin());
    }
    index = std::min(index, static_cast<int>(excluded.size()));
    excluded.insert(excluded.begin() + index, object);
    // The ids are kept beside the pointers for saving, since addresses mean nothing after a load.
    // They stay in the order of exclusion, not sorted.
    excludedIds.push_back(object->id);
    return true;
}

bool Missile::IsExcluded(const DynamicObject* object) const {
    // A binary search without branches on the comparison: the addresses are random, so a branch
    // on each one would be mispredicted half the time.
    size_t count = excluded.size();
    // The loop and the last comparison need at least one entry.
    if (count == 0) return false;
    DynamicObject* const* base = excluded.data();
    const std::less<const DynamicObject*> before;
    // If the object is listed, it lies within the count entries from base. Five entries shrink to
    // 3, 2 and 1, and the one left is compared for equality.
    while (count > 1) {
        const size_t half = count / 2;
        base = before(object, base[half]) ? base : base + half;
        count -= half;
    }
    return *base == object;
}

// The old callback goes first, together with its parameter if owned. When owned is true this
// missile will delete the new parameter; with a null routine the parameter is not taken and stays
// with the caller.
void Missile::SetHitCallback(MissileHitRoutine routine, MagicCallback* parameter, bool owned) {
    ClearHitCallback();
    hitCallback = routine;
    if (!routine) return;
    hitParameter = parameter;
    ownsHitParameter = owned ? 1 : 0;
}

void Missile::TakeHitCallback(Missile& from) {
    // Without a routine in the source, the callback already held here is kept.
    if (&from == this || !from.hitCallback) return;
    SetHitCallback(from.hitCallback, from.hitParameter, from.ownsHitParameter != 0);
    // The parameter now belongs here: the source forgets it without freeing it.
    from.hitCallback = nullptr;
    // Both missiles would delete the same parameter if the source kept its pointer and ownership
    // flag.
    from.hitParameter = nullptr;
    from.ownsHitParameter = 0;
}

// The routine marks whether a callback is set, so a second call does nothing. A borrowed parameter
// is only forgotten, not deleted.
void Missile::ClearHitCallback() {
    if (!hitCallback) return;
    hitCallback = nullptr;
    if (ownsHitParameter) delete hitParameter;
    hitParameter = nullptr;
    ownsHitParameter = 0;
}

void Missile::ReportShortMiss(const Vec3& point) {
    Actor* owner = FindOwner();
    // The location needs no test of its own, because FindOwner returns null without one.
    if (!owner || !owner->aiController || !location->dynamicObjects) return;
    DynamicObject* target = location->dynamicObjects->FindById(targetId, kKindToDestroyBit);
    if (!target) return;
    // A hit at 300 units from the owner with the target at 500 means something stood in between,
    // so the owner's controller is told to move closer. A shot that ends beyond the target changes
    // nothing.
    if (Distance(point, owner->position) < Distance(target->position, owner->position))
        owner->aiController->ApproachLastTarget();
}

// --- Saved state ---

void Missile::SaveState(ChunkWriter& writer) {
    DynamicObject::SaveState(writer);
    // Without a location only the base state is written. Several values below are left out when
    // they are 0, and loading then keeps the value the missile already has.
    if (!location) return;
    writer.AddVec3("posO", &segmentStart.x);
    writer.AddFloats(2, "spee", speedMin, speedMax);
    writer.AddHalfFloats(2, "mxan", launchAngle, farLaunchAngle);
    writer.AddFloat("mxds", maxDist);
    writer.AddFloat("mxlf", maxLife);
    if (damageRange != 0.0f) writer.AddFloat("dmRg", damageRange);
    if (ownerId != 0) writer.AddInt("ownI", ownerId);
    if (targetMask != 0 || targetId != 0) writer.AddInts(2, "targ", targetMask, targetId);
    writer.AddFloat("dam", damage);
    if (damageKind != 0) writer.AddInt("wpnT", static_cast<int32_t>(damageKind));
    writer.AddFloats(2, "figh", attackValue, distFactor);
    if (!excludedIds.empty())
        writer.AddIntArray(static_cast<int>(excludedIds.size()), "exce", excludedIds.data());
    if (hitCallback) {
        // A routine is saved by its table name, as its address may differ in the next run. One
        // without a name is left out along with its parameter.
        if (const char* name = MissileHitRoutines.FindName(hitCallback)) {
            writer.BeginList("mhcb", 0);
            // The name must stay the first chunk of the list, because the loader reads it from
            // there without checking the tag.
            writer.AddString("func", name);
            if (hitParameter) {
                writer.BeginList("par", 0);
                hitParameter->WriteState(writer);
                writer.EndList();
            }
            writer.EndList();
        }
    }
    if (launchFlags != 0) writer.AddByte("poFi", launchFlags);
    if (spellMissile) writer.AddChar("spel", 1);
    if (skillCount > 0) {
        // The buffer holds three ids, so skillCount must not exceed 3; the loader caps it at the
        // same number.
        char ids[3];
        for (int i = 0; i < skillCount; ++i) ids[i] = static_cast<char>(skillIds[i]);
        writer.AddCharArray(skillCount, "skil", ids);
    }
    if (puncture != 0) writer.AddShort("punc", puncture);
}

// Takes one chunk per call and passes unknown tags to the base. Most values fall back to the
// present field when the chunk holds fewer numbers.
bool Missile::LoadStateChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    if (tag == MakeTag("posO")) {
        segmentStart = Vec3{reader.FloatAt(0, segmentStart.x), reader.FloatAt(1, segmentStart.y),
                            reader.FloatAt(2, segmentStart.z)};
    } else if (tag == MakeTag("spee")) {
        speedMin = reader.FloatAt(0, speedMin);
        speedMax = reader.FloatAt(1, speedMax);
    } else if (tag == MakeTag("mxan")) {
        launchAngle = reader.FloatAt(0, launchAngle);
        farLaunchAngle = reader.FloatAt(1, farLaunchAngle);
    } else if (tag == MakeTag("mxds")) {
        maxDist = reader.FloatAt(0, maxDist);
    } else if (tag == MakeTag("mxlf")) {
        maxLife = reader.FloatAt(0, maxLife);
    } else if (tag == MakeTag("dmRg")) {
        damageRange = reader.FloatAt(0, damageRange);
    } else if (tag == MakeTag("ownI")) {
        ownerId = reader.IntAt(0, ownerId);
    } else if (tag == MakeTag("targ")) {
        targetMask = static_cast<uint32_t>(reader.IntAt(0, static_cast<int>(targetMask)));
        targetId = reader.IntAt(1, targetId);
    } else if (tag == MakeTag("dam")) {
        damage = reader.FloatAt(0, damage);
    } else if (tag == MakeTag("wpnT")) {
        damageKind = static_cast<uint32_t>(reader.IntAt(0, static_cast<int>(damageKind)));
    } else if (tag == MakeTag("figh")) {
        attackValue = reader.FloatAt(0, attackValue);
        distFactor = reader.FloatAt(1, distFactor);
    } else if (tag == MakeTag("exce")) {
        // Only ids are restored here; AfterLoad turns them into pointers when the objects can be
        // found.
        excludedIds.clear();
        for (uint32_t i = 0; i < reader.valueCount; ++i) excludedIds.push_back(reader.IntAt(i, 0));
    } else if (tag == MakeTag("mhcb")) {
        ClearHitCallback();
        Chunk* list = reader.Current();
        ChunkReader inner(list);
        const char* name = inner.AtEnd() ? nullptr : inner.GetString(nullptr, false);
        MissileHitRoutine routine = name ? MissileHitRoutines.Find(name) : nullptr;
        // The chunk counts as handled even when the routine is unknown, and the missile then has
        // no hit callback.
        if (!routine) return true;
        MagicCallback* parameter = nullptr;
        while (inner.Next()) {
            if (inner.tag != MakeTag("par")) continue;
            if (MagicCallback* restored = MagicCallback::RestoreFromSave(inner.Current(), 0)) {
                // If the list holds several parameters the last one restored wins, and the one
                // before is freed.
                delete parameter;
                parameter = restored;
            }
        }
        // The restored parameter belongs to this missile even if the saved one was borrowed, since
        // nobody else holds the new object.
        SetHitCallback(routine, parameter, parameter != nullptr);
    } else if (tag == MakeTag("poFi")) {
        launchFlags = static_cast<uint8_t>(reader.IntAt(0, launchFlags));
    } else if (tag == MakeTag("spel")) {
        if (reader.IntAt(0, 0) != 0) spellMissile = 1;
    } else if (tag == MakeTag("skil")) {
        skillCount = static_cast<uint8_t>(std::min<uint32_t>(reader.valueCount, 3));
        // The cast through an unsigned byte undoes the signed storage: id 200 may be read back as
        // -56 and becomes 200 again.
        for (int i = 0; i < skillCount; ++i) skillIds[i] = static_cast<uint8_t>(reader.IntAt(i, 0));
    } else if (tag == MakeTag("punc")) {
        puncture = static_cast<int16_t>(reader.IntAt(0, puncture));
    } else {
        return DynamicObject::LoadStateChunk(reader);
    }
    return true;
}

void Missile::AfterLoad() {
    DynamicObject::AfterLoad();
    if (!location || !location->dynamicObjects) return;
    // The sorted pointer list is rebuilt from the ids, because the new addresses have a new order.
    // Objects no longer found are skipped, though their ids stay in the saved list.
    excluded.clear();
    for (int32_t id : excludedIds) {
        DynamicObject* object = location->dynamicObjects->FindById(id, 0);
        if (!object) continue;
        const auto at = std::lower_bound(excluded.begin(), excluded.end(), object);
        // Inserting at the lower bound keeps the order IsExcluded needs, and an object listed
        // twice goes in once.
        if (at == excluded.end() || *at != object) excluded.insert(at, object);
    }
}

Missile* AsMissile(GameObject* object) { return dynamic_cast<Missile*>(object); }

// One explicit call at start-up: a registration made by a static initialiser could be dropped by the
// linker from the static library.
void RegisterMagicKinds() {
    DynamicObjectManager::RegisterKind("MISSILE", []() -> DynamicObject* { return new Missile; });
}
