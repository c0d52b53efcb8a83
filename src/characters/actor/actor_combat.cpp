// The attacking side of an actor: starting an attack on an object or a point once in reach, the
// hit events of the attack animation (strike, whirl, missile, the weapon's spell, instant shot), the
// damage of a hit with its extra-hit and stun chances, aim, reach, reloading, keeping a ranged
// fighter at its distance and waiting between attacks.

#include <algorithm>
#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/ai/balance.h"
#include "characters/ai/ai_controller.h"
#include "foundation/formats/chunk.h"
#include "foundation/math/random.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/item_types.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "magic/missiles/missile.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/core_model_record.h"
#include "world/location/location.h"

namespace {

constexpr uint32_t kCombatLookupActor = 8;
// Hook kinds of the skills the attack asks.
constexpr uint32_t kHookAttackStart = Skill::kHookAttackStart | Skill::kHookAttackSpeed;
// Height a melee blow reaches above either fighter's top.
constexpr float kHeightSlack = 15.0f;

// Distance on the ground between the two edges, negative when they overlap. An offset of 3 and 4
// with radii 1 and 1 gives 5 - 2 = 3. Height is ignored here, which is why melee callers add
// ReachesInHeight.
float HorizontalGap(DynamicObject* self, const Vec3& point, DynamicObject* target) {
    const float dx = point.x - self->position.x, dz = point.z - self->position.z;
    return std::sqrt(dx * dx + dz * dz) - self->GetRadius() - target->GetRadius();
}

// Both fighters' tops (height + y + slack) reach the other's feet.
bool ReachesInHeight(DynamicObject* self, DynamicObject* target) {
    // A target standing at 0 with height 20 can be struck by a fighter whose feet are at most at
    // 35. The second half applies the same limit the other way round.
    return target->GetHeight() + target->position.y + kHeightSlack >= self->position.y &&
           self->GetHeight() + self->position.y + kHeightSlack >= target->position.y;
}

// The chance is in percent: 25 passes for draws 0 to 24, and 100 or more passes whatever is drawn.
// A chance of 0 returns before a random number is used up.
bool Rolls(float chance) { return chance != 0.0f && static_cast<float>(RandomInt(0, 99)) < chance; }

}  // namespace

// --- Weapon values ---

// The holder's names for the weapon's "range" values: close range is the weapon's attack distance,
// the attack distance its reach, the reach its hit range.
uint32_t Actor::WeaponFlags() {
    // Without a usable weapon the flags are 0, so callers that test for a ranged weapon take the
    // melee path.
    Weapon* weapon = HasWeapon() ? AsWeapon(wieldedWeapon) : nullptr;
    return weapon ? weapon->attackFlags : 0;
}

// Checked when an attack begins, whereas WeaponReach is checked when the blow lands. With no
// weapon it is 0, so only touching or overlapping targets count as in reach.
float Actor::AttackDistance() {
    Weapon* weapon = HasWeapon() ? AsWeapon(wieldedWeapon) : nullptr;
    return weapon ? weapon->reach : 0.0f;
}

float Actor::WeaponReach() {
    Weapon* weapon = HasWeapon() ? AsWeapon(wieldedWeapon) : nullptr;
    return weapon ? weapon->hitRange : 0.0f;
}

float Actor::WeaponCloseRange() {
    Weapon* weapon = HasWeapon() ? AsWeapon(wieldedWeapon) : nullptr;
    return weapon ? weapon->attackDistance : 0.0f;
}

// A negative factor is treated as 0. FireShot hands the result on as the falloff of its hit.
float Actor::WeaponDistFactor() {
    Weapon* weapon = AsWeapon(wieldedWeapon);
    return weapon && weapon->distFactor >= 0.0f ? weapon->distFactor : 0.0f;
}

// Compares by identity: another copy of the same spell does not count as the weapon's own.
bool Actor::IsWeaponSpell(const Spell* spell) {
    Weapon* weapon = AsWeapon(wieldedWeapon);
    return weapon && spell && weapon->magic.get() == spell;
}

// The attribute is a percentage on top of 100, and the weapon's factor multiplies the result:
// attribute 25 with a weapon factor of 0.8 gives 1.25 * 0.8 = 1.0.
float Actor::AttackSpeedFactor() {
    const float attribute = Attribute(kAttrAttackSpeed, 0.0f);
    float factor = attribute != 0.0f ? (100.0f + attribute) * 0.01f : 1.0f;
    if (Weapon* weapon = AsWeapon(wieldedWeapon)) factor *= weapon->attackSpeedFactor;
    return factor;
}

float Actor::SpellSpeedFactor() {
    const float attribute = Attribute(kAttrSpellSpeed, 0.0f);
    return attribute != 0.0f ? (100.0f + attribute) * 0.01f : 1.0f;
}

// The centre of the model's bounds, raised by 15 percent of the height: 3 units for a height of
// 20. Without a model the plain position has to do.
Vec3 Actor::AimPoint() {
    if (!model) return position;
    const Vec3 centre = model->boundCenter;
    return Vec3{centre.x, centre.y + 0.15f * GetHeight(), centre.z};
}

