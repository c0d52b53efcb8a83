// The AI's answers to what happens to the actor and around it: hitting back after a wound, an attack
// or a companion's death, keeping the minimum distance, chasing and giving up, and the hooks the
// actor's frame calls when an approach, an attack or a recoil ends.

#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/ai_profile_table.h"
#include "characters/objects/object_side.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "magic/skills/skill.h"
#include "world/location/location.h"

namespace {

// While either bit is set in actionState, OnDamaged holds back the wound answer and
// OnRecoilFinished gives it later.
constexpr uint32_t kReactionRecoiling = 0x200 | 0x400;
constexpr uint32_t kReactionAttackable = 8;

// One hit-back answer: when, how far, how long first, which way and how wide.
struct BackReaction {
    // Besides selecting the reaction in backEvents, this bit is what the hold skills are asked
    // about.
    uint8_t eventBit;
    uint8_t backwardsBit;
    float rangeLow, rangeHigh;  // times the hear radius
    float delayLow, delayHigh;  // seconds
    float waitFactor;           // times the break time
};
// With a hear radius of 180 and a break time of 0.7, the distance lies between 18 and 45 and the
// wait is 0.2 * 0.7 = 0.14 seconds.
constexpr BackReaction kWoundBack{kBackOnDamage, kBackAwayOnDamage, 0.1f, 0.25f, 0.05f, 0.25f, 0.2f};
constexpr BackReaction kAttackBack{kBackOnAttack, kBackAwayOnAttack, 0.07f, 0.12f, 0.0f, 0.0f, 0.5f};
constexpr BackReaction kDeathBack{kBackOnActorDie, kBackAwayOnActorDie, 0.25f, 0.5f, 0.3f, 0.9f, 1.6f};

float ReactionDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// True when a hero skill of the hold kind cancels the reaction of that event bit.
bool HeldByHeroSkill(Actor* actor, int32_t eventBit) {
    // The first skill that holds the actor ends the walk.
    return !HookedSkills::OfHero(actor->location, Skill::kHookHold, actor).Walk([&](Skill* skill) {
        // The callback returns true to continue, so a skill that holds the actor ends the walk
        // with false, which the outer negation turns into "held".
        return !Skill::CallHoldHook(skill, actor, eventBit);
    });
}

DynamicObject* ReactionObject(Actor* actor, int32_t id, uint32_t mask) {
    // An id of 0 means no object, and an actor outside a location has nothing to search.
    if (id == 0 || !actor->location || !actor->location->dynamicObjects) return nullptr;
    return actor->location->dynamicObjects->FindById(id, mask);
}

// Shared refusal of every hit-back reaction, then the hold skills.
bool ReactionAllowed(AiController& ai, int32_t eventBit) {
    Actor* actor = ai.actor;
    // The plain flags are tested first, so the skill hooks run only for a reaction that could
    // still happen.
    if (!actor || ai.off || gameSession.aiOff || (actor->actionState & AiController::kDeadOrDying)) return false;
    return !HeldByHeroSkill(actor, eventBit);
}

bool StartBackReaction(AiController& ai, DynamicObject* target, const BackReaction& reaction) {
    const float range = RandomWhole(reaction.rangeLow * ai.hearRadius, reaction.rangeHigh * ai.hearRadius);
    // An upper delay of 0, as in the attack answer, skips the draw altogether.
    const float delay = reaction.delayHigh > 0.0f ? RandomWhole(reaction.delayLow, reaction.delayHigh) : 0.0f;
    if (!ai.actor->KeepAttackDistance(target, range, delay, (ai.backEvents & reaction.backwardsBit) != 0, 0))
        return false;
    // The wait is reset only once the actor has really begun to move; a refused move leaves the
    // running wait alone.
    ai.ResetWait(reaction.waitFactor * ai.breakTime);
    return true;
}

}  // namespace

bool AiController::TryDamageBack(GameObject* attacker, float damage) {
    // A null attacker, or one that is no dynamic object, ends up null here and is refused below;
    // OnRecoilFinished relies on this.
    auto* target = dynamic_cast<DynamicObject*>(attacker);
    if (!target || backDisabled || !(backEvents & kWoundBack.eventBit)) return false;
    if (!ReactionAllowed(*this, kWoundBack.eventBit)) return false;
    const float maximum = actor->maxHitPoints;
    // The first test keeps the divisions from running on a maximum of 0. With a maximum of 200,
    // the actor answers when it has fewer than 50 points left or when this one hit took more than
    // 80.
    if (!(maximum > 0.0f) || !(actor->hitPoints / maximum < 0.25f || damage / maximum > 0.4f)) return false;
    return StartBackReaction(*this, target, kWoundBack);
}

