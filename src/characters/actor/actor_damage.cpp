// What happens to an actor when it is hit: the damage pipeline (difficulty, level, defence, day time,
// elements, skills, mana shield, armour), the hit reaction and recoil, the hit points with the
// low-life floor, death, resurrection and the collapse and rising of helpers.

#include <algorithm>
#include <cmath>

#include "app/shell/frame_loop.h"
#include "app/shell/shell_state.h"
#include "characters/actor/actor.h"
#include "characters/ai/balance.h"
#include "characters/ai/ai_controller.h"
#include "characters/objects/flight_path.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/math/collision.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "items/item.h"
#include "level/path_buffer.h"
#include "magic/skills/skill.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "world/location/location.h"

namespace {

// Difficulty 0..3: the factor on damage dealt by the hero's party and by enemies.
constexpr float kPartyDamage[4] = {1.5f, 1.25f, 1.0f, 1.0f};
constexpr float kEnemyDamage[4] = {0.5f, 0.7f, 1.0f, 1.3f};
// The two masks share no bit, so an attacker matches at most one of them. One that matches
// neither, such as a neutral object, deals its amount without a difficulty factor.
constexpr uint32_t kPartyKinds = 0x400c0000u, kEnemyKinds = 0xff00000u;
// The element flags of a hit: fire, water, ether.
constexpr uint32_t kFireFlag = 0x80, kWaterFlag = 0x100, kEtherFlag = 0x200;
// Weapon mode bits of an attacker that does not fight in melee.
constexpr uint32_t kRangedModes = 0x2 | 0x4;
// Armour items take the EXTRA_ARMOR and ACTIVE_BLOCK effects.
constexpr uint32_t kArmourKinds = 0x1000000u;
// The three falloff functions never return less than this, so a value that starts below it is
// raised: 12 comes out as 20 even at distance 0.
constexpr float kFalloffFloor = 20.0f;
constexpr float kDayTimeUnit = 0.02f;
// State bits of this file.
constexpr uint32_t kStateRecoiling = 0x400, kStateRecoilAny = 0x700, kStateArising = 0x10000,
                   kStateCollapsed = 0x20000, kStateResurrecting = 0x100000;
constexpr uint8_t kDestroyBoss = 7;  // destroy types from BOSS on get a quarter of the resist factor

// A lower clamp, not a rounding.
float Floor(float value) { return value < kFalloffFloor ? kFalloffFloor : value; }

// Only the hero and those whose direct master is the hero count; a helper of a helper does not.
// Without a location the answer is false.
bool IsHeroOrHeroOwned(Actor* actor) {
    Location* location = actor->GetLocation();
    if (!location || !location->hero) return false;
    return location->hero == actor || (actor->master && actor->master == location->hero);
}

}  // namespace

// The loss grows with the distance and its square, and falloff scales both. If the two balance
// factors were 0.01 and 0, a value of 100 at distance 1000 with falloff 2 would lose 20 and give
// 80.
float FalloffCombined(float value, float distance, float falloff) {
    return Floor(value - (distance * gameBalance.fightDistFactor +
                          distance * distance * gameBalance.fightDistFactor2) * falloff);
}

float FalloffLinear(float value, float distance) {
    return Floor(value - distance * gameBalance.fightSpellDistFactor2);
}

float FalloffQuadratic(float value, float distance) {
    return Floor(value - distance * distance * gameBalance.fightSpellDistFactor2);
}

// Each 2000 units of distance multiply by 0.989: the factor is 1 at distance 0 and about 0.895 at
// 20000.
float DistanceDamageFactor(float distance) { return std::pow(0.989f, distance * 0.0005f); }

// --- The damage pipeline ---

float Actor::TakeDamage(float amount, const Vec3& from, DynamicObject* attacker, uint32_t kindBits,
                        int32_t recoilStrength, int32_t recoilKind) {
    // Level, attack value, falloff and the cancel flag are not passed here, so they keep the
    // defaults of DamageHit. The hit only points to the caller's position and must not outlive
    // this call.
    return TakeDamage(DamageHit{.amount = amount,
                                .from = &from,
                                .attacker = attacker,
                                .damageFlags = kindBits,
                                .recoilStrength = recoilStrength,
                                .recoilKind = recoilKind});
}