// The outputs are zeroed first, so they are valid on every path. Only a magic weapon, by type or
// by carrying a spell, gives its fire point; otherwise the aim point is returned. The first
// nonzero of fire, water and ether decides alone: water 30 reports kind 2 and bonus 0.3, even if
// ether is set too.
Vec3 Actor::WeaponPoint(int32_t* outDamageKind, float* outBonus) {
    if (outDamageKind) *outDamageKind = 0;
    if (outBonus) *outBonus = 0.0f;
    Weapon* weapon = AsWeapon(wieldedWeapon);
    const bool counts = weapon && ((weapon->typeMask & kItemMagicWeapon) || weapon->magic);
    if (!counts) return AimPoint();
    Vec3 point;
    weapon->GetFirePoint(point);
    static const int kEntries[3] = {kAttrAddDamageFire, kAttrAddDamageWater, kAttrAddDamageEther};
    for (int i = 0; i < 3; ++i) {
        const int16_t value = weapon->properties[kEntries[i]];
        if (value == 0) continue;
        if (outDamageKind) *outDamageKind = 1 << i;
        if (outBonus) *outBonus = static_cast<float>(value) * 0.01f;
        break;
    }
    return point;
}

// Returns a fraction despite its name: a bonus of 20 for the animation and 10 for the element make
// 0.3. The damage kinds are the bits WeaponPoint reports, 1, 2 and 4; any other kind adds no
// elemental part.
float Actor::WeaponBonusPercent(uint32_t animCode, int32_t damageKind) {
    Weapon* weapon = AsWeapon(wieldedWeapon);
    if (!weapon || !((weapon->typeMask & kItemMagicWeapon) || weapon->magic)) return 0.0f;
    float value = static_cast<float>(weapon->BonusPercent(animCode));
    if (damageKind == 1) value += weapon->properties[kAttrAddDamageFire];
    else if (damageKind == 2) value += weapon->properties[kAttrAddDamageWater];
    else if (damageKind == 4) value += weapon->properties[kAttrAddDamageEther];
    return value * 0.01f;
}

// --- Damage ---

float Actor::AttackDamage(DynamicObject* target) {
    Item* weapon = wieldedWeapon;
    if (!weapon) return 0.0f;
    const Weapon* held = AsWeapon(weapon);
    // The damage is divided by the weapon's multiDamage and again by the number of hit events in
    // the clip, so an attack with several blows spreads its damage over them. With multiDamage 2
    // and two events, each blow carries a quarter. Zero in either value means no division.
    float factor = held && held->multiDamage != 0.0f ? 1.0f / held->multiDamage : 1.0f;
    if (hitEventCount != 0.0f) factor /= hitEventCount;
    const int dayPeriod = location ? location->dayTime : 0;
    // The day factor applies only if the actor has an entry for the current period. Without a
    // location the period is 0, which matches no entry and leaves the factor at 1.
    float dayFactor = (dayTimeMask & dayPeriod) ? DayTimeFactor(dayPeriod) : 1.0f;
    float base;
    if (attackFlags & kAttackExtraHit) {
        // An extra hit deals four times the top value, with no random draw and no damage skills: a
        // 10 to 20 weapon gives 80 before the bonuses.
        base = 4.0f * weapon->valueRange.high;
    } else {
        base = RandomWhole(weapon->valueRange.low, weapon->valueRange.high);
        // The skills get the base and the day factor by pointer and may change both, so they must
        // run before the bonuses are added and the product is formed.
        if (Actor* targetActor = AsActor(target))
            HookedSkills::OfHero(location, Skill::kHookAttackDamage, this).Walk([&](Skill* skill) {
                Skill::CallAttackDamageHook(skill, this, targetActor, &base, factor, &dayFactor);
            });
    }
    // The flat bonus comes first, so the percentage raises it too: 10 + 5 = 15, plus 20 percent is
    // 18, and a damFactor of 50 makes it 9. A damFactor of 0 means no scaling.
    base += damageBonus;
    base += base * Attribute(kAttrDamage, 0.0f) * 0.01f;
    if (damFactor != 0) base *= static_cast<float>(damFactor) * 0.01f;
    // The cheat box's multiplier is the hero's own (Hero::AttackDamage), applied there once.
    return factor * dayFactor * base;
}

namespace {

// Repeats the flat and percentage bonus of AttackDamage but leaves out the parts that belong to
// one blow: hit events, time of day, skills and damFactor. ExperienceValue builds on these figures
// through the minimum and maximum.
float WithBonus(Actor& actor, float weaponDamage) {
    const float base = actor.damageBonus + weaponDamage;
    return base + base * actor.Attribute(kAttrDamage, 0.0f) * 0.01f;
}

}  // namespace

// The middle of the weapon's range before bonuses: 10 to 20 gives 15. With empty hands the range
// is 0, so only the actor's own bonus counts.
float Actor::MeanAttackDamage() {
    const FloatRange range = wieldedWeapon ? wieldedWeapon->valueRange : FloatRange{0.0f, 0.0f};
    return WithBonus(*this, range.low + (range.high - range.low) * 0.5f);
}

float Actor::MinAttackDamage() { return WithBonus(*this, wieldedWeapon ? wieldedWeapon->valueRange.low : 0.0f); }

