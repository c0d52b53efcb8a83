// What an actor does every frame: the frame operations the location calls, the per-frame step in its
// fixed order, the behaviour step that carries out the current order, the choice of the next action
// when an animation ends, the model's animation events, and placing, adding and removing.

#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "foundation/system/keyboard.h"
#include "fx/core/effect_instance.h"
#include "foundation/text/localisation.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_msg.h"
#include "gui/windows/gui_window.h"
#include "screens/widgets/gui_button_ex.h"
#include "items/ground_materials.h"
#include "items/item.h"
#include "items/weapon.h"
#include "level/area.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_node.h"
#include "models/placed/placed_model.h"
#include "models/skeletal/model_animation.h"
#include "events/active_box.h"
#include "events/dialogue/note_list.h"
#include "world/location/location.h"

namespace {


// Runs an actor's frame, steered by the bits of actionState and the current order. Update()
// refreshes the stats; Animate and AnimateOffScreen both go through Update(bool), which applies
// poison, lets the AI decide, carries out the order, moves and turns the actor, and asks
// NextAction for something new once the animation has stopped. OnPathEnd finishes an order when
// its walk is over, and OnModelEvent turns marks in the animation into strikes, sounds and casts.
// Targets are kept as ids and looked up again when needed, so one that has gone is found as null.
constexpr const char* kDeathQuestion = "msg_restart_after_die";
constexpr uint32_t kUpdateLookupActor = 8, kUpdateLookupTalker = 16;

// Both answers only raise a request on gameSession; the click itself neither loads nor ends
// anything.
void LoadLastAnswered(GUIButton* /*button*/, void* /*data*/) { gameSession.loadLastRequest = 1; }
void EndGameAnswered(GUIButton* /*button*/, void* /*data*/) { gameSession.endGameRequest = 1; }

// The hero's death question: load the last saved game, or end the game.
void AskHeroDeathQuestion() {
    // A question already on screen is not opened a second time.
    if (guiManager.FindVisibleWindow(kDeathQuestion)) return;
    GUIWindow* clone = guiManager.CloneWindow("msg", kDeathQuestion, nullptr);
    if (!clone) return;
    if (auto* box = dynamic_cast<GUIMsg*>(clone)) {
        box->SetText(localStrings.Get("msg.heroDeadWantLoad", false));
        if (GUIButtonEx* yes =
                box->AddButton(localStrings.Get("keyCaption.yes", false), LoadLastAnswered, UnownedCloseObject())) {
            // Enter answers yes, the load; the other button gets no key.
            yes->shortcut.AddKey(KeyEnter);
            yes->closer = true;
        }
        if (GUIButtonEx* no =
                box->AddButton(localStrings.Get("keyCaption.no", false), EndGameAnswered, UnownedCloseObject()))
            no->closer = true;
        box->LayoutButtons();
    }
    clone->destroyFlags = 1;
    guiManager.ShowWindow(clone, true, 1, true);
}

float PointDistanceSquared(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A target that moved further than this (squared) renews the walk toward it.
constexpr float kMovedFar = 200.0f;
// Within this distance a talk partner is spoken to and an item is picked up.
constexpr float kReachByHand = 20.0f;

// The walkable sub-area the walker stands in: a placed model's own area, not the one that made it.
const Area* CurrentSubArea(const AreaPos* walker) {
    return walker && walker->attachedTo && walker->attachedTo != walker->owner ? walker->attachedTo : nullptr;
}

// A sub-area's kind is the ground type of the model that carries it; -1 for none.
int SubAreaKind(const Area* area) {
    if (!area) return -1;
    const auto* model = dynamic_cast<const PlacedModel*>(area->carrier);
    // A carrier that is not a placed model gives 0, which stays distinct from the -1 for no area.
    return model ? model->GetGroundType() : 0;
}

}  // namespace

// --- Frame operations ---

void Actor::Update() {
    DestructibleObject::Update();
    // However many changes have set the flag since the last frame, they cost one rebuild here.
    if (statsChanged) {
        RecomputeStats();
        RecomputeLevelStats();
    }
    UpdateStatusTimer(static_cast<float>(frameTime));
    if (!location) return;
    // An actor drawn this frame is passed over, since Animate runs the same step and a second one
    // would advance its timers twice. One out of sight is stepped only with alwaysUpdate or in an
    // active AI group.
    const bool drawn = frameStamp == location->frameNumber && (visibleInPass[0] || visibleInPass[1]);
    if (!drawn && (alwaysUpdate || (aiController && aiController->InActiveGroup()))) AnimateOffScreen();
}

void Actor::Animate() {
    Update(true);
    // An animation event's strike may get this actor deleted at once.
    const WeakRef<Actor> self = this;
    DestructibleObject::Animate();
    if (!self) return;
    UpdateScreenPoint();
    if (location && location->hero == this) UpdateScreenRect();
}

// Passing false leaves out the skills' friend-update hook and slows the AI's clock.
void Actor::AnimateOffScreen() {
    Update(false);
    DestructibleObject::AnimateOffScreen();
}

void Actor::Update(bool full) {
    const float seconds = static_cast<float>(frameTime);
    if (actionState & kActionDying) {
        // The dying animation plays to its end before the actor counts as dead. The change of
        // state happens once, so the hero's question is asked once too; without a model it happens
        // at once.
        if (model && model->IsAnimating()) return;
        SetActionState(kActionDead);
        if (location && location->hero == this) AskHeroDeathQuestion();
        return;
    }
    if (actionState & kActionDead) return;
    // Poison may kill the actor here, which is why UpdateBehaviour tests IsDead again at its
    // start.
    UpdatePoison();
    if (full)
        HookedSkills::OfHero(location, Skill::kHookFriendUpdate, this).Walk([this](Skill* skill) {
            Skill::CallActorUpdateHook(skill, this);
        });
    if (extraArmourTime != 0.0f) extraArmourTime = std::max(0.0f, extraArmourTime - seconds);
    // Out of sight the AI's time runs at 0.7 of the real rate: a frame of 0.05 seconds counts as
    // 0.035.
    if (aiController) aiController->Update(full ? seconds : 0.7f * seconds);
    // Follows the AI, so that an order it has just given is acted on in the same frame.
    UpdateBehaviour();
    if (actionState & kActionIdle) {
        idleTime += seconds;
        if ((animationBits & kHasBore) && idleTime > nextBoreTime) TryBore(0.2f);
    } else if (location) {
        FollowPath();
    }
    TurnStep();
    // Tested last: behaviour and path may have started a new animation by now, and that one must
    // not be replaced.
    if (model && !model->IsAnimating()) NextAction();
    UpdateSpeech();
}

// --- The behaviour step ---

void Actor::UpdateBehaviour() {
    if (IsDead()) return;
    const float seconds = static_cast<float>(frameTime);
    // Noted before the subtraction, so the moment of running out can be told from a countdown that
    // was never set: 0.03 left in a frame of 0.05 gives -0.02, and the waiting attack starts.
    const bool countdownWasRunning = behaviourCountdown > 0.0f;
    if (countdownWasRunning) behaviourCountdown -= seconds;
    DynamicObjectManager* objects = location ? location->dynamicObjects : nullptr;
    // An id of 0 means no target, and without a location nothing is found.
    auto find = [&](int32_t id, uint32_t mask) -> DynamicObject* {
        return objects && id != 0 ? objects->FindById(id, mask) : nullptr;
    };

    if (actionState & kActionIdle) {
        // Only in the frame in which the countdown runs out.
        if (!countdownWasRunning || behaviourCountdown >= 0.0f) return;
        behaviourCountdown = 0.0f;
        if (pendingTargetId == 0) return;
        DynamicObject* target = find(pendingTargetId, kUpdateLookupActor);
        // Cleared before the attack, so that the same target is not attacked again from here.
        pendingTargetId = 0;
        if (target && !target->IsDead()) {
            SetActionState(kActionIdle);
            Attack(target, false, false);
        }
        return;
    }

    if (actionState & kActionApproaching) {
        order.elapsed += seconds;
        DynamicObject* target = nullptr;
        // A box to be used is a level object, not a dynamic one; OnPathEnd looks it up when the
        // walk is over.
        if (order.targetId != 0 && !(order.kind & kOrderUseBox)) {
            // Attacks and casts at an object need a target with the actor bit, casts at an actor
            // one with the talker bit. Other orders pass 0 and skip the test of kindMask.
            const uint32_t mask = order.kind == kOrderAttack || order.kind == kOrderCastAtObject ? kUpdateLookupActor
                                  : order.kind == kOrderCastAtActor ? kUpdateLookupTalker
                                                                    : 0;
            target = find(order.targetId, mask);
            if (!target || (mask && !(target->kindMask & mask))) {
                // The target is gone or no longer of the right kind, so the whole order is
                // dropped.
                order = Order{};
                PlayIdle(0.2f, true);
                return;
            }
        }
        if (order.kind & kOrderAttack) {
            Vec3 aim = AimPoint(), point;
            if (auto* destructible = dynamic_cast<DestructibleObject*>(target)) {
                destructible->ActorTargetPoint(point, &aim);
            } else {
                // An attack on a mere point has no target. The point then equals order.point, so
                // the distance test below never renews the walk.
                point = target ? target->position : order.point;
            }
            // order.point holds the place the walk was aimed at. The limit is squared, so about 14
            // units: a target that has moved 10 (100) is let be, one that has moved 15 (225) gets
            // a new path.
            if (PointDistanceSquared(order.point, point) > kMovedFar) {
                if (!target || !target->walker || !target->walker->triangle || !WalkToObject(target, 35)) {
                    PlayIdle(0.2f, true);
                    return;
                }
                // The approaching bit is added to the state the new walk set, as later frames
                // reach this branch only through it.
                SetActionState(actionState | kActionApproaching);
                order.point = point;
            }
            const float dx = point.x - position.x, dz = point.z - position.z;
            // The gap between the two bodies on the flat, height ignored: centres 100 apart with
            // radii of 10 and 12 leave 78.
            const float distance = std::sqrt(dx * dx + dz * dz) - GetRadius() - (target ? target->GetRadius() : 0.0f);
            if (distance <= WeaponCloseRange()) {
                Attack(target, false, order.noDamage != 0);
            } else if (aiController && (actionState & kActionApproaching)) {
                // The state is tested again because the calls above may have ended the approach.
                aiController->OnChaseStep(distance);
            }
        } else if (order.kind & (kOrderCastAtPoint | kOrderCastAtActor | kOrderCastAtObject)) {
            // There is no range test here: the cast is tried in each frame of the approach, and
            // the target may be null when only a point was ordered.
            CastSelectedSpell(target, &order.point, nullptr, nullptr);
        } else if (order.kind & kOrderTalk) {
            if (!target) return;
            if (PointDistanceSquared(order.point, target->position) > kMovedFar) {
                if (!target->walker || !target->walker->triangle || !WalkToObject(target, 35)) {
                    PlayIdle(0.2f, true);
                    return;
                }
                SetActionState(actionState | kActionApproaching);
                order.point = target->position;
            }
            if (DistanceTo(target) < kReachByHand) TalkNow(target);
        } else if (order.kind & kOrderFollow) {
            if (!target) return;
            if (PointDistanceSquared(order.point, target->position) > kMovedFar) {
                // The flag is put back after the call, so a renewed follow keeps the setting it
                // had.
                const uint8_t trim = trimHiddenPath;
                if (!FollowIfFar(target, order.distance, order.kind, order.parameter)) PlayIdle(0.2f, true);
                trimHiddenPath = trim;
            } else if (DistanceTo(target) < order.distance) {
                PlayIdle(0.2f, true);
                // Idle comes first, so an action the controller starts here is not overwritten by
                // it. It receives the kind without the follow bit, which leaves the bits that were
                // combined with it.
                if (aiController) aiController->OnApproachReached(target, order.kind & ~kOrderFollow);
            }
        } else if (order.kind & kOrderPickUp) {
            if (target && DistanceTo(target) < kReachByHand) {
                PlayIdle(0.2f, true);
                TakeItemNow(target);
            }
        } else if (order.kind & kOrderWalk) {
            // A walk order ends as soon as the actor is within its own distance, even if the path
            // goes on.
            if (DistanceToPoint(order.point) < order.distance) PlayIdle(0.2f, true);
        }
        return;
    }

    if (actionState & kActionWaiting) {
        // In edit mode waiting actors stay as they are and their timers stand still.
        if (location && location->editMode) return;
        if (order.kind == kOrderAttack) {
            DynamicObject* target = find(order.targetId, kUpdateLookupActor);
            if (!target) {
                PlayIdle(0.2f, true);
                return;
            }
            // While the timer runs, the actor keeps aiming and turning at the target; the attack
            // starts when it reaches zero.
            orderTimer -= seconds;
            Vec3 aim = AimPoint(), point;
            ::ActorTargetPoint(target, point);
            AimAtPoint(point, aim, true);
            TurnToward(point, 1.0f);
            if (orderTimer <= 0.0f) {
                // Read before the order is reset, which would lose it. The fresh order carries
                // nothing over from the wait, such as its elapsed time.
                const uint8_t noDamage = order.noDamage;
                order = Order{};
                order.kind = kOrderAttack;
                order.point = point;
                order.targetId = target->id;
                order.parameter = static_cast<int32_t>(target->GetSide() >> 16);
                StartAttack(target, noDamage != 0, false);
            }
        } else if ((order.kind & ~kOrderBackwards) == kOrderKeepDistance) {
            DynamicObject* target = order.targetId >= 1 ? find(order.targetId, kUpdateLookupActor) : nullptr;
            // No id at all is allowed and passes a null target on; an id whose actor has gone ends
            // the order.
            if (order.targetId >= 1 && !target) {
                PlayIdle(0.2f, true);
                return;
            }
            orderTimer -= seconds;
            if (orderTimer > 0.0f) return;
            // When the new step away succeeds, it has taken over the state, so the idle below must
            // be skipped.
            if (KeepAttackDistance(target, order.distance, 0.0f, (order.kind & kOrderBackwards) != 0,
                                   order.parameter & 0xFFFF))
                return;
            PlayIdle(0.2f, true);
        } else if (order.kind == kOrderWait) {
            orderTimer -= seconds;
            // The script is asked only once the time is up and only with a controller; if it does
            // not run, the actor goes idle.
            if (orderTimer <= 0.0f && !(aiController && RunBehaviourScript())) PlayIdle(0.2f, true);
        } else {
            // A waiting state with any other order would have nothing to end it, so it falls back
            // to idle.
            PlayIdle(0.2f, true);
        }
        return;
    }

    // An attack on a point is left out, because its missing target would break it off here.
    // Against a dead target the blow runs on, but the actor stops turning.
    if ((actionState & kActionAttacking) && order.kind != kOrderAttackPoint) {
        DynamicObject* target = find(order.targetId, kUpdateLookupActor);
        if (!target) {
            PlayIdle(0.2f, true);
        } else if (!target->IsDead()) {
            Vec3 point;
            ::ActorTargetPoint(target, point);
            TurnToward(point, 1.0f);
        }
    }
}

// --- The end of an animation ---

void Actor::NextAction() {
    // A copy of the state in which the animation ended; the calls below change actionState, and
    // the later tests must not see that.
    const uint32_t state = actionState;
    if (state == kActionHeld) return;
    if ((state & kActionScripted) && !(state & kActionWaiting) && aiController && RunBehaviourScript()) {
        // If the script step left the actor neither held nor with its script out, idle keeps the
        // model animated.
        if (!behaviourScriptOut && !(actionState & kActionHeldWaiting)) PlayIdle(0.2f, true);
        return;
    }
    if (state & kActionHeldWaiting) return;
    if (state & kActionIdle) {
        PlayIdle(0.2f, true);
        return;
    }
    // Reloading goes before any following attack; if nothing is reloaded, the choice goes on
    // below.
    if ((state & kReloadAfterStates) && Reload(false)) return;
    DynamicObjectManager* objects = location ? location->dynamicObjects : nullptr;
    if (state & kActionAttacking) {
        if (!aiController) {
            const bool hero = location && location->hero == this;
            // Holding the left button repeats the attack on the same target, unless another one
            // has already been chosen.
            if (hero && pendingTargetId == 0 && mouse.IsDown(MouseLeft)) pendingTargetId = order.targetId;
            if (pendingTargetId != 0) {
                DynamicObject* target = objects ? objects->FindById(pendingTargetId, kUpdateLookupActor) : nullptr;
                SetActionState(kActionIdle);
                if (Attack(target, hero && keyboard.IsDown(KeyShift), false)) return;
            }
        } else if (aiController->OnAttackFinished()) {
            return;
        }
        // With the countdown at zero, UpdateBehaviour cannot start a delayed attack out of this
        // idle.
        behaviourCountdown = 0.0f;
        PlayIdle(0.2f, true);
        return;
    }
    if (!(state & kActionCasting)) {
        if ((state & kActionAiDriven) && aiController && aiController->OnRecoilFinished()) return;
        if ((state & kActionSentAway) && master) {
            // The helper is handed back to its master, and nothing of it is touched after the
            // call.
            master->DismissHelperActor(this);
            return;
        }
        // A target chosen while the actor was busy gets its attack now, provided it still exists
        // and lives.
        if ((state & kBusyStates) && pendingTargetId > 0) {
            DynamicObject* target = objects ? objects->FindById(pendingTargetId, kUpdateLookupActor) : nullptr;
            if (target && !target->IsDead()) {
                SetActionState(kActionIdle);
                Attack(target, false, false);
                return;
            }
        }
        PlayIdle(0.2f, true);
        return;
    }
    if (activeSpell) {
        const bool hero = location && location->hero == this;
        // Holding the right button repeats the spell for the hero, but never over a cast already
        // waiting. The flags tell which data are valid: 1 the cast itself, 2 a target, 4 a ground
        // point, 8 a point on an area object. A target and a ground point together give 7.
        if (activeSpell->repeatFlag && hero && pendingCastFlags == 0 && mouse.IsDown(MouseRight)) {
            pendingCastFlags = 1;
            if (pendingCastTargetId > 0) pendingCastFlags |= 2;
            if (location->cursorPatch) {
                pendingCastFlags |= 4;
                pendingCastPoint = location->cursorGroundPoint;
            }
            if (location->levelObjects && location->levelObjects->pickedAreaObject) {
                pendingCastFlags |= 8;
                pendingCastPoint2 = location->levelObjects->pickedAreaPoint;
            }
        }
        SetActionState(kActionIdle);
        // If the cast does not go on, the actor falls through to idle.
        if (ResumeCast()) return;
    }
    PlayIdle(0.2f, true);
}

bool Actor::OnPathEnd() {
    // The setting holds for one path and must not leak into the next.
    trimHiddenPath = 0;
    // The hero's click between two surfaces walks on through its second leg.
    if (move.stateFlags & MoveRecord::kSecondLegFollows) {
        // Cleared before the new walk, or the end of the second leg would start it once more.
        move.stateFlags &= ~MoveRecord::kSecondLegFollows;
        move.moveKind = 0;
        // The leg's area and cell belong to the location it was ordered in: after a gateway, or once
        // they are gone, the leg ends on neither.
        Area* area = nullptr;
        NavQuad* cell = nullptr;
        if (location && move.finalLocation == location) {
            area = move.finalArea;
            if (move.finalCellId != -1 && location->navigationMap)
                cell = location->navigationMap->QuadFromPackedId(move.finalCellId);
        }
        WalkToPoint(move.finalPoint, area, cell, pathSearchStep, 0);
        // If the second leg could not start, this counts as an ordinary end of the path.
        if (actionState & kActionWalking) return true;
    }
    if (aiController && aiController->RunWhenScripted()) return true;
    DynamicObjectManager* objects = location ? location->dynamicObjects : nullptr;
    auto find = [&](uint32_t mask) -> DynamicObject* {
        return objects && order.targetId != 0 ? objects->FindById(order.targetId, mask) : nullptr;
    };
    if (actionState & kActionApproaching) {
        // The kind is compared whole here, not bit by bit as in UpdateBehaviour, so a follow order
        // falls to the default and ends in idle.
        switch (order.kind) {
        case kOrderUseBox: {
            LevelObject* object = location && location->levelObjects ? location->levelObjects->FindById(order.targetId)
                                                                     : nullptr;
            auto* box = dynamic_cast<ActiveBox*>(object);
            // Tested on arrival, since the box may have changed or gone during the walk.
            if (box && box->IsUsable()) {
                ActivateBoxNow(box);
                return true;
            }
            PlayIdle(0.2f, true);
            return true;
        }
        case kOrderAttack: {
            DynamicObject* target = find(kUpdateLookupActor);
            PlayIdle(0.2f, true);
            Attack(target, false, order.noDamage != 0);
            return true;
        }
        case kOrderTalk: {
            DynamicObject* target = find(kUpdateLookupTalker);
            PlayIdle(0.2f, true);
            // Accost measures the distance again: within its reach the talk opens, otherwise it
            // may order another walk. A null target is refused there.
            Accost(target);
            return true;
        }
        case kOrderPickUp: {
            DynamicObject* target = find(1);
            PlayIdle(0.2f, true);
            PickUp(target);
            return true;
        }
        case kOrderKeepDistance:
            // Unless the controller takes up its target again, the order ends in the reload or
            // idle below.
            if (aiController && aiController->ResumeHostileTarget()) return true;
            break;
        case kOrderFly: {
            // The order's last field names the level object whose walkable area the flight leaves from.
            auto* named = dynamic_cast<PlacedModel*>(
                order.last && location && location->levelObjects ? location->levelObjects->FindById(order.last)
                                                                 : nullptr);
            // No flight starts if the sub-area underfoot or the named one is of kind 1. A missing
            // area gives -1 and does not stop it.
            if (SubAreaKind(CurrentSubArea(walker)) == 1 || SubAreaKind(named ? named->pathArea.get() : nullptr) == 1)
                break;
            ThrowTo(order.point, 25.0f, 500.0f);
            SetActionState(kStateFlying);
            return true;
        }
        default:
            break;
        }
    }
    if ((actionState & kReloadAfterStates) && Reload(false)) return true;
    PlayIdle(0.2f, true);
    return true;
}

// --- Animation events ---

void Actor::OnModelEvent(int32_t type, AnimationEventData* payload, void* argument, int32_t ordinal) {
    Weapon* weapon = AsWeapon(wieldedWeapon);
    switch (type) {
    case kEventStep: {
        auto* step = dynamic_cast<StepEventData*>(payload);
        // Without step data, -1 lets PlayStepSound take the material from the ground.
        PlayStepSound(step ? step->stepKind : -1);
        return;
    }
    case kEventAttack:
    case kEventAttack2: {
        auto* attack = dynamic_cast<AttackEventData*>(payload);
        // Read before the strike, so the weapon's effects afterwards match the blow that was
        // dealt.
        const bool extra = (attackFlags & kAttackExtraHit) != 0;
        StartFxCall("ATTACK", 1);
        if (extra) StartFxCall("EXTRA_HIT", 1);
        ++hitCounter;
        // The strike may get this actor deleted at once (a blow thrown back, a hit skill's strikes).
        const WeakRef<Actor> self = this;
        // Without attack data the multiplier and recoil kind are 0. The recoil attribute counts 30
        // per point, so 2 gives 60.
        StrikeHit(attack ? static_cast<int32_t>(attack->multiplier) : 0,
                  static_cast<float>(attributeSums[kAttrRecoil]) * 30.0f, attack ? attack->recoilKind : 0);
        if (!self) return;
        // Takes back the glow that the missile events set to 1 or 2.
        SetWeaponGlow(0);
        if (wieldedWeapon) {
            wieldedWeapon->ApplyModelEffect(model, "ATTACK");
            if (extra) wieldedWeapon->ApplyModelEffect(model, "EXTRA_HIT");
        }
        return;
    }
    case kEventShaftBegin:
        if (bladeTrail && bladeTrail->instance) bladeTrail->instance->Start();
        return;
    case kEventShaftEnd:
        if (bladeTrail && bladeTrail->instance) bladeTrail->instance->Stop();
        return;
    case kEventMissileWeapon:
        SetWeaponGlow(1);
        return;
    case kEventMissileHand:
        SetWeaponGlow(2);
        return;
    case kEventFxCallWeapon:
        if (auto* call = dynamic_cast<NamedEventData*>(payload); call && wieldedWeapon)
            wieldedWeapon->StartFxCall(call->name.c_str(), 1);
        return;
    case kEventLayerWeapon:
        if (auto* layer = dynamic_cast<NamedEventData*>(payload); layer && wieldedWeapon)
            wieldedWeapon->StartModelEffect(layer->name.c_str(), 0.0f);
        return;
    case kEventLayerCallWeapon:
        if (auto* layer = dynamic_cast<NamedEventData*>(payload); layer && wieldedWeapon)
            wieldedWeapon->CallLayer(layer->name.c_str(), 0.0f);
        return;
    case kEventReload:
        // Only a state of reloading and nothing else fills the weapon, so an event arriving after
        // the state has changed does nothing.
        if (actionState == kActionReloading && weapon) weapon->Reload();
        return;
    case kEventMagic:
        // The cast goes on at the moment marked in the animation, not at its end.
        ContinueCast();
        return;
    default:
        DynamicObject::OnModelEvent(type, payload, argument, ordinal);
    }
}

void Actor::PlayStepSound(int32_t material) {
    // An actor not drawn in this frame makes no step sounds.
    if (!location || frameStamp != location->frameNumber || !(visibleInPass[0] || visibleInPass[1])) return;
    // A negative material means the ground type under the walker, or 0 where there is none.
    if (material < 0) material = walker && walker->triangle ? walker->triangle->groundType : 0;
    GroundMaterialTable::PlayStepSound(position, material, (actionState & kActionRunning) != 0);
}

// --- Place, add, remove, release ---

void Actor::PlaceAt(LevelObject* areaObject, AreaTriangle* triangle, const Vec3& point) {
    DestructibleObject::PlaceAt(areaObject, triangle, point);
    // A locked animation still lets the actor be placed, but its state, lurking and stay are left
    // alone.
    if (animationLock) return;
    if (!(actionState & kIdleStates)) PlayIdle(0.2f, true);
    TryLurk(0.0f);
    if ((actionState == 0 || (actionState & kIdleStates)) && aiController) aiController->RerollStay();
}

void Actor::OnAddedToLocation() {
    DestructibleObject::OnAddedToLocation();
    if (location && location->notes) RefreshNotes(false);
    EnsureWalker();
}

void Actor::OnRemovedFromLocation() {
    // Helpers, creatures, windows and notes are released before the base class call, while the
    // location is still there to unregister from.
    DismissHelpers(true);
    UpdateSummoned(true);
    UnregisterGuiWindows();
    if (location && location->notes) location->notes->UnregisterActor(this);
    // A summoned creature the location takes away (and may delete) is no longer its master's.
    if (master && master->ForgetSummoned(this)) master = nullptr;
    DestructibleObject::OnRemovedFromLocation();
}

void Actor::StopAllFx() {
    DestructibleObject::StopAllFx();
    if (!location) return;
    for (WeakRef<Actor>& helper : helpers) {
        if (helper && helper->id != 0) {
            // Both directions are cut, the helper's side first while the reference still leads to
            // it; otherwise its NextAction could call on a master that has gone.
            helper->master = nullptr;
            helper = nullptr;
        }
    }
    // The creatures stay with the location, which is being emptied: removing (deleting) them here
    // would free objects its caller still walks.
    for (Actor* creature : summoned)
        if (creature) creature->master = nullptr;
    summoned.clear();
}