// Actors get the whole hit. Other objects take the plain overload, which has no place for level,
// attack value, falloff or the cancel flag, and a missing position becomes the origin.
float DealDamage(DynamicObject* victim, const DamageHit& hit) {
    if (!victim) return 0.0f;
    if (Actor* actor = AsActor(victim)) return actor->TakeDamage(hit);
    const Vec3 none = {0.0f, 0.0f, 0.0f};
    return victim->TakeDamage(hit.amount, hit.from ? *hit.from : none, hit.attacker, hit.damageFlags,
                              hit.recoilStrength, hit.recoilKind);
}

// While extraArmourTime is above 0 each hit is absorbed without a roll. Otherwise a chance of 30
// absorbs on rolls 1 to 30, and that success opens the time window and starts the effects, so they
// are not restarted by the hits that follow inside it.
bool Actor::AbsorbedByExtraArmour() {
    if (extraArmourTime > 0.0f) return true;
    const float chance = Attribute(kAttrExtraArmour, 0.0f);
    if (chance == 0.0f || static_cast<float>(RandomInt(1, 100)) > chance) return false;
    extraArmourTime = 1.0f;
    CallByName("EXTRA_ARMOR");
    ApplyEffectToArmour("EXTRA_ARMOR", kArmourKinds);
    return true;
}

// A chance of 30 blocks on rolls 0 to 29. The block stops ranged hits too, but only a melee
// attacker is struck back; a non-actor or an actor without a weapon counts as melee.
bool Actor::BlockedActively(DynamicObject* attacker) {
    const float chance = Attribute(kAttrActiveBlock, 0.0f);
    if (chance == 0.0f || static_cast<float>(RandomInt(0, 99)) >= chance) return false;
    if (attacker) {
        Actor* attackerActor = AsActor(attacker);
        const bool melee = !attackerActor || !attackerActor->wieldedWeapon ||
                           (attackerActor->WeaponFlags() & kRangedModes) == 0;
        if (melee) {
            attacker->StartModelEffect("fire", 1.0f);
            // The counterstrike names no attacker. If its victim blocks actively as well, it has
            // nobody to strike back at, so two blockers cannot answer each other without end.
            DealDamage(attacker, DamageHit{.amount = MeanAttackDamage()});
        }
    }
    CallByName("ACTIVE_BLOCK");
    ApplyEffectToArmour("ACTIVE_BLOCK", kArmourKinds);
    if (wieldedWeapon) wieldedWeapon->StartModelEffect("fire", 1.0f);
    return true;
}