float Actor::MaxAttackDamage() { return WithBonus(*this, wieldedWeapon ? wieldedWeapon->valueRange.high : 0.0f); }

// Hits are dealt at the master's level when there is one, so a servant's blows are judged by its
// master. Only the direct master is asked.
int32_t Actor::CommanderLevel() { return master ? master->GetLevel() : GetLevel(); }

// --- Aim ---

uint32_t Actor::SetAimAngle(float degrees, bool replay) {
    // Rounds to steps of 25 degrees, halves away from zero, and caps at 50 either way: 12 gives no
    // variant, 13 gives "+25" and 80 gives "+50". An angle near zero clears the variant.
    const long steps = std::lround(degrees / 25.0f);
    const long rounded = steps * 25;
    uint32_t variant = 0;
    if (rounded >= 50) variant = MakeTag("+50");
    else if (rounded == 25) variant = MakeTag("+25");
    else if (rounded == -25) variant = MakeTag("-25");
    else if (rounded <= -50) variant = MakeTag("-50");
    // Replays only when the variant really changes, so aiming repeatedly at about the same angle
    // does not disturb the running clip.
    if (variant != aimVariant) {
        aimVariant = variant;
        if (replay) Replay(0.1f);
    }
    return aimVariant;
}

// Turns the rise over the ground distance into degrees: 10 up over 10 along is 45, which
// SetAimAngle rounds to "+50". Melee weapons, and targets straight above or below, where the
// division would fail, aim level.
void Actor::AimAtPoint(const Vec3& target, const Vec3& from, bool replay) {
    float degrees = 0.0f;
    if (WeaponFlags() & Weapon::kRanged) {
        const float dx = target.x - from.x, dz = target.z - from.z;
        const float horizontal = std::sqrt(dx * dx + dz * dz);
        if (horizontal > 0.00001f) degrees = std::atan((target.y - from.y) / horizontal) * 57.29578f;
    }
    SetAimAngle(degrees, replay);
}

// --- Attacking ---

void Actor::NoteAttacked(Actor* /*attacker*/) { lastAttackedTime = static_cast<float>(gameTime); }

bool Actor::IsTargeting(int32_t id) {
    if (aiController && aiController->targetId == id) return true;
    return order.kind == kOrderAttack && order.targetId == id;
}

// Holds the id instead of a pointer, so a target deleted in the meantime leaves nothing dangling.
// 0 means no target is pending.
void Actor::SetPendingTarget(DynamicObject* target) { pendingTargetId = target ? target->id : 0; }

// True means the call was acted on, which may only have started a reload, a walk, an idle or a
// pause. False means the attack was refused or, for a busy actor, stored as pending. outOfReach is
// set only if the target is too far and no walk to it could start.
bool Actor::Attack(DynamicObject* target, bool keepDistance, bool noDamage, bool* outOfReach) {
    if (outOfReach) *outOfReach = false;
    if (!target || !HasWeapon() || IsDead() || (target->actionState & kActionDead)) return false;
    Actor* targetActor = AsActor(target);
    if (targetActor) targetActor->NoteAttacked(this);
    // Besides the busy states, this catches an actor already pausing before an attack and a hero
    // whose last attack clip is still counting down. The new target is remembered without
    // disturbing either.
    if ((actionState & kBusyStates) || ((actionState & kActionWaiting) && order.kind == kOrderAttack) ||
        behaviourCountdown > 0.0f) {
        SetPendingTarget(target);
        return false;
    }
    Vec3 aim = AimPoint(), point;
    if (auto* destructible = dynamic_cast<DestructibleObject*>(target)) {
        destructible->ActorTargetPoint(point, &aim);
    } else {
        point = target->position;
    }
    TurnToward(point, 1.0f);
    // An empty weapon reloads first. The order has not been touched yet, so this target is not
    // recorded in it.
    if (Reload(false)) return true;
    const float distance = HorizontalGap(this, point, target);
    // Written before the reach test, so that an approach or a pause started below still knows whom
    // to attack and whether to do damage.
    order = Order{};
    order.kind = kOrderAttack;
    order.point = point;
    order.targetId = target->id;
    order.parameter = static_cast<int32_t>(target->GetSide() >> 16);
    order.noDamage = noDamage ? 1 : 0;
    const uint32_t flags = WeaponFlags();
    bool inReach = distance <= AttackDistance();
    if (inReach && !(flags & Weapon::kRanged)) inReach = ReachesInHeight(this, target);
    // Flags left from the previous attack must go, or an old extended or extra hit would alter the
    // reach and damage of this one.
    attackFlags = 0;
    if (!inReach) {
        if (!keepDistance) {
            if (target->walker && target->walker->triangle && WalkToObject(target, 35)) {
                SetActionState(actionState | kActionApproaching);
                if (aiController) aiController->OnApproachStarted(target);
                return true;
            }
            if (outOfReach) *outOfReach = true;
            PlayIdle(0.2f, true);
            return true;
        }
        // An actor that keeps its distance may still fire a far weapon beyond its normal reach.
        // With a reach of 100 and a farFactor of 1.5, a gap of 140 is shot at with the extended
        // flag, while at 160 the actor just idles.
        if (!(flags & Weapon::kFar) || !(distance < gameBalance.farFactor * AttackDistance())) {
            PlayIdle(0.2f, true);
            return true;
        }
        attackFlags |= kAttackExtended;
    }
    // Rolled once for the whole attack and only against actors. The flag later raises the damage
    // in AttackDamage and lets StrikeHit land the blow even if the target has moved out of reach.
    if (targetActor && Rolls(Attribute(kAttrExtraHit, 0.0f))) attackFlags |= kAttackExtraHit;
    Weapon* weapon = AsWeapon(wieldedWeapon);
    const Missile* missile = weapon ? weapon->missile.get() : nullptr;
    // A missile with a launch angle of its own decides the pose; an angle of 0 means none is set,
    // and the pose follows the line to the target.
    const float fixedAngle =
        missile ? (attackFlags & kAttackExtended ? missile->farLaunchAngle : missile->launchAngle) : 0.0f;
    if (fixedAngle != 0.0f) SetAimAngle(fixedAngle, false);
    else AimAtPoint(point, aim, false);
    // A positive pause leaves the actor waiting with the order and attack flags already in place;
    // the attack clip is not started in this call.
    if (aiController) {
        orderTimer = aiController->AttackPause();
        if (orderTimer > 0.0f) {
            PlayIdle(0.2f, true);
            SetActionState(kActionWaiting);
            return true;
        }
    }
    StartAttack(target, noDamage, false);
    return true;
}

