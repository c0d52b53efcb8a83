/*
 * Runs a location's own behaviour lists, one slot per id, the slots standing in ascending id
 * order. Set steps a new list at once; Update then steps the slots frame by frame, each running
 * commands until one waits or blocks or the list ends. A command can start an event that replaces
 * or removes the very list being run, so callers hold the slot by shared pointer and a generation
 * counter tells the step that its list is gone. Saving keeps the wait time and the list, and
 * loading puts them back without running a command.
 */
#include "events/behaviour/global_behaviours.h"

#include <bit>
#include <string>

#include "app/camera/camera.h"
#include "app/camera/camera_paths.h"
#include "app/shell/frame_loop.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/camera/camera_path.h"
#include "events/dialogue/dialogue_flag.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/random.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "gui/manager/gui_manager.h"
#include "world/location/location.h"

namespace {

// A positive lifeTime sets the instance's life, a negative one marks its effect immortal with life
// 0, and 0 leaves the life as it was instantiated. Without a location or its effect list nothing
// is placed.
void PlaceCommandEffect(Location* location, const char* file, float lifeTime, const Vec3& point) {
    if (!location || !location->effects) return;
    EffectInstance* instance = location->effects->Add(effectLibrary.Instantiate(file));
    if (!instance) return;
    instance->SetPosition(point);
    if (lifeTime > 0.0f) {
        instance->life = lifeTime;
    } else if (lifeTime < 0.0f) {
        if (instance->effect) instance->effect->immortal = 1;
        instance->life = 0.0f;
    }
    instance->Start();
}

}  // namespace

BehaviourManager* GlobalBehaviourSlot::Manager() const { return location ? location->behaviours : nullptr; }

// Takes ownership of newList. The generation rises before the new list steps, so a Step still
// running on the old list stops after its current command. The first commands run inside this
// call, not on the next frame; a null list leaves the slot empty for Update to erase.
void GlobalBehaviourSlot::SetList(BehaviourCommandList* newList) {
    list.reset();
    ++generation;
    waitTime = 0.0f;
    list.reset(newList);
    if (!list) return;
    list->ResetPosition();
    Step();
}

bool GlobalBehaviourSlot::Update(float frameSeconds) {
    if (!list) return false;
    // The frame that uses up the wait runs no command. A wait of 0.05 with frames of 0.03 goes to
    // 0.02, then is clamped to 0, and the third frame steps.
    if (waitTime != 0.0f) {
        waitTime -= frameSeconds;
        if (waitTime < 0.0f) waitTime = 0.0f;
        return true;
    }
    Step();
    return true;
}