// Each stage works on what the one before left over, so their order changes the result. The return
// value is the damage dealt to an actor that survives; 0 also stands for a hit that was absorbed,
// blocked, cancelled or deadly.
float Actor::TakeDamage(const DamageHit& hit) {
    DynamicObject* const attacker = hit.attacker;
    const uint32_t damageFlags = hit.damageFlags;
    // Tested before the armour and block rolls, because those start effects and may strike back,
    // which a dead actor or a paused location must not do.
    if (actionState & kDeadOrDyingStates) return 0.0f;
    if (Location* here = GetLocation(); here && here->damagePause != 0.0f) return 0.0f;
    if (AbsorbedByExtraArmour()) return 0.0f;
    if (BlockedActively(attacker)) return 0.0f;
    if (gameSession.cheatNoDamage && IsHeroOrHeroOwned(this)) return 0.0f;

    float damage = hit.amount;
    // Only the amount is zeroed here. The hit still goes through the hooks, the armour, the base
    // class and the callbacks below.
    if (aiController && aiController->off == 1) {
        damage = 0.0f;
    } else if (attacker) {
        const int difficulty = std::min<int>(gameDifficulty, 3);
        if (attacker->kindMask & kPartyKinds)
            damage *= kPartyDamage[difficulty];
        else if (attacker->kindMask & kEnemyKinds)
            damage *= kEnemyDamage[difficulty];
    }
    if (actionState & kActionLurking) PlayIdle(0.2f, true);
    // Level 0 means the hit carries no level. The defender counts with its commander's level: with
    // a force factor of 1.1, level 7 against 5 multiplies by 1.21, and 5 against 7 divides by it.
    if (hit.attackerLevel != 0)
        damage *= std::pow(gameBalance.levelForceFactor, static_cast<float>(hit.attackerLevel - CommanderLevel()));
    // A percentage of toughness applied to the damage instead of the hit points: 200 halves each
    // hit, and 0 means no scaling.
    if (hpFactor != 0) damage = damage * 100.0f / static_cast<float>(hpFactor);
    // Below the defence the damage shrinks in proportion, above it the surplus counts half. With a
    // defence of 50, an attack value of 25 halves the damage and one of 100 gives 1.5 times as
    // much. A zero on either side skips the step.
    if (float attackValue = hit.attackValue; fightDef != 0.0f && attackValue != 0.0f) {
        // Distance weakens the attack value, not the damage itself, so it has an effect only
        // through the comparison with the defence.
        if (hit.falloff != 0.0f && attacker)
            attackValue = FalloffCombined(attackValue, DistanceTo(attacker), hit.falloff);
        if (fightDef > attackValue)
            damage = damage * attackValue / fightDef;
        else
            damage += (attackValue - fightDef) / fightDef * damage * 0.5f;
    }
    // The time of day can only protect: a factor of 1.5 turns 90 into 60, while one of 1 or less
    // changes nothing.
    if (location && (dayTimeMask & location->dayTime)) {
        const float factor = DayTimeFactor(location->dayTime);
        if (factor > 1.0f) damage /= factor;
    }
    // Read before the hooks and applied after them, since a skill may change both the damage and
    // the resistance through the pointers.
    float resist = ElementResistance(damageFlags);
    const bool taken = HookedSkills::OfHero(location, Skill::kHookDamageTaken, this).Walk([&](Skill* skill) {
        return Skill::CallDamageTakenHook(skill, this, attacker, damageFlags, &damage, &resist);
    });
    if (!taken) {
        // Of the exits that return 0, this is the only one that sets the flag, so a caller can
        // tell a hit cancelled by a skill from one that did no damage.
        if (hit.outCancelled) *hit.outCancelled = 1;
        return 0.0f;
    }
    if (resist > 0.0f) damage *= 1.0f - std::min(resist, 1.0f);
    // Only a shield value above 0 pays damage out of the mana.
    if (manaShieldRatio > 0.0f) {
        // With a ratio of 2, damage 30 costs 60 mana. Out of 100 mana, 40 remain and nothing gets
        // through; out of 40, the unpaid 20 turn back into 10 damage and the shield ends. A cost
        // equal to the mana also ends it, with no damage left.
        const float cost = damage * manaShieldRatio;
        if (cost < mana) {
            mana -= cost;
            damage = 0.0f;
        } else {
            damage = (cost - mana) / manaShieldRatio;
            mana = 0.0f;
            EndManaShield();
        }
        // The answer comes after the mana is paid, so a hit dropped here has still cost mana.
        Actor* attackerActor = AsActor(attacker);
        if (attackerActor && attackerActor != this && shieldHitCallback.function && !AnswerShieldHit(attackerActor))
            return 0.0f;
    }
    // The armour wears by the damage before its own reduction, which follows in the next step.
    WearArmour(attacker, damage);
    damage *= ArmourFactor();
    lastAttackerId = attacker ? attacker->id : 0;
    const Vec3 none = {0.0f, 0.0f, 0.0f};
    // The base class result replaces the local value, so the attacker and the controller are told
    // what it reports, not what was asked for.
    damage = DestructibleObject::TakeDamage(damage, hit.from ? *hit.from : none, attacker, damageFlags,
                                            hit.recoilStrength, hit.recoilKind);
    Actor* attackerActor = AsActor(attacker);
    if (attackerActor) attackerActor->OnDamageDealt(damage, this, damageFlags);
    // The base call may have killed this actor. The attacker has been credited with the damage by
    // then, but the kill is reported only while deathCount is 1, and the dead skip the DAMAGE call
    // and the controller.
    if (actionState & kDeadOrDyingStates) {
        if (attackerActor && deathCount == 1 && hitPoints <= 0.0f) attackerActor->OnKill(this);
        return 0.0f;
    }
    CallByName("DAMAGE");
    if (aiController) aiController->OnDamaged(attacker, damage);
    return damage;
}