// A normal start relies on the order Attack has just written. A quiet one writes its own order and
// skips the skill hooks, the start effects and the notice to the controller. An attack that does
// no damage goes ahead even with an empty weapon.
void Actor::StartAttack(DynamicObject* target, bool noDamage, bool quiet) {
    if (!HasWeapon() || !target) return;
    const bool ranged = (WeaponFlags() & Weapon::kRanged) != 0;
    TurnToward(target->position, ranged ? 3.0f : 1.5f);
    if (!noDamage && Reload(false)) return;
    PlayIdle(0.0f, false);
    SetActionState(kActionAttacking);
    float speed = AttackSpeedFactor();
    bool whirl = false;
    // The skills run before the clip is chosen, because they may change its speed or ask for a
    // whirl.
    if (!quiet)
        HookedSkills::OfHero(location, kHookAttackStart, this).Walk([&](Skill* skill) {
            Skill::CallAttackHook(skill, this, &speed);
            Skill::CallAttackStartHook(skill, this, AsActor(target), &noDamage, &whirl);
        });
    const float blend = ranged ? 0.0f : 0.1f;
    bool playedAttack = false;
    if (whirl) ReportMissingAnimation(model, "swirl");  // an attack stands in
    // The whirl flag is set only if the swirl clip really plays; otherwise the normal attack clip
    // is tried, and StrikeHit then strikes a single target. If neither plays, the actor idles and
    // no start effects are triggered.
    if (whirl && PlayAction("swirl", blend, 1.0f, speed, kOwnTag, kOwnTag)) {
        attackFlags |= kAttackWhirl;
    } else if (PlayAction("attack", blend, 1.0f, speed, kOwnTag, kOwnTag)) {
        playedAttack = true;
    } else {
        PlayIdle(0.2f, true);
        return;
    }
    SkeletalModelInstance* instance = model ? model->instance : nullptr;
    ModelAnimation* animation = instance ? instance->currentAnimation : nullptr;
    if (playedAttack && (kindMask & kKindHeroBit) && animation && animation->coreAnimation) {
        // The clip's own playing speed times the speed it was asked to play at: the track's speed
        // already holds the latter, so multiplying it by the factor again would count it twice.
        const float rate = animation->speed * speed;
        // Keeps a hero from starting another attack before the clip is over: a duration of 1.2 at
        // rate 1.5 gives 0.8. The check avoids dividing by a rate of 0.
        if (rate > 0.0f) behaviourCountdown = animation->coreAnimation->Duration() / rate;
    }
    // AttackDamage divides by this count. Without a model it is 0, which AttackDamage takes as no
    // division.
    hitEventCount = static_cast<float>(model ? model->CountAnimationEvents(kEventAttack) : 0);
    hitCounter = 0;
    pendingTargetId = 0;
    if (!quiet) {
        CallByName("START_ATTACK");
        if (attackFlags & kAttackExtraHit) CallByName("START_EXTRA_HIT");
        wieldedWeapon->ApplyModelEffect(model, "START_ATTACK");
        if (attackFlags & kAttackExtraHit) wieldedWeapon->ApplyModelEffect(model, "START_EXTRA_HIT");
        if (aiController) aiController->OnAttackStarted(DistanceTo(target));
    } else {
        order = Order{};
        order.kind = kOrderAttack;
        ::ActorTargetPoint(target, order.point);
        order.targetId = target->id;
        order.parameter = static_cast<int32_t>(target->GetSide() >> 16);
        order.noDamage = noDamage ? 1 : 0;
    }
}