// Tries the attack answer first and falls back to keeping the minimum distance when that answer is
// not enabled or does not start.
bool AiController::OnAttackFinished() {
    if (!ReactionAllowed(*this, kAttackBack.eventBit)) return false;
    if (!backDisabled && (backEvents & kAttackBack.eventBit)) {
        if (DynamicObject* target = ReactionObject(actor, targetId, kReactionAttackable)) {
            if (StartBackReaction(*this, target, kAttackBack)) return true;
        } else {
            // With the id cleared, the second lookup finds nothing either, so the method ends
            // without a move.
            targetId = 0;
        }
    }
    // closeHits is the run of close attacks counted by OnAttackStarted; the actor steps away only
    // after enough of them.
    if (minDistance == 0.0f || closeHits < minDistanceHits) return false;
    DynamicObject* target = ReactionObject(actor, targetId, 0);
    if (!target) {
        targetId = 0;
        return false;
    }
    if (target->IsDead()) return false;
    // If the opponent is already keeping its distance, this actor stays, so the two do not back
    // off from each other at once.
    if (Actor* other = AsActor(target); other && other->IsKeepingAttackDistance()) return false;
    // Halfway between the minimum distance and the weapon's close range: 60 and 100 give 80.
    const float range = minDistance + (actor->WeaponCloseRange() - minDistance) * 0.5f;
    return actor->KeepAttackDistance(target, range, 0.0f, (backEvents & kBackAwayAtMinDistance) != 0, minDistanceAngles);
}

void AiController::OnActorDied(GameObject* dead) {
    Actor* deadActor = AsActor(dead);
    if (!actor || !deadActor || offTime != 0.0f || backDisabled || !(backEvents & kDeathBack.eventBit)) return;
    // Without the any-actor bit only a death of the same two-character tag counts; the number in
    // the upper half is ignored.
    if (!(backEvents & kBackOnAnyActor) && (deadActor->profileCode & 0xFFFF) != (actor->profileCode & 0xFFFF)) return;
    // The actor reacts only when the dead one was last attacked by the very target it is fighting
    // itself.
    if (targetId <= 0 || targetId != deadActor->lastAttackerId) return;
    // With a hear radius of 180 the death must be nearer than 54.
    if (ReactionDistance(actor->position, deadActor->position) >= 0.3f * hearRadius) return;
    if (!ReactionAllowed(*this, kDeathBack.eventBit)) return;
    Actor* target = AsActor(ReactionObject(actor, targetId, 0));
    if (!target) {
        targetId = 0;
        return;
    }
    StartBackReaction(*this, target, kDeathBack);
}

bool AiController::OnRecoilFinished() {
    // The wound's answer waits until the recoil is over.
    if (aggressorId == 0 || !actor) return false;
    // Works from the id and damage OnDamaged stored. The attacker is looked up afresh, so one that
    // has vanished during the recoil gives null and no answer.
    return TryDamageBack(ReactionObject(actor, aggressorId, 0), lastDamage);
}

void AiController::OnAttackStarted(float distance) {
    noReturnTime = leaveTime;
    if (minDistance == 0.0f) return;
    // Counts attacks in a row made inside the minimum distance; a single one from farther away
    // starts the count again at 0.
    closeHits = distance < minDistance ? static_cast<uint8_t>(closeHits + 1) : 0;
}

void AiController::OnDamaged(GameObject* attacker, float damage) {
    if (!actor || off || offTime != 0.0f || gameSession.aiOff || (actor->actionState & kDeadOrDying) || !attacker)
        return;
    Location* location = actor->location;
    auto* target = dynamic_cast<DynamicObject*>(attacker);
    if (!target) return;
    if (!(target->GetSide() & enemySides)) {
        // Damage from a side that is no enemy is ignored in these cases; otherwise the actor may
        // still turn on whoever hit it.
        if (ignoreNoEnemy || possession || (location && attacker == location->hero)) return;
    }
    // Stored before the recoil test, because OnRecoilFinished needs both values when the answer
    // has to wait.
    aggressorId = attacker->id;
    lastDamage = damage;
    if (!(actor->actionState & kReactionRecoiling) && TryDamageBack(attacker, damage)) return;
    const uint8_t mode = location ? location->aiHoldState : 0;
    // Modes 1 and 2 still allow the hit-back above but stop the actor from engaging; mode 3
    // engages with the reduced flags.
    if (mode == 1 || mode == 2) return;
    if (actor->IsOnlyApproaching()) {
        const Actor::Order& order = actor->order;
        // A follower hit by the one it has just set out after keeps following; a follow carries its
        // caller's bits beside its own (the chase to engage is 0x10010).
        if ((order.kind & Actor::kOrderFollow) && order.targetId == attacker->id && order.elapsed < 1.5f) return;
        // The lowest draw lies above 0 and the highest is 1, so a sensitivity of 0 sticks to the
        // present attack order and a sensitivity of 1 always turns to the new attacker.
        if (order.kind == Actor::kOrderAttack && RandomWhole(0.00001f, 1.0f) > sensitivity) return;
    }
    const bool reduced = mode == 3;
    bool unreachable = false;
    // Engage can succeed and still report the target as unreachable; the actor then walks off
    // instead of standing under attack.
    if (Engage(target, reduced, reduced, &unreachable) && unreachable) {
        const float distance = RandomWhole(75.0f, 125.0f);
        if (actor->WalkAwayFrom(target->position, distance, distance, (backEvents & kBackAwayEvents) != 0 ? 1 : 0, 0)) {
            // The order is emptied only after the walk has begun, so a failed walk leaves it as
            // Engage set it.
            actor->order = Actor::Order{};
            actor->SetActionState(actor->actionState | kStateApproaching);
        }
    }
}