// --- Factors ---

float Actor::ResistanceFactor(int32_t index, DynamicObject* attacker, float* outScaled) {
    int32_t resist = index >= 0 && index < 3 ? resistances[index] : 0;
    // A resistance of 100 or more is not offered to the attacker's skills, so they cannot lower a
    // full immunity.
    if (attacker && resist < 100) {
        Actor* attackerActor = AsActor(attacker);
        Actor* owner = attackerActor ? attackerActor->TopMaster() : nullptr;
        if (owner) {
            // The skills are asked by school (FIRE 1, WATER 2, ETHER 4), not by slot.
            const int32_t school = index >= 0 && index < 3 ? 1 << index : 0;
            HookedSkills(this, Skill::kHookResistance, owner).Walk([&](Skill* skill) {
                Skill::CallResistanceHook(skill, this, school, &resist);
            });
        }
    }
    // A resistance of 30 gives 0.7, 100 gives 0 and -50 gives 1.5. From the BOSS type on, the
    // scaled output for 30 is 0.175.
    const float factor = resist == 0 ? 1.0f : static_cast<float>(100 - resist) * 0.01f;
    if (outScaled) *outScaled = dropClass >= kDestroyBoss ? factor * 25.0f * 0.01f : factor;
    return factor;
}

// Takes exactly one school bit. A combination such as 3 has no slot and counts as unresisted, with
// factor 1.
float Actor::DamageTypeFactor(int32_t kind, DynamicObject* attacker, float* outScaled) {
    const int32_t index = kind == 1 ? 0 : kind == 2 ? 1 : kind == 4 ? 2 : -1;
    if (index < 0) {
        if (outScaled) *outScaled = 1.0f;
        return 1.0f;
    }
    return ResistanceFactor(index, attacker, outScaled);
}

// Only a hit with a single element flag is resisted; two flags together, such as 0x180, match no
// case and give 0. The stored percentage becomes a fraction, 30 giving 0.3.
float Actor::ElementResistance(uint32_t damageFlags) const {
    const uint32_t element = damageFlags & (kFireFlag | kWaterFlag | kEtherFlag);
    if (element == kFireFlag) return resistances[0] * 0.01f;
    if (element == kWaterFlag) return resistances[1] * 0.01f;
    if (element == kEtherFlag) return resistances[2] * 0.01f;
    return 0.0f;
}

bool Actor::HasImmunity(uint32_t bits) { return (immunities & bits & 0xff) != 0; }

// The period must be a single bit, 1, 2, 4 or 8, for slots 0 to 3; anything else is ignored.
void Actor::SetDayTimeFactor(int period, float factor) {
    int slot = -1;
    for (int i = 0; i < 4; ++i)
        if (period == (1 << i)) slot = i;
    if (slot < 0) return;
    // A byte of 0.02 steps: what a definition asks beyond 5.1 (or below 0) is cut to fit.
    const float steps = factor / kDayTimeUnit;
    // The cast drops the fraction of a step: 1.25 is 62.5 steps, is stored as 62 and so stands for
    // 1.24.
    const auto stored = static_cast<uint8_t>(steps > 0.0f ? (steps < 255.0f ? steps : 255.0f) : 0.0f);
    dayTimeFactors[slot] = stored;
    if (period == 8 && factor > 1.0f) dayTimeMask |= kStrongerAtNight;
    if (lowestDayTimeFactor == 0 || static_cast<int8_t>(stored) < static_cast<int8_t>(lowestDayTimeFactor))
        lowestDayTimeFactor = stored;
}