// Attacks a place instead of an object, so there is no reach test, extra-hit roll or whirl, and of
// the skills only those for attack speed are asked. The order kind is what later sends StrikeHit
// to StrikePoint.
void Actor::AttackPoint(const Vec3& point, bool noDamage) {
    if (!HasWeapon()) return;
    const bool ranged = (WeaponFlags() & Weapon::kRanged) != 0;
    TurnToward(point, ranged ? 3.0f : 1.5f);
    if (!noDamage && Reload(false)) return;
    AimAtPoint(point, AimPoint(), true);
    PlayIdle(0.0f, false);
    SetActionState(kActionAttacking);
    float speed = AttackSpeedFactor();
    HookedSkills::OfHero(location, Skill::kHookAttackSpeed, this).Walk([&](Skill* skill) {
        Skill::CallAttackHook(skill, this, &speed);
    });
    if (!PlayAction("attack", ranged ? 0.0f : 0.1f, 1.0f, speed, kOwnTag, kOwnTag)) {
        PlayIdle(0.2f, true);
        return;
    }
    hitEventCount = static_cast<float>(model ? model->CountAnimationEvents(kEventAttack) : 0);
    // Replaced only after the clip has started, so a failed start keeps the earlier order.
    order = Order{};
    order.kind = kOrderAttackPoint;
    order.point = point;
    order.noDamage = noDamage ? 1 : 0;
    pendingTargetId = 0;
}

// --- Hits ---

namespace {

// Clones the weapon's missile into the actor's location and launches it; the missile, added and
// marked, or null when it did not leave. A shot at a target lets the hero's missile-created skills
// change the missile before it is placed in the world.
Missile* LaunchMissile(Actor& actor, Weapon& weapon, const Vec3& to, DynamicObject* target, bool noDamage) {
    // The weapon must have a missile, as it is cloned without a check. The clone is deleted here
    // if the launch fails.
    Location* location = actor.location;
    if (!location || !location->dynamicObjects) return nullptr;
    Missile* missile = AsMissile(weapon.missile->Clone());
    if (!missile) return nullptr;
    missile->location = location;
    Vec3 from;
    weapon.GetFirePoint(from);
    // A critical blow found while the launch works out the shot's damage leaves its hit record on the
    // weapon's missile: that record belongs to this shot, so it flies with it and lands where it hits.
    // A record left there by anything else is no part of this shot.
    weapon.missile->ClearHitCallback();
    const bool launched = missile->Launch(from, to, target, &actor);
    missile->TakeHitCallback(*weapon.missile);
    if (!launched) {
        missile->location = nullptr;
        delete missile;
        return nullptr;
    }
    missile->location = nullptr;
    // The launch has already filled in the damage, so a harmless shot is stripped afterwards. The
    // hit record goes too, or a critical blow would still land with it.
    if (noDamage) {
        missile->ownerId = 0;
        missile->damage = 0.0f;
        missile->ClearHitCallback();
    } else {
        // The missile keeps the ids in collected order and asks them from the last when it hits.
        const HookedSkills hits(&actor, Skill::kHookHitLanded, &actor);
        // The missile carries at most three skill ids: with five skills collected, only the first
        // three travel with it.
        missile->skillCount = static_cast<uint8_t>(std::clamp(hits.Count(), 0, 3));
        for (int32_t i = 0; i < missile->skillCount; ++i)
            missile->skillIds[i] = static_cast<uint8_t>(hits.At(i) ? hits.At(i)->id : 0);
    }
    if (target)
        HookedSkills::OfHero(location, Skill::kHookMissileCreated, &actor).Walk([missile](Skill* skill) {
            Skill::CallMissileCreatedHook(skill, missile);
        });
    missile->segmentStart = actor.AimPoint();
    location->dynamicObjects->Add(missile, true);
    missile->updateFlags |= DynamicObject::kUpdateLaunched;
    return missile;
}

}  // namespace