// Update and SetList ignore the result; what counts is the state left behind. A blocked command
// returns without moving the cursor, so the same command is tested again on the next step.
bool GlobalBehaviourSlot::Step() {
    if (!list) return false;
    // An event started here may replace or remove the list: after every command the generation
    // tells, and nothing of the old list is touched again.
    BehaviourCommandList* running = list.get();
    const uint32_t began = generation;
    running->waiting = 0;
    if (running->step < 0) running->step = 0;  // a damaged saved cursor
    bool yield = false;
    int executed = 0;
    while (running->step < static_cast<int>(running->commands.size())) {
        // Labels can form a loop with no wait in it, which would otherwise never leave this frame.
        // The cursor stays on the command not yet run, and the warning comes once per slot.
        if (executed == kMaxCommandsPerStep) {
            if (!spinReported)
                debugLog->Warning(nullptr, 0,
                                  "global behaviour %d ran %d commands without a wait; it goes on next frame", id,
                                  kMaxCommandsPerStep);
            spinReported = 1;
            yield = true;
            break;
        }
        ++executed;
        const BehaviourCommand& command = running->commands[static_cast<size_t>(running->step)];
        std::string derived;
        switch (command.Code()) {
            case kCmdEvent:
                if (BehaviourManager* manager = Manager()) manager->RunEventById(command.Arg(0));
                break;
            case kCmdJumpToLabel:
                // After a successful jump the cursor is already placed, so continue skips the
                // increment below; a failed jump goes on with the next command.
                if (running->JumpToLabel(command)) continue;
                break;
            case kCmdWait:
                waitTime = RandomWhole(command.FloatArg(1), command.FloatArg(2));
                // Yielding ends the step only after the cursor has moved past this command, so the
                // wait is not drawn again when the list resumes.
                yield = true;
                break;
            case kCmdSetFlag:
                if (const char* flag = command.NameArg(0)) running->SetFlag(flag, command.Arg(1) & 0xFF);
                break;
            case kCmdWaitForFlag: {
                const char* flag = command.NameArg(0);
                if (!flag) break;
                const int expected = command.Arg(1) & 0xFF;
                // Only the low byte of the expected value is compared. When the third argument is
                // set, the met flag is turned over: an expected 1 becomes 0, an expected 0 becomes
                // 1.
                if (running->GetFlag(flag, expected) != expected) return false;
                if (command.Arg(2) & 0xFF) running->SetFlag(flag, expected ? 0 : 1);
                break;
            }
            case kCmdRemove:
                // The command belongs to the list freed here, so the step must return at once. The
                // empty slot is erased by a later Update.
                list.reset();
                ++generation;
                return true;
            case kCmdShowDialog:
                // The line's flag goes to the owner event, where WAIT_FOR_DIALOG looks for it.
                if (const char* dialog = command.NameArg(0))
                    guiManager.ShowDialogLine(dialog, nullptr, running->OwnerFlags());
                break;
            case kCmdWaitForDialog: {
                bool blocked;
                if (const char* dialog = command.NameArg(0)) {
                    DialogFlagName(dialog, derived);
                    blocked = running->GetFlag(derived.c_str(), 1) == 0;
                } else {
                    blocked = guiManager.IsDialogLineActive(nullptr);
                }
                if (blocked) {
                    running->waiting = 1;
                    return false;
                }
                break;
            }
            case kCmdPlayCamAnim:
                if (const char* path = command.NameArg(0); path && location)
                    location->camera.StartPathByName(path, running->OwnerFlags(), 1);
                break;
            case kCmdLookAtObject:
                if (location)
                    location->FocusCameraOnObject(command.Arg(0), command.NameArg(1),
                                                  static_cast<float>(command.Arg(2)) / 100.0f);
                break;
            case kCmdShakeCam:
                if (location) location->camera.Shake(command.FloatArg(0), command.FloatArg(1), command.FloatArg(2));
                break;
            case kCmdWaitForCamAnim: {
                const char* path = command.NameArg(0);
                if (!path) break;
                if (CameraAnimationPending(*running, path)) {
                    running->waiting = 1;
                    return false;
                }
                break;
            }
            case kCmdClearCamAnimFlags:
                if (const char* path = command.NameArg(0)) ClearCameraAnimationFlags(*running, path);
                break;
            case kCmdSetUserCam: SetUserCameraFromPath(location, command.NameArg(0)); break;
            // The argument is a percentage: 50 gives a game speed of 0.5.
            case kCmdMotion: gameSpeed = static_cast<double>(command.Arg(0)) / 100.0; break;
            case kCmdRandomBegin: {
                ++running->step;
                const int end = running->FindCode(running->step, kCmdRandomEnd);
                if (running->step >= end) break;
                // One command of the block is picked and the rest skipped. With the begin at 4 and
                // the end at 8, the pick lies between 5 and 7 and pendingJump becomes 9. An empty
                // block falls through to the increment, which steps over its end.
                running->step = static_cast<int16_t>(RandomInt(running->step, end - 1));
                running->pendingJump = static_cast<int16_t>(end + 1);
                continue;
            }
            case kCmdFx:
                if (const char* file = command.NameArg(0)) {
                    if (const Vec3* point = command.VectorArg(2))
                        PlaceCommandEffect(location, file, command.FloatArg(1), *point);
                }
                break;
            case kCmdStopEventCall:
                if (BehaviourManager* manager = Manager()) manager->StopEventById(command.Arg(0));
                break;
            default: break;  // labels, random ends and the actors' own commands
        }
        if (generation != began) return true;
        ++running->step;
        if (running->pendingJump != 0) {
            // Leaves the random block once the picked command is done. A pick that blocks returns
            // earlier and keeps pendingJump, so the choice holds over the frames it waits.
            if (running->step < running->pendingJump) running->step = running->pendingJump;
            running->pendingJump = 0;
        }
        if (yield) break;
    }
    if (running->step >= static_cast<int>(running->commands.size())) {
        running->step = 0;
        // A loopCount of 2 gives two passes: it drops to 1 after the first and to 0 after the
        // second, which frees the list. A count of 0 or less repeats without end, one pass per
        // step at most.
        if (running->loopCount > 0 && --running->loopCount < 1) {
            list.reset();
            ++generation;
            return false;
        }
        if (!yield) running->waiting = 1;
    }
    return true;
}