float Actor::ArmourFactor() {
    // Must come first, since the factors are read right after it. With factors 0.6 and 0.8, a roll
    // of 500 in the fallback draw gives 0.7.
    RecomputeStats();
    const float first = armourFactors[1], second = armourFactors[0];
    if (randomTable.count != 0 || first == second) return RandomWhole(first, second);
    // Without the recorded table a whole-number draw between two fractions would be 0 and make any
    // armour stop every hit: draw the fraction between them instead.
    return first + (second - first) * static_cast<float>(RandomInt(0, 1000)) * 0.001f;
}

// Returns the actor itself when it has no master, so the result is never null.
Actor* Actor::TopMaster() {
    Actor* top = this;
    // Bounded: a master chain never loops, but a broken save must not hang the game.
    for (int i = 0; i < 16 && top->master; ++i) top = top->master;
    return top;
}

// Works from the damage left after all reductions: 10 percent of life steal on 50 damage heals 5.
// A hit without damage flags heals nothing.
void Actor::OnDamageDealt(float damage, DynamicObject* /*victim*/, uint32_t damageFlags) {
    if (IsDead() || damageFlags == 0) return;
    // Both steal attributes heal: the item balance was made with it.
    const float life = Attribute(kAttrStealLife, 0.0f);
    if (life != 0.0f) AddHitPoints(life * damage * 0.01f);
    const float manaSteal = Attribute(kAttrStealMana, 0.0f);
    if (manaSteal != 0.0f) AddHitPoints(manaSteal * damage * 0.01f);
}

// Passes the kill upwards without rewarding anybody itself: to the master if there is one,
// otherwise to the controller's commander.
void Actor::OnKill(DynamicObject* victim) {
    if (IsDead()) return;
    if (master) {
        master->OnKill(victim);
    } else if (aiController) {
        if (Actor* commander = aiController->Commander()) commander->OnKill(victim);
    }
}

// --- Hit points ---

void Actor::SetHitPoints(float value) {
    const float before = hitPoints;
    // Holds even against a deadly hit, but once: with 200 maximum hit points and a fraction of
    // 0.3, a drop to 10 stops at 60.
    if (lowLifeFraction > 0.0f && value < lowLifeFraction * maxHitPoints) {
        value = lowLifeFraction * maxHitPoints;
        const int32_t event = lowLifeEvent;
        // Cleared before the event runs, so that hit points changed by the event do not meet the
        // floor and start it again.
        lowLifeFraction = 0.0f;
        lowLifeEvent = 0;
        if (location && location->behaviours) location->behaviours->RunEventById(event);
    }
    DestructibleObject::SetHitPoints(value);
    // The alert is for the hero alone. With a maximum of 200 it plays on a drop to below 50;
    // healing from 20 to 40 neither starts nor stops it.
    if (!location || location->hero != this) return;
    if (value <= 0.0f || value >= 0.25f * maxHitPoints)
        gameSession.StopHpAlert();
    else if (value < before)
        gameSession.PlayHpAlert();
}

// --- Death and rising ---

void Actor::Die() {
    if (actionState & kStateDead) return;
    // A helper that can be sent away leaves instead of dying, so none of the steps below run for
    // it.
    if (SendHelperActorAway()) return;
    EndManaShield();
    RemoveOwnedObjects();
    if (aiController) aiController->OnOwnerDeath();
    PlayIdle(0.0f, false);
    DestructibleObject::Die();
    runWish = 0;
    DropEquipment();
    // Placed helpers collapse and leave when the collapse ends (at once without the animation).
    SendHelpersAway();
    CallByName("DIE");
    talkMarker.clear();
    StopSpeech();
    EndPoison();
    CloseGuiWindows();
}

// The restart message is hidden whether or not the animation exists, but not when the base class
// refuses.
bool Actor::Resurrect() {
    if (!DestructibleObject::Resurrect()) return false;
    if (PlayAnimationSimple("resurrect", 0.2f, 1.0f, 1.0f))
        SetActionState(kStateResurrecting);
    else
        PlayIdle(0.2f, true);
    guiManager.ShowWindowByName("msg_restart_after_die", false, 0, false);
    return true;
}