// Carries out one hit event of the attack clip. The target is looked up again by id, since it may
// have vanished since the attack began; then the order is dropped. False means no blow was made:
// no matching order, no weapon or target, out of reach, or the line of fire blocked.
bool Actor::StrikeHit(int32_t /*eventValue*/, float recoilStrength, int32_t recoilKind) {
    if (order.kind == kOrderAttackPoint) {
        StrikePoint(order.point, order.noDamage != 0);
        return true;
    }
    if (order.kind != kOrderAttack) return false;
    DynamicObject* target =
        location && location->dynamicObjects ? location->dynamicObjects->FindById(order.targetId, 0) : nullptr;
    if (!HasWeapon() || !target) {
        PlayIdle(0.2f, true);
        order = Order{};
        return false;
    }
    Item* item = wieldedWeapon;
    Weapon* weapon = AsWeapon(item);
    const uint32_t flags = weapon ? weapon->attackFlags : 0;
    const bool noDamage = order.noDamage != 0;
    Actor* targetActor = AsActor(target);
    const uint32_t strength = static_cast<uint32_t>(recoilStrength);

    // The whirl skips the reach test for the ordered target and strikes enemies around the
    // attacker instead. Damage is worked out once before the loop, so each receives the same
    // amount. The enemy mask and the position are copied first, because the attacker may be
    // deleted along the way.
    if ((attackFlags & kAttackWhirl) && (flags & Weapon::kMelee)) {
        std::vector<DynamicObject*> found;
        location->dynamicObjects->FindInRadius(position, WeaponReach() + GetRadius(), 35.0f, 0, kLivingActionStates,
                                               &found, this, nullptr, true);
        const float damage = noDamage ? 0.0f : AttackDamage(targetActor);
        const uint32_t enemies = EnemyMask();
        const Vec3 from = position;
        // A death among them may delete others at once (a hero's hologram), this attacker too (a
        // hologram whose hero dies): each is read only while it exists, and the whirl ends with the
        // attacker.
        const WeakRef<Actor> self = this;
        for (DynamicObject* object : DynamicObjectManager::KeptCopy(found)) {
            if (!self) break;
            if (object && (object->GetSide() & enemies))
                DealDamage(object, DamageHit{.amount = damage,
                                             .from = &from,
                                             .attacker = this,
                                             .damageFlags = flags,
                                             .recoilStrength = 0,
                                             .recoilKind = 0,
                                             .attackerLevel = CommanderLevel(),
                                             .attackValue = fightOff,
                                             .falloff = 0.0f});
        }
        return true;
    }

    Vec3 point;
    {
        Vec3 aim = AimPoint();
        if (auto* destructible = dynamic_cast<DestructibleObject*>(target)) {
            destructible->ActorTargetPoint(point, &aim);
        } else {
            point = target->position;
        }
    }
    // The factor is the current turn speed, so the speed becomes its product with the rotation speed.
    TurnToward(point, turnSpeed);
    // Measured afresh, as the target may have moved since the attack began. An extended shot gets
    // its range widened by the same farFactor that Attack used, or it would miss what it was
    // allowed to aim at. An extra hit ignores the result.
    const float distance = HorizontalGap(this, point, target);
    float range = WeaponReach();
    if (attackFlags & kAttackExtended) range *= gameBalance.farFactor;
    bool inReach = distance <= range;
    if (inReach && !(flags & Weapon::kRanged)) inReach = ReachesInHeight(this, target);
    if (!inReach && !(attackFlags & kAttackExtraHit)) return false;
    // Faces the target before the weapon's fire point is read below.
    if (flags & Weapon::kRanged) FaceWantedHeading();

    // The order of these branches is the precedence: a missile goes before a spell, a spell before
    // instant shots, and a direct blow comes last. Missile and spell deal no damage here
    // themselves.
    if (weapon && weapon->missile) {
        LaunchMissile(*this, *weapon, point, target, noDamage);
    } else if (weapon && weapon->magic) {
        weapon->magic->Cast(this, targetActor, nullptr, nullptr, nullptr, weapon->spellLevel);
    } else {
        if (flags & Weapon::kRanged) {
            Vec3 from;
            if (weapon) weapon->GetFirePoint(from);
            else from = AimPoint();
            // An object in the line of fire cancels the shot before any ammunition or wear is
            // spent, and the controller is told to move closer.
            if (location->SegmentHitsObjects(from, point, nullptr)) {
                if (aiController) aiController->ApproachLastTarget();
                return false;
            }
            if (weapon && weapon->shots) {
                // The shot may delete this actor, and the calls after it use its members, so they
                // run only if it still exists.
                const WeakRef<Actor> self = this;
                FireShot(weapon->shots.get(), from, point, recoilStrength, recoilKind, noDamage);
                if (!self) return true;
                weapon->UseShot();
                WearWeapon(targetActor);
                return true;
            }
        }
        const float damage = noDamage ? 0.0f : AttackDamage(targetActor);
        const Vec3 from = position;
        // The damage, and the hit skills' strikes (a shake wave's pushed creatures strike back), may
        // kill and delete the target or this attacker at once: each is read only while it exists.
        const WeakRef<Actor> self = this, struck = targetActor;
        DealDamage(target, DamageHit{.amount = damage,
                                     .from = &from,
                                     .attacker = this,
                                     .damageFlags = flags,
                                     .recoilStrength = static_cast<int32_t>(strength),
                                     .recoilKind = recoilKind,
                                     .attackerLevel = CommanderLevel(),
                                     .attackValue = fightOff,
                                     .falloff = 0.0f});
        if (!self) return true;
        item->StartFxCall("DAMAGE", 1);
        if (struck && !struck->IsDead()) {
            HookedSkills(this, Skill::kHookHitLanded, this).Walk([&](Skill* skill) {
                if (!self || !struck) return false;
                Skill::CallOnHitHook(skill, this, struck, hitCounter);
                return true;
            });
            if (!self) return true;
            // Rolled after the hit skills, in percent, and only for a victim that outlived the
            // blow.
            if (struck && Rolls(Attribute(kAttrStun, 0.0f))) struck->Stun(gameSession.stunTime);
        }
        // Refreshes the raw pointer, which becomes null if the blow deleted the target, so
        // WearWeapon is not handed a dangling one.
        targetActor = struck;
    }
    if (weapon) weapon->UseShot();
    WearWeapon(targetActor);
    return true;
}

