// How an actor chooses its animations: every named action goes through PlayAction, which picks the
// variant by the wielded weapon's tag and a second tag (variant, mood or aim); returning to idle, the
// occasional "bore", "bore_walk" and "lurk", and the walk, run and start animations with their speeds.

#include <cstring>

#include "characters/actor/actor.h"
#include "foundation/math/random.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/animation_index.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "world/location/location.h"

namespace {

// The literal "vil" is four bytes with its terminating zero, so the copy fills the whole tag and
// stays inside the string. The numeric value follows the machine's byte order.
uint32_t MakeMoodTag() {
    uint32_t tag = 0;
    std::memcpy(&tag, "vil", 4);
    return tag;
}

// The result may point into own, so it is valid only while that string stays alive and unchanged.
const char* OwnOr(const std::string& own, const char* fallback) { return own.empty() ? fallback : own.c_str(); }

// animationNames slots.
constexpr int kNameWalk = 0, kNameRun = 1, kNameWalkStart = 2, kNameRunStart = 3, kNameIdle = 4;

}  // namespace

const uint32_t Actor::kMoodTag = MakeMoodTag();

// The glow, lock and bore time are updated before the lookup, so they change even when this
// returns false. kOwnTag in either argument means the actor's own choice; an explicit 0 is passed
// on as 0.
bool Actor::PlayAction(const char* name, float blend, float loops, float speed, uint32_t tag, uint32_t variant) {
    SetWeaponGlow(weaponGlowWanted);
    idleChangeLock = 0;
    ChooseNextBoreTime();
    if (tag == kOwnTag) tag = weaponTag;
    if (variant == kOwnTag) variant = OwnVariant();
    return DynamicObject::PlayAnimation(name, blend, loops, speed, tag, variant, -1, -1, true) != nullptr;
}

// The first nonzero source wins: second variant, village, first variant, aim. A mood set through
// SetMoodFirst is therefore hidden while the location has a village value, but one set through
// SetMoodSecond is not.
uint32_t Actor::OwnVariant() const {
    if (animationVariants[1]) return animationVariants[1];
    // The location's walking style: its village word ("vil", the mood tag) or 0.
    if (location && location->village) return static_cast<uint32_t>(location->village);
    if (animationVariants[0]) return animationVariants[0];
    return aimVariant;
}

bool Actor::PlayAnimationSimple(const char* name, float blend, float loops, float speed) {
    return PlayAction(name, blend, loops, speed, kOwnTag, kOwnTag);
}

void Actor::PlayIdle(float blend, bool playAnimation) {
    if (actionState & kActionDead) StartPermanentFxByFlags(1);
    // The state must be set before PlayAction, because ChooseNextBoreTime reads it to pick the
    // idle or the walking range.
    SetActionState(kActionIdle);
    if (playAnimation) PlayAction(OwnOr(animationNames[kNameIdle], "idle"), blend, -1.0f, 1.0f, kOwnTag, kOwnTag);
    idleTime = 0.0f;
}

// With boreFrequency 10, the idle bounds are 7 to 13 plus 0 to 1.5, and the walking bounds 2.5 to
// 5 plus 0 to 0.75. In other states, or without the matching bit, nextBoreTime keeps its old
// value.
void Actor::ChooseNextBoreTime() {
    const float f = boreFrequency;
    if ((actionState & (kActionIdle | kActionBoring)) && (animationBits & kHasBore)) {
        nextBoreTime = RandomWhole(0.7f * f, 1.3f * f) + RandomWhole(0.0f, 1.5f);
    } else if ((actionState & kActionWalking) && (animationBits & kHasBoreWalk)) {
        nextBoreTime = RandomWhole(0.25f * f, 0.5f * f) + RandomWhole(0.0f, 0.75f);
    }
}

bool Actor::TryBore(float blend) {
    if (idleChangeLock || (actionState & kIdleKeptStates)) return false;
    if (actionState & kActionIdle) {
        if (!(animationBits & kHasBore)) return false;
        if (PlayAction("bore", blend, 1.0f, 1.0f, kOwnTag, kOwnTag)) {
            SetActionState(kActionBoring);
            return true;
        }
        // Clearing the bit stops further attempts at a missing animation until
        // RefreshWeaponAnimations finds "bore" again.
        animationBits = static_cast<uint8_t>(animationBits & ~kHasBore);
        return false;
    }
    if (actionState & kActionWalking) {
        if (!(animationBits & kHasBoreWalk)) return false;
        const float factor = animSpeedFactors[0];
        // A factor of 0 means no scaling by movement. With factor 0.5, moveSpeed 4 and speedFactor
        // 1 the speed is 2.
        const float speed = factor != 0.0f ? factor * moveSpeed * speedFactor : speedFactor;
        if (PlayAction("bore_walk", blend, 1.0f, speed, kOwnTag, kOwnTag)) {
            // The walking bit is kept here, since the actor goes on moving while it plays.
            SetActionState(actionState | kActionBoreWalk);
            return true;
        }
        animationBits = static_cast<uint8_t>(animationBits & ~kHasBoreWalk);
        return false;
    }
    return false;
}