void Actor::Arise(const Vec3& point) {
    // Placed on the walkable area, not only moved: a helper called back still has the walker of the
    // place it left, from which no route leads anywhere.
    PlaceAt(nullptr, nullptr, point);
    // Without the animation the helper is idle at once and never enters the arising state; it then
    // keeps its own heading too.
    if (!PlayAnimationSimple("arise", 0.0f, 1.0f, 1.0f)) {
        PlayIdle(0.1f, true);
        return;
    }
    PlayIdle(0.0f, false);
    SetActionState(kStateArising);
    // The helper takes its master's wanted heading; the master keeps its own. SetYaw sets the wanted
    // heading with the heading, so FaceWantedHeading keeps it rather than turning back.
    if (master) {
        SetYaw(master->GetYaw());
        FaceWantedHeading();
    }
}

// True means a collapse is under way, also when it began earlier. False means there is no
// animation to wait for.
bool Actor::Collapse() {
    if (actionState & kStateCollapsed) return true;
    if (!PlayAnimationSimple("collapse", 0.2f, 1.0f, 1.0f)) return false;
    PlayIdle(0.0f, false);
    SetActionState(kStateCollapsed);
    return true;
}

// --- Hit reaction ---

bool Actor::OnHit(float amount, const Vec3& from, uint32_t /*kindBits*/, int32_t recoilStrength, int32_t recoilKind) {
    // True means a recoil or the hit animation has started. Of the three times, the first belongs
    // to those full reactions, the second to hit events with sound and the third to hit events of
    // either sort.
    if (IsDead()) return false;
    const float now = static_cast<float>(gameTime);
    if ((actionState & kStateRecoilAny) == 0) {
        if (recoilStrength != 0 && canRecoil) {
            const auto strength = static_cast<float>(recoilStrength);
            // A strength of 100 gives a distance between 70 and 120.
            if (Recoil(from, RandomWhole(0.7f * strength, 1.2f * strength), recoilKind)) {
                PlayHitEvents(true);
                hitReactionTimes[0] = hitReactionTimes[2] = now;
                return true;
            }
        }
        // The full animation needs an idle actor, a second since the last full reaction and a
        // heavy hit: more than 50 out of 200 hit points.
        if ((actionState & kIdleStates) && now - hitReactionTimes[0] > 1.0f && amount > 0.25f * maxHitPoints) {
            if (!PlayAction("hit", 0.2f, 1.0f, 1.0f, kOwnTag, kOwnTag)) ReportMissingAnimation(model, "hit");
            hitReactionTimes[0] = hitReactionTimes[1] = hitReactionTimes[2] = now;
            return true;
        }
    }
    // Rapid hits are thinned out: 0.6 seconds after the last sounded events they play with sound,
    // after 0.3 seconds silently, and after 0.2 seconds not at all.
    if (now - hitReactionTimes[1] > 0.5f) {
        PlayHitEvents(false);
        hitReactionTimes[1] = hitReactionTimes[2] = now;
    } else if (now - hitReactionTimes[2] > 0.25f) {
        PlayHitEvents(true);
        hitReactionTimes[2] = now;
    }
    return false;
}