// A melee swing at a point only turns the actor. A ranged weapon launches its missile without a
// target, or else fires its instant shots without recoil; with neither, nothing leaves the weapon.
void Actor::StrikePoint(const Vec3& point, bool noDamage) {
    if (!HasWeapon()) return;
    TurnToward(point, turnSpeed);
    if (!(WeaponFlags() & Weapon::kRanged)) return;
    FaceWantedHeading();
    Weapon* weapon = AsWeapon(wieldedWeapon);
    if (!weapon) return;
    if (!weapon->missile) {
        if (weapon->shots) {
            Vec3 from;
            weapon->GetFirePoint(from);
            FireShot(weapon->shots.get(), from, point, 0.0f, 0, noDamage);
        }
        return;
    }
    LaunchMissile(*this, *weapon, point, nullptr, noDamage);
}

// Resolves the shot at once along a straight segment. The target point gives only the direction:
// the segment is always WeaponReach long, so it may end short of the point or run past it.
void Actor::FireShot(const WeaponShots* shotEffects, const Vec3& from, const Vec3& to, float recoilStrength,
                     int32_t recoilKind, bool noDamage) {
    if (!location) return;
    Vec3 direction{to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f) direction = Vec3{direction.x / length, direction.y / length, direction.z / length};
    Weapon* weapon = AsWeapon(wieldedWeapon);
    const float dispersion = weapon ? weapon->dispersion : 0.0f;
    float yawAngle = std::atan2(direction.x, direction.z);
    // Clamped because rounding can push the component slightly past 1, where asin has no value.
    float pitch = std::asin(std::max(-1.0f, std::min(1.0f, direction.y)));
    // Scatter is in radians and much flatter than wide: a dispersion of 0.1 allows up to 0.1
    // sideways but only 0.012 up or down.
    yawAngle += RandomWhole(-dispersion, dispersion);
    pitch += RandomWhole(-0.12f * dispersion, 0.12f * dispersion);
    const float reachLength = WeaponReach();
    const Vec3 end{from.x + std::sin(yawAngle) * std::cos(pitch) * reachLength, from.y + std::sin(pitch) * reachLength,
                   from.z + std::cos(yawAngle) * std::cos(pitch) * reachLength};

    // The three tests share one nearest distance (squared).
    float nearest = 1e9f;
    bool hit = false;
    Vec3 hitPoint = end, found;
    if (location->terrainRoot.SegmentPick(from, end, &found, &nearest, nullptr, nullptr, nullptr, nullptr, false,
                                          false, true)) {
        hit = true;
        hitPoint = found;
    }
    DynamicObject* victim = nullptr;
    if (location->dynamicObjects) {
        const std::vector<DynamicObject*> excluded = {this};
        // The query is limited to the enemy mask and leaves out the shooter, who stands at the
        // start of the segment.
        victim = location->dynamicObjects->SegmentQuery(found, from, end, &nearest, EnemyMask(), &excluded);
        if (victim) {
            hit = true;
            hitPoint = found;
        }
    }
    if (location->levelObjects &&
        location->levelObjects->root.SegmentTest(from, end, found, &nearest, false, 8, 0, nullptr)) {
        hit = true;
        hitPoint = found;
    }
    EffectList* effects = location->effects;
    if (!hit) {
        // A miss shows the shot running to its full length, without the impact effects.
        if (effects && shotEffects) effects->SpawnAttachments(shotEffects->fxs, from, &end, nullptr, nullptr, 0, nullptr);
    } else {
        if (!noDamage && victim) {
            Actor* hitActor = AsActor(victim);
            const Vec3 at = position;
            // The damage, and the hit skills' strikes, may kill and delete the victim or this shooter
            // at once: each is read only while it exists.
            const WeakRef<Actor> self = this, struck = hitActor;
            // The distance factor lets the attack value fall off over the shot's length.
            DealDamage(victim, DamageHit{.amount = AttackDamage(hitActor),
                                         .from = &at,
                                         .attacker = this,
                                         .damageFlags = WeaponFlags(),
                                         .recoilStrength = static_cast<int32_t>(recoilStrength),
                                         .recoilKind = recoilKind,
                                         .attackerLevel = CommanderLevel(),
                                         .attackValue = fightOff,
                                         .falloff = WeaponDistFactor()});
            if (struck && !struck->IsDead()) {
                HookedSkills(this, Skill::kHookHitLanded, this).Walk([&](Skill* skill) {
                    if (!self || !struck) return false;
                    Skill::CallOnHitHook(skill, this, struck, hitCounter);
                    return true;
                });
            }
            // The shot's effects belong to this shooter's weapon.
            if (!self) return;
        }
        // Also reached by harmless shots and by hits on terrain or level objects: the trace stops
        // at the hit point and the impact effects appear there.
        if (effects && shotEffects) {
            effects->SpawnAttachments(shotEffects->fxs, from, &hitPoint, nullptr, nullptr, 0, nullptr);
            effects->SpawnAttachments(shotEffects->fxsHit, hitPoint, nullptr, nullptr, nullptr, 0, nullptr);
        }
    }
    WearWeapon(nullptr);
}

// --- Reloading, keeping distance, waiting ---