void AiController::OnApproachStarted(GameObject* target) {
    // With a leave time of 5 the limit falls between 2.75 and 7.25 seconds. It must be drawn
    // before the chased actor's skill receives its address, or the draw would overwrite the
    // skill's change.
    chaseLimit = RandomWhole(0.55f * leaveTime, 1.45f * leaveTime);
    Actor* chased = AsActor(target);
    if (!chased || !actor) return;
    // Only the first active skill of the kind is asked, whoever approaches.
    if (Skill* skill = chased->FindActiveSkill(Skill::kHookPursuit)) Skill::CallAiEventHook(skill, &chaseLimit);
}

void AiController::OnChaseStep(float distance) {
    if (!actor) return;
    const auto seconds = static_cast<float>(frameTime);
    // Time within the leave distance counts at three tenths: a limit of 6 seconds is used up in 6
    // seconds outside it but takes 20 inside.
    chaseTime += distance <= leaveDistance ? 0.3f * seconds : seconds;
    // Even past the limit, the chase goes on while the target is within a fifth of the leave
    // distance, 10 for a distance of 50.
    if (!(chaseTime > chaseLimit) || !(distance > 0.2f * leaveDistance)) return;
    // Given up.
    if (!ReturnToStay()) {
        // An actor that has a bore animation tries it in roughly three of ten cases, and falls
        // back to the idle if it does not start.
        if ((actor->animationBits & Actor::kHasBore) && RandomWhole(0.0f, 1.0f) > 0.7f) {
            actor->PlayIdle(0.0f, false);
            if (!actor->TryBore(0.2f)) actor->PlayIdle(0.2f, true);
        } else {
            actor->PlayIdle(0.2f, true);
        }
    }
    // Applies whether the actor returns to its stay point or idles, so it pauses before its next
    // decision.
    ResetWait(giveUpBreakTime);
}

void AiController::OnApproachReached(GameObject* target, int32_t kind) {
    if (kind == kApproachToRaise) {
        if (AsActor(target) && resurrectSpell) TryResurrectTarget(target);
    } else if (kind == kApproachToEngage) {
        auto* object = dynamic_cast<DynamicObject*>(target);
        // The object is tested for being attackable on arrival, since the approach may have been
        // made to something that is not.
        if (object && (object->kindMask & kReactionAttackable)) Engage(object, false, false);
    }
}

bool AiController::ResumeHostileTarget() {
    if (!actor) return false;
    // Uses the target of the actor's current order, which may differ from the controller's own
    // targetId.
    Actor* target = AsActor(ReactionObject(actor, actor->order.targetId, 0));
    if (!target || !actor->IsHostileTo(target)) return false;
    actor->PlayIdle(0.2f, true);
    actor->TurnToward(target->position, 1.0f);
    return true;
}

bool AiController::RunWhenScripted() {
    if (!actor || !(actor->actionState & kStateScripted)) return false;
    uint8_t started = 0;
    const bool ran = RunBehaviour(&started);
    // A behaviour that ran without starting an action would leave the previous animation in place,
    // so the idle is played.
    if (ran && !started) actor->PlayAction("idle", 0.2f, -1.0f, 1.0f, Actor::kOwnTag, Actor::kOwnTag);
    return ran || started;
}

void AiController::ApproachLastTarget() {
    if (!actor || off || (actor->actionState & kDeadOrDying)) return;
    DynamicObject* target = ReactionObject(actor, targetId, kReactionAttackable);
    if (!target) {
        targetId = 0;
        return;
    }
    // Follows up to six tenths of the present distance: from 100 away it aims for 60.
    actor->FollowIfFar(target, 0.6f * actor->DistanceTo(target), 0, 35);
}

// A break time of 0.7 gives a pause between 0.105 and 0.28 seconds.
float AiController::AttackPause() { return RandomWhole(0.15f * breakTime, 0.4f * breakTime); }