bool Actor::Recoil(const Vec3& from, float distance, int32_t kind) {
    if (!canRecoil) return false;
    // Kind 5 chooses by nearness: for a distance of 100, a source closer than 60 throws the actor,
    // and one further off pushes it back on foot.
    if (kind == 5) kind = 0.6f * distance > DistanceToPoint(from) ? 2 : 0;
    if (kind != 0 && kind != 1 && kind != 2) return false;
    if (kind == 2) {
        if (!WalkAwayFrom(from, distance, 0.15f * distance, 1, 1)) return false;
        // The throw lands on the last point of the path just found, so the walking route decides
        // where the flight may end.
        if (path && path->count > 0) {
            SetActionState(kStateRecoiling);
            ThrowArc(path->points[path->count - 1].Point(), 50.0f, 500.0f);
            ReportMissingAnimation(model, "recoil-up");  // the flight's own motion, though a recoil stands in
            if (animationBits & kHasRecoilUp)
                PlayAnimationSimple("recoil-up", 0.06f, -1.0f, 1.0f);
            else if (animationBits & kHasRecoil)
                PlayAnimationSimple("recoil", 0.06f, -1.0f, 1.0f);
        }
        return true;
    }
    // Kind 0 covers half of the distance and kind 1 a fifth: 50 or 20 out of 100.
    const float length = (kind == 0 ? 0.5f : 0.2f) * distance;
    if (!WalkAwayFrom(from, length, 0.15f * length, 1, 1)) return false;
    const char* first = kind == 0 ? "recoil" : "recoil-down";
    const char* second = kind == 0 ? "recoil-up" : "recoil";
    if (animationBits & kHasRecoil) ReportMissingAnimation(model, first);
    if (animationBits & kHasRecoil)
        PlayAnimationSimple(first, 0.06f, -1.0f, 1.0f);
    else if (animationBits & kHasRecoilUp)
        PlayAnimationSimple(second, 0.06f, -1.0f, 1.0f);
    moveSpeed = 210.0f;
    // The sum keeps the state bits already set. It equals setting the bit only while that bit is
    // clear, which OnHit checks before it calls.
    SetActionState(actionState + kStateRecoiling);
    return true;
}

void Actor::PlayHitEvents(bool skipSounds) {
    if (IsDead() || !model) return;
    // An event's strike may get this actor deleted at once, and with it its model and the animation
    // whose events are walked: the walk stops then, and finds the animation again after each event.
    const WeakRef<Actor> self = this;
    ReportMissingAnimation(model, "hit");
    for (size_t i = 0; self && model; ++i) {
        const ModelAnimation* animation = model->FindAnimation("hit", 0, 0, -1, -1);
        if (!animation || i >= animation->events.size()) return;
        const AnimationEvent& event = animation->events[i];
        // The index counts skipped sounds as well, so it stays in step with the animation's event
        // list.
        if (skipSounds && event.type == kEventSound) continue;
        OnModelEvent(event.type, event.payload.get(), nullptr, event.ordinal);
    }
}

// --- The thrown flight of a recoil ---

bool Actor::FollowFlight() {
    if (!(actionState & kStateRecoiling)) return DynamicObject::FollowFlight();
    const Vec3 current = flight->position;
    const Vec3 step = {current.x - flight->previous.x, current.y - flight->previous.y, current.z - flight->previous.z};
    // The whole last step is measured against the target, not just the current point, so a fast
    // flight cannot jump past the end unnoticed.
    const Segment lastStep = {flight->previous, step};
    // Once the actor is below both the start and the end, the flight stops even if it missed the
    // target.
    const bool high = current.y >= flight->end.y || current.y >= flight->start.y;
    if (high && PointSegmentDistance(flight->end, lastStep, nullptr) >= 25.0f) {
        SetPosition(current);
        // The direction is reversed so that the actor faces back along its flight. The wanted
        // heading follows, and EndFlight relies on it.
        SetDirection({-step.x, -step.y, -step.z});
        wantedYaw = DynamicObject::GetYaw();
        return true;
    }
    SetPosition(flight->end);
    return false;
}

bool Actor::EndFlight() {
    if (actionState & kStateRecoiling) {
        FaceWantedHeading();
        // The flight moved the actor freely, so it has to be placed on the walkable area again
        // where it came down.
        PlaceAt(nullptr, nullptr, position);
        if (!PlayAnimationSimple("recoil-collapse", 0.0f, 1.0f, 1.0f)) ReportMissingAnimation(model, "recoil-collapse");
        SetActionState(kStateRecoiling);
        return true;
    }
    if ((actionState & kStateFlying) && flight) {
        // An ordinary flight ends at the ordered point, not where the last step happened to leave
        // the actor.
        PlaceAt(nullptr, nullptr, order.point);
        return true;
    }
    PlaceAt(nullptr, nullptr, position);
    return true;
}
