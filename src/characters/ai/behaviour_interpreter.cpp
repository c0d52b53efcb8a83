// The interpreter of an actor's behaviour list: runs commands one after another until one takes
// time (an animation, a walk, an attack, a wait) or waits for a condition.

#include <set>
#include <string>

#include "app/camera/camera.h"
#include "app/camera/camera_paths.h"
#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/behaviour_command.h"
#include "characters/ai/level_scaling.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/camera/camera_path.h"
#include "events/dialogue/dialogue_flag.h"
#include "events/dialogue/flag_set.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/random.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace {

// Runs an actor's command list from its saved cursor, step, until a command takes time, a
// condition holds it back, the list ends or the bound on commands per run is reached. Both member
// functions forward to the free RunBehaviourScript, which switches on the command code and calls
// the actor, controller, location or GUI. The list keeps the cursor, loop count and pending jump
// between runs. Since a command can replace or destroy that list, the controller's
// behaviourGeneration is compared after each command before the list is touched again.
constexpr uint32_t kScriptAttackable = 8;
// The action-state bit that ANIM_FREEZE sets and that ANIM carries across its return to idle.
constexpr uint32_t kScriptFrozenState = 0x400000u;

// Looks at the low byte alone, so a stored word of 0x100 reads as false and 0x101 as true.
bool ScriptBoolArg(const BehaviourCommand& command, int index) { return (command.Arg(index) & 0xFF) != 0; }

// File names come from event files and saves: only paths inside the data folders are opened. Each
// refused name is reported once.
bool ScriptSafeFile(const char* file, const Actor* actor) {
    if (IsSafeGamePath(file)) return true;
    // Shared by all actors and kept until the program ends. The key is the file name alone, so a
    // second actor naming the same file adds no new line to the log.
    static std::set<std::string> reported;
    if (reported.insert(file).second)
        debugLog->Printf("behaviour of \"%s\": file \"%s\" lies outside the data folders; ignored\n",
                         actor->ownName.c_str(), file);
    return false;
}

// Walks, turns and looks: id below 1 is the hero.
DynamicObject* ScriptObjectOrHero(Actor* actor, int32_t id) {
    // A missing location, hero or object manager gives null, which the callers take as nothing to
    // walk or turn to.
    Location* location = actor->location;
    if (!location) return nullptr;
    if (id < 1) return dynamic_cast<DynamicObject*>(location->hero);
    return location->dynamicObjects ? location->dynamicObjects->FindById(id, 0) : nullptr;
}

// Does nothing when the location has no effect list or no instance comes back. Position and life
// are set before Start, so the effect begins with its final values.
void ScriptPlaceEffect(Actor* actor, const char* file, float lifeTime, const Vec3* point) {
    Location* location = actor->location;
    if (!location || !location->effects) return;
    EffectInstance* instance = location->effects->Add(effectLibrary.Instantiate(file));
    if (!instance) return;
    // Without a point the effect is placed where the actor stands now; its position is copied once
    // here.
    instance->SetPosition(point ? *point : actor->position);
    // Zero or a negative time leaves the life the effect came with.
    if (lifeTime > 0.0f) instance->life = lifeTime;
    instance->Start();
}

const char* ScriptSpeakerName(const Actor* actor) {
    return !actor->nameOverride.empty() ? actor->nameOverride.c_str() : actor->displayName;
}

}  // namespace

bool AiController::RunBehaviour(uint8_t* out) { return RunBehaviourScript(this, out); }

// Clears the output first, because the free function writes 1 but never 0, and an old 1 would
// otherwise survive. The leading :: is needed: inside the class the plain name finds this member
// instead.
bool Actor::RunBehaviourScript() {
    behaviourScriptOut = 0;
    return aiController && ::RunBehaviourScript(aiController, &behaviourScriptOut);
}