bool Actor::TryLurk(float blend) {
    if (idleChangeLock || !(animationBits & kHasLurk)) return false;
    if (!PlayAction("lurk", blend, -1.0f, 1.0f, kOwnTag, kOwnTag)) {
        animationBits = static_cast<uint8_t>(animationBits & ~kHasLurk);
        return false;
    }
    // Passing false resets the state and idleTime without replacing the lurk animation just
    // started; the lurking state has to be set afterwards.
    PlayIdle(0.0f, false);
    SetActionState(kActionLurking);
    return true;
}

bool Actor::PlayWalkAnimation(bool start) {
    PlayStepSound(-1);
    if (movingBackwards) {
        // A nonzero fixedAnimationSpeed overrides the movement-based speed: 0.02 gives 50 * 0.02 =
        // 1, times speedFactor.
        const float backFactor = fixedAnimationSpeed != 0.0f ? fixedAnimationSpeed : animSpeedFactors[2];
        float speed = speedFactor;
        if (backFactor != 0.0f) {
            speed = fixedAnimationSpeed != 0.0f ? 50.0f * fixedAnimationSpeed * speedFactor
                                                : moveSpeed * backFactor * speedFactor;
        }
        if (PlayAction("walk-back", 0.15f, -1.0f, speed, kOwnTag, kOwnTag)) return true;
        ReportMissingAnimation(model, "walk-back");  // a forward walk stands in
    }
    const bool running = (actionState & kActionRunning) != 0;
    float speed = speedFactor;
    if (fixedAnimationSpeed != 0.0f) {
        speed = 50.0f * fixedAnimationSpeed * speedFactor;
    } else {
        const float factor = animSpeedFactors[running ? 1 : 0];
        if (factor != 0.0f) speed = moveSpeed * speedFactor * factor;
    }
    if (start) {
        const char* name = running ? OwnOr(animationNames[kNameRunStart], "run-start")
                                   : OwnOr(animationNames[kNameWalkStart], "walk-start");
        // The start animation plays once and ends the call, so the loop needs a later call. If it
        // is missing, the loop begins at once.
        if (PlayAction(name, 0.15f, 1.0f, speed, kOwnTag, kOwnTag)) return true;
    }
    const char* name = running ? OwnOr(animationNames[kNameRun], "run") : OwnOr(animationNames[kNameWalk], "walk");
    if (!PlayAction(name, 0.15f, -1.0f, speed, kOwnTag, kOwnTag)) {
        ReportMissingAnimation(model, name);
        return false;
    }
    ReportMissingAnimationEvent(model, kEventStep, "step");
    return true;
}

// Restarts the current animation so that a changed tag or variant takes effect. It bypasses
// PlayAction, and so resets the lock and bore time itself. Casting and attacking are not replayed
// but return to idle.
void Actor::Replay(float blend) {
    if (animationLock || !model) return;
    if (actionState & (kActionCasting | kActionAttacking)) {
        PlayIdle(0.2f, true);
        return;
    }
    SkeletalModelInstance* instance = model->instance;
    if (!instance || !instance->currentAnimation) return;
    idleChangeLock = 0;
    ChooseNextBoreTime();
    // By its base name: tags written into the animation's own name would override the new choice.
    const std::string name(SplitAnimationName(instance->currentAnimation->name).baseName);
    const float loops = instance->track.playTime, speed = instance->track.speed;
    // PlayIdle can replace the current animation, so name, loops and speed are read before it.
    if (actionState & kActionBoring) PlayIdle(0.2f, true);
    DynamicObject::PlayAnimation(name.c_str(), blend, loops, speed, weaponTag, OwnVariant(), -1, -1, true);
}

void Actor::OnVillageChanged() {
    if (!IsDead()) Replay(0.1f);
}

// An unchanged tag returns early, which avoids restarting the animation. The new tag is stored
// before Replay because OwnVariant reads it there.
void Actor::SetFirstVariant(uint32_t tag, float blend) {
    if (animationVariants[0] == tag) return;
    animationVariants[0] = tag;
    Replay(blend);
}

void Actor::SetSecondVariant(uint32_t tag, float blend) {
    if (animationVariants[1] == tag) return;
    animationVariants[1] = tag;
    Replay(blend);
}

void Actor::SetMoodFirst(bool on, float blend) { SetFirstVariant(on ? kMoodTag : 0, blend); }

void Actor::SetMoodSecond(bool on, float blend) { SetSecondVariant(on ? kMoodTag : 0, blend); }

// Depends on weaponTag, so it has to run after that changes. Both bits are cleared first and stay
// clear without a model. An actor with its own idle name never gets kHasBore here.
void Actor::RefreshWeaponAnimations() {
    animationBits = static_cast<uint8_t>(animationBits & ~(kHasBore | kHasSwirl));
    if (!model) return;
    if (animationNames[kNameIdle].empty() && model->FindAnimation("bore", weaponTag, 0, -1, -1))
        animationBits |= kHasBore;
    if (model->FindAnimation("swirl", weaponTag, 0, -1, -1)) animationBits |= kHasSwirl;
}