// Binary search for the first slot whose id is not below the given one. When the id is absent the
// result is where it must be inserted: 7 among 2, 5, 9 gives index 2.
size_t GlobalBehaviours::Search(int32_t id, bool* found) const {
    size_t low = 0, high = slots.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (slots[middle]->id < id)
            low = middle + 1;
        else
            high = middle;
    }
    *found = low < slots.size() && slots[low]->id == id;
    return low;
}

void GlobalBehaviours::Set(int32_t id, BehaviourCommandList* newList) {
    bool found;
    const size_t at = Search(id, &found);
    if (!found) {
        auto made = std::make_shared<GlobalBehaviourSlot>(location, id);
        slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
    }
    // A copy, not a reference: the commands run by SetList may add or remove slots, which moves
    // the vector's elements or drops this one.
    const std::shared_ptr<GlobalBehaviourSlot> slot = slots[at];
    slot->SetList(newList);
}

void GlobalBehaviours::Remove(int32_t id) {
    bool found;
    const size_t at = Search(id, &found);
    if (!found) return;
    const std::shared_ptr<GlobalBehaviourSlot> slot = slots[at];
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(at));
    slot->list.reset();
    // Tells a Step in progress on this slot that its list is gone; the slot itself lives on
    // through its caller's pointer.
    ++slot->generation;
}

void GlobalBehaviours::Update(float frameSeconds) {
    // Events the steps start may add, replace and remove slots: walk the ids there were.
    std::vector<int32_t> ids;
    ids.reserve(slots.size());
    for (const auto& slot : slots) ids.push_back(slot->id);
    // From the highest id down. An id removed meanwhile is skipped, and an id added meanwhile
    // waits for the next frame.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        bool found;
        size_t at = Search(*id, &found);
        if (!found) continue;
        const std::shared_ptr<GlobalBehaviourSlot> slot = slots[at];
        // False comes only from a slot that had no list on entry, so a list that ends during its
        // step keeps its slot until the next pass.
        if (slot->Update(frameSeconds)) continue;
        at = Search(*id, &found);
        if (found && slots[at] == slot) slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void GlobalBehaviours::Clear() {
    for (const auto& slot : slots) {
        slot->list.reset();
        ++slot->generation;
    }
    slots.clear();
}

void GlobalBehaviours::WriteSave(ChunkWriter& writer) const {
    if (slots.empty()) return;
    writer.BeginList("behm", 0);
    for (const auto& slot : slots) {
        // An emptied slot awaiting removal is not saved.
        if (!slot->list) continue;
        writer.BeginList("ctrl", 0);
        // The wait time is stored as its raw bits in an integer, so it comes back exactly;
        // ReadSave reverses the cast.
        writer.AddInts(2, "idw", slot->id, std::bit_cast<int32_t>(slot->waitTime));
        writer.BeginList("beha", 0);
        slot->list->Save(writer);
        writer.EndList();
        writer.EndList();
    }
    writer.EndList();
}

void GlobalBehaviours::ReadSave(Chunk* list, BehaviourManager* manager) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        if (reader.Current()->type != 'L') continue;
        ChunkReader inner(reader.Current());
        if (inner.AtEnd()) continue;
        auto slot = std::make_shared<GlobalBehaviourSlot>(location, inner.GetInt(0, true));
        slot->waitTime = std::bit_cast<float>(static_cast<int32_t>(inner.GetInt(0, true)));
        if (inner.Next() && inner.Current()->type == 'L') {
            // The list is set directly because SetList would clear the wait time, reset the
            // position and run commands during loading.
            slot->list = std::make_unique<BehaviourCommandList>();
            slot->list->Load(inner.Current(), manager);
        }
        // Appended without sorting: Search relies on the saved order being ascending and on the
        // slots being empty beforehand.
        slots.push_back(std::move(slot));
    }
}