// Returns false when there is nothing to run, in edit mode, or when the run stops to wait;
// otherwise true. The optional out is set to 1 by commands that start or settle what the actor
// does, and the caller must clear it beforehand.
bool RunBehaviourScript(AiController* controller, uint8_t* out) {
    if (!controller || !controller->behaviour || !controller->actor) return false;
    Actor* actor = controller->actor;
    Location* location = actor->location;
    if (location && location->editMode) return false;
    BehaviourCommandList* list = controller->behaviour.get();
    // Remembered so that the loop can tell whether a command replaced the behaviour, which would
    // leave list and command pointing at freed memory.
    const uint32_t generation = controller->behaviourGeneration;
    const int count = static_cast<int>(list->commands.size());
    list->waiting = 0;
    // The scripted bit is set at the end of a run that did not wait. If it is gone, something else
    // has changed the actor's state since, and the list is put back to its safe point before going
    // on.
    if (!(actor->actionState & AiController::kStateScripted)) list->RestoreSafePoint();
    if (list->step < 0) list->step = 0;  // a damaged saved cursor
    const auto setOut = [out] {
        if (out) *out = 1;
    };
    // Returns before the cursor moves, so the same command is tried again on the next run.
    const auto wait = [list] {
        list->waiting = 1;
        return false;
    };
    // 2 means carry on with the next command in this run; 1 means the command takes time, so the
    // run ends once the cursor has moved past it.
    int advance = 2;
    int executed = 0;
    std::string derived;
    while (list->step < count) {
        // Tested before a command is run, so exactly kBehaviourCommandBound of them are executed
        // and the cursor stays on the next one.
        if (executed == kBehaviourCommandBound) {
            // Commands that start nothing, jumping back for ever: the rest waits for the next frame.
            if (!controller->spinReported)
                debugLog->Printf("behaviour %d of \"%s\" ran %d commands without taking time; it goes on next frame\n",
                                 list->listId, actor->ownName.c_str(), kBehaviourCommandBound);
            // Keeps the message from being logged again on each frame of the same endless jump.
            controller->spinReported = 1;
            return wait();
        }
        // Counted before the switch, so label jumps and random blocks, which use continue, count
        // towards the bound as well.
        ++executed;
        const BehaviourCommand& command = list->commands[static_cast<size_t>(list->step)];
        switch (command.Code()) {
            case kCmdAnim: {
                const int32_t low = command.Arg(1);
                // A negative minimum asks for an endless loop and ignores the maximum. Otherwise
                // the count is drawn between the two, such as 1 and 3.
                const int32_t loops = low < 0 ? -1 : RandomInt(low, command.Arg(2));
                // Read before PlayIdle and put back after it, so a frozen actor stays frozen when
                // the new animation begins.
                const uint32_t frozen = actor->actionState & kScriptFrozenState;
                actor->PlayIdle(0.0f, false);
                if (frozen) actor->SetActionState(actor->actionState | frozen);
                const char* name = command.StringArg(0);
                if (loops != 0 && name &&
                    actor->PlayAction(name, 0.2f, static_cast<float>(loops), 1.0f, Actor::kOwnTag, Actor::kOwnTag)) {
                    actor->idleChangeLock = 1;
                    setOut();
                    // An endless animation leaves advance at 2, so the commands after it run at
                    // once while it plays. Stopping on it would hold the script behind something
                    // that has no end.
                    if (loops > 0) advance = 1;
                }
                break;
            }
            case kCmdAnimFreeze:
                actor->SetActionState(kScriptFrozenState);
                setOut();
                break;
            case kCmdAttackPoint:
            case kCmdAttackPointBlank:
                // Without a point the command is passed over and the script goes on in the same
                // run.
                if (const Vec3* point = command.VectorArg(0)) {
                    actor->AttackPoint(*point, command.Code() == kCmdAttackPointBlank);
                    advance = 1;
                    setOut();
                }
                break;
            case kCmdAttackObject: {
                const int32_t id = command.Arg(0);
                // Here an id below 1 is skipped; the hero is not used in its place as it is for
                // walks and turns.
                if (id <= 0) break;
                DynamicObject* target = location && location->dynamicObjects
                                            ? location->dynamicObjects->FindById(id, kScriptAttackable)
                                            : nullptr;
                // Set before the target is checked, so a missing target is reported too: the actor
                // goes idle and the script continues.
                setOut();
                if (!target) {
                    actor->PlayIdle(0.2f, true);
                    break;
                }
                // A destructible object works out the point to hit from the actor's aim point.
                // Other objects are attacked at their own position.
                Vec3 aim = actor->AimPoint(), point;
                if (auto* destructible = dynamic_cast<DestructibleObject*>(target))
                    destructible->ActorTargetPoint(point, &aim);
                else
                    point = target->position;
                actor->AttackPoint(point, ScriptBoolArg(command, 1));
                advance = 1;
                break;
            }
            case kCmdWalkToPoint: {
                const Vec3* point = command.VectorArg(0);
                if (!point) break;
                // Marked before the distance test, so the block is recorded even when the actor is
                // already there or no walk can start.
                list->MarkBlock(kCmdWalkToPoint);
                setOut();
                const float tolerance = command.FloatArg(1);
                // A tolerance of 0 skips the distance test and the walk is always tried. With 50,
                // an actor 40 away counts as arrived. Arrival and a failed walk both go idle and
                // on to the next command.
                if ((tolerance != 0.0f && actor->DistanceToPoint(*point) <= tolerance) ||
                    !actor->WalkToPoint(*point, 300)) {
                    actor->PlayIdle(0.2f, true);
                    break;
                }
                actor->trimHiddenPath = static_cast<uint8_t>(command.Arg(2) & 0xFF);
                advance = 1;
                break;
            }
            case kCmdWalkToObject: {
                DynamicObject* object = ScriptObjectOrHero(actor, command.Arg(0));
                if (!object) break;
                const float tolerance = command.FloatArg(1);
                // Within tolerance the actor merely turns to the object and the script goes on,
                // with out left alone. Farther away it follows, and the run ends if that starts.
                if (actor->DistanceTo(object) > tolerance) {
                    if (actor->FollowIfFar(object, tolerance, 0, 300)) {
                        actor->trimHiddenPath = static_cast<uint8_t>(command.Arg(2) & 0xFF);
                        advance = 1;
                        setOut();
                    } else {
                        actor->PlayIdle(0.2f, true);
                    }
                } else {
                    actor->TurnToward(object->position, 1.0f);
                }
                break;
            }
            case kCmdRotToPoint:
            case kCmdRotToObject: {
                const Vec3* point = nullptr;
                if (command.Code() == kCmdRotToPoint) {
                    point = command.VectorArg(0);
                } else if (DynamicObject* object = ScriptObjectOrHero(actor, command.Arg(0))) {
                    point = &object->position;
                }
                if (!point) break;
                // A positive factor is used as it is; 0 and negative values turn at 1. A negative
                // one, such as -1, then also faces the wanted heading at once, so the turn has to
                // come first.
                const float factor = command.FloatArg(1);
                actor->TurnToward(*point, factor > 0.0f ? factor : 1.0f);
                if (factor < 0.0f) actor->FaceWantedHeading();
                break;
            }
            case kCmdWalkMode: actor->SetRunWish(ScriptBoolArg(command, 0)); break;
            case kCmdWalkAnim:
                if (ScriptBoolArg(command, 1)) actor->SetRunAnimName(command.StringArg(0));
                else actor->SetWalkAnimName(command.StringArg(0));
                break;
            case kCmdWalkStartAnim:
                if (ScriptBoolArg(command, 1)) actor->SetRunStartAnimName(command.StringArg(0));
                else actor->SetWalkStartAnimName(command.StringArg(0));
                break;
            case kCmdWalkSpeed: actor->moveSpeeds[0] = static_cast<float>(command.Arg(0)); break;
            // The argument says enabled while the field says locked, so the value is inverted;
            // BACK_ENABLE does the same.
            case kCmdWalkEnable: actor->movementLocked = ScriptBoolArg(command, 0) ? 0 : 1; break;
            case kCmdBackEnable: controller->backDisabled = ScriptBoolArg(command, 0) ? 0 : 1; break;
            case kCmdAiOn:
                controller->SetOff(ScriptBoolArg(command, 0));
                if (controller->off && ScriptBoolArg(command, 1)) controller->off = 2;
                break;
            case kCmdImmortal: actor->immortal = ScriptBoolArg(command, 0) ? 1 : 0; break;
            case kCmdEvent:
                // An event can give this actor another behaviour, which the generation check after
                // the switch catches.
                if (location && location->behaviours) location->behaviours->RunEventById(command.Arg(0));
                break;
            case kCmdJumpToLabel:
                // A jump that succeeds has already placed the cursor, so continue skips the step
                // forward that would pass over its target. A jump not taken falls through to the
                // next command.
                if (list->JumpToLabel(command)) continue;
                break;
            case kCmdWait:
                actor->Wait(RandomWhole(command.FloatArg(1), command.FloatArg(2)));
                advance = 1;
                break;
            case kCmdSetFlag:
                if (const char* flag = command.NameArg(0)) list->SetFlag(flag, command.Arg(1) & 0xFF);
                break;
            case kCmdWaitForFlag: {
                const char* flag = command.NameArg(0);
                if (!flag) break;
                const int expected = command.Arg(1) & 0xFF;
                if (list->GetFlag(flag, expected) != expected) return wait();
                // Flips the flag once the wait is over: a wait for 1 leaves 0, a wait for 0 leaves
                // 1. A looping list then waits again on its next pass.
                if (ScriptBoolArg(command, 2)) list->SetFlag(flag, expected ? 0 : 1);
                break;
            }
            case kCmdSetCharacter: actor->SetSide(static_cast<uint32_t>(command.Arg(0))); break;
            // Keeps the upper 16 bits of the side mask: 0x00030001 becomes 0x00030000. The
            // commander's sides are cut the same way.
            case kCmdSetEnemy: controller->enemySides = static_cast<uint32_t>(command.Arg(0)) & 0xFFFF0000u; break;
            case kCmdSetCommander:
                controller->commanderSides = static_cast<uint32_t>(command.Arg(0)) & 0xFFFF0000u;
                controller->commanderDistance = command.FloatArg(1);
                controller->constantHelper = ScriptBoolArg(command, 2) ? 1 : 0;
                // Forgets the commander found under the earlier sides, so the old id does not
                // outlive the new choice.
                controller->commanderId = 0;
                break;
            case kCmdClearCommander:
                controller->commanderSides = 0;
                controller->commanderId = 0;
                break;
            case kCmdDefence:
                controller->defenceDistance = controller->defenceOnCommandDistance = command.FloatArg(0);
                break;
            case kCmdSensitive: controller->sensitivity = command.FloatArg(0); break;
            // The call takes distance before probability, the reverse of their order in the
            // command table.
            case kCmdStay: controller->SetStay(command.FloatArg(1), command.Arg(0)); break;
            case kCmdClearStay: controller->ClearStayPoint(); break;
            case kCmdIdle:
                actor->PlayIdle(0.2f, true);
                setOut();
                break;
            case kCmdSetIdleAnim: actor->SetIdleAnimName(command.StringArg(0)); break;
            case kCmdSetHp: {
                const float value = levelScaling.ScaleHitPoints(static_cast<float>(command.Arg(0)));
                // The scaled value becomes base, maximum and current hit points, so the actor ends
                // at full health whatever it had lost.
                actor->baseMaxHitPoints = actor->maxHitPoints = value;
                actor->SetHitPoints(value);
                break;
            }
            case kCmdDamage:
                // The argument is a percentage of the maximum, not of what is left: 10 with a
                // maximum of 200 deals 20.
                actor->TakeDamage(
                    DamageHit{.amount = static_cast<float>(command.Arg(0)) * 0.01f * actor->maxHitPoints});
                break;
            case kCmdSetPos:
                if (const Vec3* point = command.VectorArg(0)) actor->PlaceAt(nullptr, nullptr, *point);
                break;
            case kCmdSetShiftY: actor->SetShiftYOver(command.FloatArg(0), command.FloatArg(1)); break;
            case kCmdSetScale: {
                const float scale = command.FloatArg(0);
                actor->SetScale(Vec3{scale, scale, scale});
                break;
            }
            case kCmdDie:
                // Destroys the list being run, so list and command must not be used afterwards and
                // the function returns at once. The generation is raised before Die, so code up
                // the call chain can see that the behaviour is gone. REMOVE follows the same
                // order.
                controller->behaviour.reset();
                ++controller->behaviourGeneration;
                actor->Die();
                setOut();
                return true;
            case kCmdRemove:
                controller->behaviour.reset();
                ++controller->behaviourGeneration;
                actor->SetOff(true);
                setOut();
                return true;
            case kCmdVisible: actor->queryable = ScriptBoolArg(command, 0) ? 1 : 0; break;
            case kCmdPlaySound:
                // The last two arguments swap places on the way: the table lists priority before
                // reach, and the call takes reach first.
                if (const char* file = command.NameArg(0); file && ScriptSafeFile(file, actor))
                    actor->PlaySound3D(file, false, static_cast<float>(command.Arg(2)), 1.0f, 1, command.Arg(1), true);
                break;
            case kCmdShowDialog:
                if (const char* dialog = command.NameArg(0))
                    guiManager.ShowDialogLine(dialog, ScriptSpeakerName(actor), list->OwnerFlags());
                break;
            case kCmdShowHeadDialog:
                if (const char* line = command.NameArg(0)) actor->Say(line);
                break;
            case kCmdShowName: actor->showNameLabel = ScriptBoolArg(command, 0) ? 1 : 0; break;
            case kCmdShowInterjection: actor->questGiver = ScriptBoolArg(command, 0) ? 1 : 0; break;
            case kCmdWaitForHeadDialog: {
                const char* line = command.StringArg(0);
                if (actor->IsSaying(line ? line : "")) return wait();
                break;
            }
            case kCmdWaitForDialog: {
                bool blocked;
                // A named dialog holds the script until the flag derived from its name is no
                // longer 0. With no name, the script waits while a dialog line is active.
                if (const char* dialog = command.NameArg(0)) {
                    DialogFlagName(dialog, derived);
                    blocked = list->GetFlag(derived.c_str(), 1) == 0;
                } else {
                    blocked = guiManager.IsDialogLineActive(nullptr);
                }
                if (blocked) return wait();
                break;
            }
            case kCmdPlayCamAnim:
                if (const char* path = command.NameArg(0); path && location)
                    location->camera.StartPathByName(path, list->OwnerFlags(), 1);
                break;
            case kCmdLookAtObject:
                if (location)
                    location->FocusCameraOnObject(command.Arg(0), command.NameArg(1),
                                                  static_cast<float>(command.Arg(2)) * 0.01f);
                break;
            case kCmdShakeCam:
                if (location) location->camera.Shake(command.FloatArg(0), command.FloatArg(1), command.FloatArg(2));
                break;
            case kCmdWaitForCamAnim: {
                const char* path = command.NameArg(0);
                if (!path) break;
                if (CameraAnimationPending(*list, path)) return wait();
                break;
            }
            case kCmdClearCamAnimFlags:
                if (const char* path = command.NameArg(0)) ClearCameraAnimationFlags(*list, path);
                break;
            case kCmdSetUserCam: SetUserCameraFromPath(location, command.NameArg(0)); break;
            case kCmdVillageAnims: actor->SetMoodSecond(ScriptBoolArg(command, 0), 0.2f); break;
            case kCmdWeapon:
                if (const char* code = command.NameArg(0)) actor->SetPreferredWeaponName(code);
                break;
            case kCmdAddWeapon:
                if (const char* file = command.NameArg(0); file && ScriptSafeFile(file, actor))
                    actor->TakeItemByName(file, true);
                break;
            case kCmdRemoveActiveWeapon: actor->DropWielded(); break;
            // Sets the global game speed, so it is not limited to this actor: 50 gives 0.5.
            case kCmdMotion: gameSpeed = static_cast<double>(command.Arg(0)) * 0.01; break;
            case kCmdUpdateAlways: actor->alwaysUpdate = ScriptBoolArg(command, 0) ? 1 : 0; break;
            case kCmdBlockBegin:
            case kCmdBlockEnd: list->MarkBlock(command.Code()); break;
            // Runs one command picked from the block. With RANDOM_BEGIN at 4 and RANDOM_END at 8,
            // the cursor goes to 5, 6 or 7 and pendingJump to 9, which takes the script past the
            // block once that command is done.
            case kCmdRandomBegin: {
                ++list->step;
                const int end = list->FindCode(list->step, kCmdRandomEnd);
                // An empty block, say begin at 4 and end at 5, leaves the cursor on the end; the
                // common step forward then moves it to 6.
                if (list->step >= end) break;
                list->step = static_cast<int16_t>(RandomInt(list->step, end - 1));
                list->pendingJump = static_cast<int16_t>(end + 1);
                continue;
            }
            case kCmdFx:
                if (const char* file = command.NameArg(0); file && ScriptSafeFile(file, actor))
                    ScriptPlaceEffect(actor, file, command.FloatArg(1), command.VectorArg(2));
                break;
            default: break;  // labels, random ends, event calls and unknown codes
        }
        // Must come before the list is used again: after a change of generation it may no longer
        // exist.
        if (controller->behaviourGeneration != generation) return true;
        // Moves past a timed command before the run ends, so that it is not started again on the
        // next run.
        ++list->step;
        if (list->pendingJump != 0) {
            // After a random pick this skips the rest of the block. The jump is then cleared so
            // that it applies once.
            if (list->step < list->pendingJump) list->step = list->pendingJump;
            list->pendingJump = 0;
        }
        if (advance != 2) break;
    }
    // Tells the next run to resume at the cursor instead of going back to the safe point.
    actor->SetActionState(actor->actionState | AiController::kStateScripted);
    if (list->step >= count) {
        list->step = 0;
        // Zero or a negative count repeats for ever. A count of 3 becomes 2 and the list starts
        // over on the next run; a count of 1 becomes 0 and the behaviour is dropped.
        if (list->loopCount > 0 && --list->loopCount < 1) {
            controller->behaviour.reset();
            ++controller->behaviourGeneration;
            // Takes back the bit set just above, since no script controls the actor any more.
            // Returning here also keeps the freed list from being touched below.
            actor->SetActionState(actor->actionState & ~AiController::kStateScripted);
            return true;
        }
        // The list reached its end without a command that takes time, so it is marked as waiting
        // although the function returns true.
        if (advance == 2) list->waiting = 1;
    }
    return true;
}
