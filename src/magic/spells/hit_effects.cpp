#include "magic/spells/hit_effects.h"

#include "characters/actor/actor.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/magic_hit_record.h"
#include "magic/spells/magic_sweep.h"
#include "world/location/location.h"

namespace {

// Hit effects restart on an object in contact at most this often.
constexpr float kContactEffectPause = 2.0f;

// True while a shield's answer is being dealt. The answer is a hit of its own: were the attacker
// shielded too, its shield would answer back, and so on without end (a hit that costs no mana never
// ends the exchange), while a shield that runs dry in between frees the record still in use.
bool answeringShieldHit = false;

// Slows the victim to the record's motion value for scale × its motion time. False (stop) when the
// victim is slower already, or held at that very value for longer than the new time.
bool MotionStep(DynamicObject* victim, const MagicHitRecord& record, float scale) {
    const float value = record.motionValue;
    const float current = victim->timeScale;
    const float time = scale * record.motionTime;
    if (value > current) return false;
    if (value == current && time < victim->timeScaleHold) return false;
    victim->ChangeTimeScale(value, 0.0f, time);
    return true;
}

// The record's owner among the actors of the object's location; none when it left.
Actor* FindOwner(DynamicObject* object, const MagicHitRecord& record) {
    if (record.ownerId == 0 || !object->location || !object->location->dynamicObjects) return nullptr;
    return AsActor(object->location->dynamicObjects->FindById(record.ownerId, 0x10));
}

}  // namespace

void ManaShieldHit(Actor* shielded, Actor* attacker, void* parameter) {
    auto* record = dynamic_cast<MagicHitRecord*>(static_cast<MagicCallback*>(parameter));
    if (!shielded || !attacker || !record || attacker->id == shielded->id || answeringShieldHit) return;
    answeringShieldHit = true;
    struct Done {
        ~Done() { answeringShieldHit = false; }
    } done;
    float scale = 1.0f;
    const float factor = attacker->DamageTypeFactor(record->element, shielded, &scale);
    if ((record->flags & kHitDamage) && !attacker->IsDead())
        attacker->TakeDamage(factor * record->damage, attacker->position, shielded, TargetKindBit(record->element), 0,
                             0);
    if (attacker->HasImmunity(record->immunityFlags) || factor == 0.0f) return;
    if ((record->flags & kHitMotion) && !attacker->IsDead() && !MotionStep(attacker, *record, scale)) return;
    if ((record->flags & kHitEffects) && !attacker->IsDead()) StartKindEffects(attacker, record->effects, 0);
    if ((record->flags & kHitAway) && !attacker->IsDead())
        DriveAwayAndStun(attacker, attacker->position, scale * record->awayDistance, scale * record->awayTime);
    if ((record->flags & kHitLayer) && !attacker->IsDead())
        attacker->StartModelEffect(record->layerName.c_str(), scale * record->layerTime);
}

void GroundMissileHitEffects(DynamicObject* object, MagicHitRecord* record) {
    if (!object || !record || !object->HasSide(0x0FF00000u)) return;
    // Immunity, resistance and the status countdown are an actor's: other objects only take damage.
    Actor* victim = AsActor(object);
    Actor* owner = victim ? FindOwner(object, *record) : nullptr;
    if (!owner || victim->HasImmunity(record->immunityFlags)) return;
    float scale = 1.0f;
    if (victim->DamageTypeFactor(record->element, owner, &scale) == 0.0f) return;
    if ((record->flags & kHitMotion) && !victim->IsDead() && !MotionStep(victim, *record, scale)) return;
    if ((record->flags & kHitEffects) && !victim->IsDead() && !victim->StatusRunning()) {
        StartKindEffects(victim, record->effects, 0);
        victim->StartStatusEffect(kContactEffectPause);
    }
    if ((record->flags & kHitAway) && !victim->IsDead())
        DriveAwayAndStun(victim, victim->position, scale * record->awayDistance, scale * record->awayTime);
    if ((record->flags & kHitLayer) && !victim->IsDead())
        victim->StartModelEffect(record->layerName.c_str(), scale * record->layerTime);
    if ((record->flags & kHitRecoil) && !victim->IsDead()) victim->Recoil(victim->position, scale * record->recoil, 5);
}