bool Actor::Reload(bool whenNotFull) {
    Weapon* weapon = AsWeapon(wieldedWeapon);
    // With whenNotFull the weapon only has to be able to reload; otherwise it must be empty. True
    // means the reload clip has started, and attack callers stop there. If the clip cannot play,
    // false lets them carry on with the attack.
    if (!weapon || !(whenNotFull ? weapon->CanReload() : weapon->IsEmpty())) return false;
    if (!PlayAction("reload", 0.2f, 1.0f, 1.0f, kOwnTag, kOwnTag)) {
        ReportMissingAnimation(model, "reload");
        return false;
    }
    ReportMissingAnimationEvent(model, kEventReload, "reload");
    SetActionState((actionState & kActionScripted) ? 0 : kActionReloading);
    return true;
}

// The old state is compared before the base class replaces it, otherwise the end of a reload would
// go unnoticed. stateFlags is given the same value, so state changes should go through here.
void Actor::SetActionState(uint32_t state) {
    // A reload that ends puts the weapon's own model back to rest.
    if (actionState == kActionReloading && wieldedWeapon) wieldedWeapon->PlayAnimationSimple("idle", 0.2f, -1.0f, 1.0f);
    DestructibleObject::SetActionState(state);
    stateFlags = state;
}

// Works in two ways. With no delay the retreat starts now; with a delay the actor idles first and
// the order keeps the range, direction and spread. True means it is now retreating or waiting,
// false that there was no need or no way to.
bool Actor::KeepAttackDistance(DynamicObject* target, float range, float delay, bool backwards, int32_t spread) {
    if (!target) return false;
    const float dx = target->position.x - position.x, dy = target->position.y - position.y,
                dz = target->position.z - position.z;
    // Unlike the reach tests, this gap includes the height difference.
    const float gap = std::sqrt(dx * dx + dy * dy + dz * dz) - GetRadius() - target->GetRadius();
    if (delay <= 0.0f) {
        if (gap > range) return false;
        bool walking;
        if (spread == 0) {
            walking = WalkAwayFrom(target->position, range - gap, 0.2f * range, backwards ? 1 : 0, 0);
        } else {
            // The point at range from the target toward the actor, turned about the target.
            const float both = range + GetRadius() + target->GetRadius();
            // The direction from target to actor, as a unit vector. If both stand on the same spot
            // there is none, so the z axis stands in.
            const float hx = position.x - target->position.x, hz = position.z - target->position.z;
            const float flat = std::sqrt(hx * hx + hz * hz);
            const float ux = flat > 0.0f ? hx / flat : 0.0f, uz = flat > 0.0f ? hz / flat : 1.0f;
            const int32_t side = RandomInt(1, 100);
            // The spread packs two angles in degrees, the smallest in the low byte and the largest
            // in the next: 0x2D1E means 30 to 45. The earlier draw picks the side, half the time
            // each.
            float angle = static_cast<float>(RandomInt(spread & 0xFF, (spread >> 8) & 0xFF));
            if (side <= 50) angle = -angle;
            const float radians = angle * 0.017453292f, c = std::cos(radians), s = std::sin(radians);
            const Vec3 q{target->position.x + (ux * c - uz * s) * both, position.y,
                         target->position.z + (ux * s + uz * c) * both};
            const float qx = q.x - position.x, qz = q.z - position.z;
            // WalkAwayFrom needs a point to flee, so the goal is mirrored through the actor. With
            // the actor at x 10 and the goal at 14, it flees from 6 by a distance of 4 and heads
            // for 14.
            walking = WalkAwayFrom(Vec3{2.0f * position.x - q.x, position.y, 2.0f * position.z - q.z},
                                   std::sqrt(qx * qx + qz * qz), 0.2f * range, backwards ? 1 : 0, 0);
        }
        if (!walking) return false;
        order = Order{};
        order.kind = kOrderKeepDistance;
        order.targetId = target->id;
        SetActionState(actionState | kActionApproaching);
        if (aiController) aiController->OnApproachStarted(target);
        return true;
    }
    // A short delay is dropped if the target is already far enough away; a delay of 1 or more is
    // waited out regardless.
    if (delay < 1.0f && gap > range) return false;
    PlayIdle(0.2f, true);
    order = Order{};
    order.kind = kOrderKeepDistance | (backwards ? kOrderBackwards : 0);
    order.targetId = target->id;
    order.distance = range;
    order.parameter = spread;
    SetActionState(kActionWaiting);
    orderTimer = delay;
    return true;
}

// True in both phases, the walk and the wait before it. The backwards bit is masked out because it
// is stored in the same field as the order kind.
bool Actor::IsKeepingAttackDistance() const {
    return (actionState & (kActionApproaching | kActionWaiting)) && (order.kind & ~kOrderBackwards) == kOrderKeepDistance;
}

// A held actor keeps its held flag while it waits; others lose their earlier state, and a bored
// one is first put back to idle. Only the kind of the order changes, so its target and point stay
// as they were.
void Actor::Wait(float seconds) {
    if (actionState & kActionHeldWaiting) {
        SetActionState(kActionHeldWaiting | kActionWaiting);
    } else {
        if (actionState & (kActionBoreWalk | kActionBoring)) PlayIdle(0.2f, true);
        SetActionState(kActionWaiting);
    }
    orderTimer = seconds;
    order.kind = kOrderWait;
}
