/*
 * Runs a location's events: an event whose condition is met runs its actions, then has its child
 * events checked. CheckEvent puts an event in the waiting queue while its condition is unmet, in
 * the deferred queue while play is blocked, or starts it at once; ProcessQueues then works through
 * deferred events, cutscenes and waiting events in that order. The tree under the top-level events
 * owns them, while the queues and id indexes hold plain pointers into it and must be emptied
 * before it is deleted. Searches by id, and so ReadSave, need the indexes that BuildIdIndex makes.
 */
#include "events/behaviour/behaviour_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/camera/camera.h"
#include "app/shell/frame_loop.h"
#include "app/shell/console.h"
#include "app/shell/developer_mode.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/dialogue/flag_set.h"
#include "events/fields/field_effect_manager.h"
#include "events/fields/missile_generator_list.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "fx/core/effect_list.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace {

// The camera writes its paths to a Stream; here they go to the events file's FILE with the same
// plain line ends as the rest of the text.
class FileTextStream : public Stream {
public:
    explicit FileTextStream(FILE* file_) : file(file_) { status = kUsable; }
    void Close() override {}
    // The stream only writes: a read fills the buffer with zeros, so the caller gets no
    // uninitialised bytes, and reports an error.
    void Read(void* buffer, int32_t count) override {
        if (count > 0) std::memset(buffer, 0, static_cast<size_t>(count));
        SetError(kReadError);
    }
    void Write(const void* buffer, int32_t count) override {
        if (count > 0) std::fwrite(buffer, 1, static_cast<size_t>(count), file);
    }
    void WriteText(const char* text) override { std::fputs(text, file); }
    void Flush() override {}
    void Seek(int32_t) override {}
    int32_t Tell() override { return 0; }
    int32_t Size() override { return 0; }

private:
    FILE* file;
};

// Elements with the same identifier text point at one record, so one mark counts for them all; an
// element without an identifier is not done.
bool IsDone(const BehaviourElement* element) { return element->identifier && element->identifier->done; }

// For events this separates those with a condition from the callable ones. CheckEvent passes over
// an event without a callback, which is started by its id instead.
bool HasCallback(const BehaviourElement* element) {
    return element->descriptor && element->descriptor->callback;
}

int32_t ClampedCount(size_t size) { return static_cast<int32_t>(size); }

// Every event below the given ones, depth first: the event, then its children.
template <typename F>
void ForEachEvent(const std::vector<BehaviourEvent*>& list, F&& visit) {
    for (size_t i = 0; i < list.size(); ++i) {
        visit(list[i]);
        ForEachEvent(list[i]->events, visit);
    }
}

// Runs the event's actions by index: an action may add to the list it stands in.
void RunActions(BehaviourEvent* event, bool withOnInit, bool onlyOnInit) {
    for (size_t i = 0; i < event->actions.size(); ++i) {
        BehaviourAction* action = event->actions[i];
        // The done mark is read just before each action, so an action can be ruled out by one that
        // ran earlier in the same loop.
        if (IsDone(action)) continue;
        // With onlyOnInit set, just the actions marked onInit pass, whatever withOnInit says.
        // Otherwise unmarked actions pass, and marked ones join them if withOnInit is set: (true,
        // true) runs the marked ones, (true, false) all, (false, false) the unmarked ones.
        if (onlyOnInit ? !action->onInit : (action->onInit && !withOnInit)) continue;
        ActionRegistry::Invoke(action, nullptr);
    }
}

// The list must be sorted by id, as byId and callable are; an id that is not in it gives null.
BehaviourEvent* Search(const std::vector<BehaviourEvent*>& list, int32_t id) {
    auto it = std::lower_bound(list.begin(), list.end(), id,
                               [](const BehaviourEvent* event, int32_t value) { return event->id < value; });
    return it != list.end() && (*it)->id == id ? *it : nullptr;
}

void Remove(std::vector<BehaviourEvent*>& list, size_t index) { list.erase(list.begin() + static_cast<long>(index)); }

// The keys of a location's behaviours file.
constexpr auto kBehaviourKeys = MakeKeyTable("behaviours", "*.events", "actBehId", "lastBehId", "events", "camPaths");
const KeyTableRegistration kBehaviourKeysRegistered(kBehaviourKeys);

}  // namespace


BehaviourManager::~BehaviourManager() { Clear(); }

void BehaviourManager::Clear() {
    selected = nullptr;
    maxCallableId = savedMaxCallableId = 0;
    maxEventId = savedMaxEventId = 100000;
    maxActionId = 0;
    missingActionId = 0;
    actBehId = lastBehId = 0;
    eventSound = -1;
    waiting.clear();
    deferred.clear();
    callable.clear();
    byId.clear();
    runningCutscenes.clear();
    cutsceneHoldsAi = 0;
    // The lists may name the events as their owners: they go first.
    globalBehaviours.Clear();
    for (BehaviourEvent* event : events) delete event;
    events.clear();
    // The records go after the events, whose elements point at them.
    identifiers.Destroy();
}

bool BehaviourManager::HasActiveCutscene(bool* breakable) const {
    if (runningCutscenes.empty()) return false;
    // The flag is raised but not lowered here, so the caller must set it to false beforehand.
    if (breakable) {
        for (const BehaviourEvent* event : runningCutscenes)
            if (event->breakEvent > 0) *breakable = true;
    }
    return true;
}

void BehaviourManager::BreakCutscenes() {
    // The list is taken first: a break event may start another cutscene, which then keeps running.
    std::vector<BehaviourEvent*> broken;
    // The rest of a broken cutscene's actions are not run and its child events are not checked;
    // its break event, if it has one, is all that follows.
    broken.swap(runningCutscenes);
    for (BehaviourEvent* event : broken)
        if (event->breakEvent > 0) RunEventById(event->breakEvent);
    // If a break event has started a cutscene that is still running, StartCutscene has already set
    // the mode and the AI hold for it, and both must stay.
    if (runningCutscenes.empty()) {
        if (!broken.empty()) LeaveCutsceneMode();
        RecomputeHoldsAi();
    }
}

void BehaviourManager::RunEventById(int32_t id) {
    // The callable index holds just the events without a condition callback, so the id of an event
    // with a condition does nothing here.
    BehaviourEvent* event = FindCallableEvent(id);
    if (!event || IsDone(event)) return;
    // An event that calls itself by id, or a ring of events that call one another (CallEvent, the
    // start events of MoveTrnObject and PlayModelAnim, an else event), would recurse until the
    // stack runs out; one that calls itself twice or more would make 2^depth calls. A chain of
    // calls (from the first call that no event made) is cut short past kMaxEventCallDepth nested
    // calls or kMaxEventChainCalls calls in all, and the designer is told the first event refused
    // in it. Counted for the process, not in the manager, which a called event's script may free.
    static int depth = 0;
    static int chainCalls = 0;
    static bool chainTold = false;
    // An event is told once in the run, though every location that holds it may call it again.
    static std::vector<std::pair<int32_t, std::string>> told;
    // At depth 0 no other call of this method is on the stack, so a new chain begins with fresh
    // counts.
    if (depth == 0) {
        chainCalls = 0;
        chainTold = false;
    }
    if (depth >= kMaxEventCallDepth || chainCalls >= kMaxEventChainCalls) {
        const char* name = event->name ? event->name->c_str() : "";
        const std::pair<int32_t, std::string> which{id, name};
        if (!chainTold && std::find(told.begin(), told.end(), which) == told.end()) {
            told.push_back(which);
            if (depth >= kMaxEventCallDepth)
                WarnOnConsole("", nullptr, 0,
                              "Event %d <%s> was called %d calls deep: it calls itself, or events that call it "
                              "again; this call and the chain's further ones are not made",
                              id, name, depth);
            else
                WarnOnConsole("", nullptr, 0,
                              "Event %d <%s> was called after %d calls of one chain: it calls itself, or events "
                              "that call it again, more than once; this call and the chain's further ones are not "
                              "made",
                              id, name, chainCalls);
        }
        // Set even if this event had been told in an earlier chain, so that one chain gives at
        // most one warning.
        chainTold = true;
        return;
    }
    ++chainCalls;
    // The destructor lowers the depth on each way out of StartEvent. It touches the static count
    // and no member, so it still works if the manager was freed meanwhile.
    struct Nested {
        Nested() { ++depth; }
        ~Nested() { --depth; }
    } nested;
    StartEvent(event, true);
}

void BehaviourManager::StopEventById(int32_t id) {
    if (BehaviourEvent* event = FindCallableEvent(id)) StopEventEffects(event, true);
}

// Effects are found again by name: the parameters of the actions that make them are read and
// whatever carries that name is stopped. Nothing checks whether the event has run, so an effect of
// the same name made elsewhere goes too.
void BehaviourManager::StopEventEffects(BehaviourEvent* event, bool graceful) {
    if (!location || !event) return;
    for (size_t i = event->actions.size(); i-- > 0;) {
        BehaviourAction* action = event->actions[i];
        if (!action->descriptor) continue;
        const std::string& function = action->descriptor->name;
        const ActionParamList* in = &action->in;
        // A parameter that is missing or not a text names nothing.
        const int nameIndex = function == "RunFx" ? 3 : function == "SetMissileGenerator" ? 8 : 7;
        // The name stands at index 3 for RunFx, 8 for SetMissileGenerator and 7 for SetDamageField
        // and SetThunderGenerator. Other functions are also read at 7, to no effect, as no branch
        // below matches them.
        const char* name = GetParamString(in, nameIndex);
        if (!name) continue;
        if (function == "RunFx") {
            if (location->effects) location->effects->StopByName(name);
        } else if (function == "SetDamageField") {
            if (!location->damageFields) continue;
            // Damage fields of SetDamageField are the one case where graceful matters; the other
            // branches act the same either way.
            if (graceful) location->damageFields->StopByName(name);
            else location->damageFields->RemoveByName(name);
        } else if (function == "SetThunderGenerator") {
            // The parameter at index 9 decides which list is searched: 0 means the damage fields,
            // another value the missile generators.
            if (GetParamInt(in, 9) == 0) {
                if (location->damageFields) location->damageFields->RemoveByName(name);
            } else if (location->missileGenerators) {
                location->missileGenerators->RemoveByName(name);
            }
        } else if (function == "SetMissileGenerator") {
            if (location->missileGenerators) location->missileGenerators->RemoveByName(name);
        }
    }
    // Child events are undone too, at any depth, the last one first.
    for (size_t i = event->events.size(); i-- > 0;) StopEventEffects(event->events[i], graceful);
}

BehaviourEvent* BehaviourManager::FindAnyEvent(int32_t id) const { return Search(byId, id); }

BehaviourEvent* BehaviourManager::FindCallableEvent(int32_t id) const { return Search(callable, id); }

FlagSet* BehaviourManager::EventFlagsById(int32_t id) const {
    BehaviourEvent* event = FindAnyEvent(id);
    return event ? event->flags : nullptr;
}

bool BehaviourManager::Blocked() const {
    return (location && location->editMode) || guiManager.FindTopLockWindow();
}

// cutScene is a set of bits: 1 makes the event run as a cutscene, 2 makes it hold the AI while it
// runs, so 3 does both. The hold is worked out afresh from the list and must be recomputed
// whenever the list changes.
void BehaviourManager::RecomputeHoldsAi() {
    cutsceneHoldsAi = 0;
    for (const BehaviourEvent* event : runningCutscenes)
        if (event->cutScene & 2) cutsceneHoldsAi = 1;
}

void BehaviourManager::LeaveCutsceneMode() {
    if (location) location->OnCutsceneEnd();
}

void BehaviourManager::CheckEvent(BehaviourEvent* event, bool first) {
    if (!HasCallback(event) || IsDone(event)) return;
    int state = 0;
    const int result = ActionRegistry::Invoke(event, &state);
    // The onInit actions run on the first check whatever the condition returned, so they take
    // effect even for an event that goes on to wait.
    if (first) RunActions(event, true, true);
    if (result == 0) {
        waiting.push_back(event);
        return;
    }
    // An event whose condition is met during a block is kept, and ProcessQueues starts it once the
    // block is gone. Its onInit actions ran at the first check, hence the false.
    if (Blocked()) deferred.push_back(event);
    else StartEvent(event, false);
    // By setting bit 1 of the state, a met condition has the parent checked again. The parent may
    // then run once more or, if its own condition is unmet, join the waiting queue.
    if ((state & 1) && event->parent) CheckEvent(event->parent, false);
}

// RunEventById passes true for runOnInit because callable events never go through the first check
// in CheckEvent, where onInit actions would otherwise run.
void BehaviourManager::StartEvent(BehaviourEvent* event, bool runOnInit) {
    if (event->flags) event->flags->SetAll(0);
    if (event->cutScene & 1) {
        StartCutscene(event);
        return;
    }
    RunActions(event, runOnInit, false);
    for (size_t i = 0; i < event->events.size(); ++i) CheckEvent(event->events[i], true);
}

bool BehaviourManager::StartCutscene(BehaviourEvent* event) {
    // False tells ProcessWaiting that this is no cutscene and that it must run the actions itself.
    if (!(event->cutScene & 1)) return false;
    event->cutscenePosition = 0;
    // The location is told only when no other cutscene is running, so overlapping ones count as a
    // single stretch.
    if (runningCutscenes.empty() && location) location->OnCutsceneStart();
    if (AdvanceCutscene(event)) runningCutscenes.push_back(event);
    // A cutscene whose actions all finish at once is not added to the list, so the mode entered
    // just above has to be left again here.
    if (runningCutscenes.empty()) LeaveCutsceneMode();
    RecomputeHoldsAi();
    return true;
}

bool BehaviourManager::AdvanceCutscene(BehaviourEvent* event) {
    // An int position: a long cutscene must not wrap round and replay its first actions.
    int32_t position = std::max(event->cutscenePosition, 0);
    for (; position < ClampedCount(event->actions.size()); ++position) {
        BehaviourAction* action = event->actions[static_cast<size_t>(position)];
        if (action->onInit || IsDone(action)) continue;
        // A result of 0 means the action is still busy: the position stays on it and the next call
        // invokes it again. With three actions returning 1, 0 and 1, the first call stops at
        // position 1 and returns true; the next one starts with the second action, not the first.
        if (ActionRegistry::Invoke(action, nullptr) == 0) break;
    }
    // Stored before the child events are checked, so that if one of them starts this cutscene
    // again, its reset to 0 is not overwritten.
    event->cutscenePosition = position;
    if (position < ClampedCount(event->actions.size())) return true;
    for (size_t i = 0; i < event->events.size(); ++i) CheckEvent(event->events[i], true);
    return false;
}

void BehaviourManager::ProcessCutscenes() {
    // Without this return, LeaveCutsceneMode would be called on every pass, even with no cutscene
    // running.
    if (runningCutscenes.empty()) return;
    // Walking from the back lets cutscenes appended by callbacks wait for the next pass, and a
    // removal at i does not shift the entries still to be visited.
    for (size_t i = runningCutscenes.size(); i-- > 0;) {
        if (i >= runningCutscenes.size()) continue;  // a callback emptied the list
        BehaviourEvent* event = runningCutscenes[i];
        if (!AdvanceCutscene(event)) {
            // Child events only append, so the finished one normally still stands at i; it may also
            // stand in the list twice, started again by id.
            if (i < runningCutscenes.size() && runningCutscenes[i] == event) {
                Remove(runningCutscenes, i);
            } else {
                auto it = std::find(runningCutscenes.begin(), runningCutscenes.end(), event);
                if (it != runningCutscenes.end()) runningCutscenes.erase(it);
            }
        }
    }
    RecomputeHoldsAi();
    if (runningCutscenes.empty()) LeaveCutsceneMode();
}

void BehaviourManager::ProcessWaiting() {
    // By index, with the end fixed at the start: events appended during the walk wait for the next
    // frame, and callbacks may change the list under the walk.
    size_t end = waiting.size();
    size_t i = 0;
    // Steps past the event when a callback has already moved it.
    auto removeAt = [this, &end, &i](const BehaviourEvent* event) {
        if (i < waiting.size() && waiting[i] == event) {
            Remove(waiting, i);
            // The end moves down with the removal, or an appended event would slip into this walk.
            // With end 3 and i 1, removing leaves end 2, and the event formerly at 2 is visited
            // next at 1.
            if (end > 0) --end;
        } else {
            ++i;
        }
    };
    while (i < end && i < waiting.size()) {
        BehaviourEvent* event = waiting[i];
        // An event may be marked done through a shared identifier while it waits; it then leaves
        // without its condition being tested.
        if (IsDone(event)) {
            removeAt(event);
            continue;
        }
        int state = 0;
        const int result = ActionRegistry::Invoke(event, &state);
        if (result != 0) {
            if (event->flags) event->flags->SetAll(0);
            const bool cutscene = StartCutscene(event);
            // A cutscene leaves the queue in any case. Another event leaves if doOnce is set and
            // the result is positive; a negative result runs it but keeps it waiting, as does a
            // doOnce of 0, so it can fire again on the next pass. This is settled before the
            // actions run, because they may change the queue.
            if (cutscene || (event->doOnce && result > 0)) removeAt(event);
            else ++i;
            if (!cutscene) {
                // A cutscene skips this part, since AdvanceCutscene runs its actions and checks
                // its children.
                RunActions(event, false, false);
                for (size_t c = 0; c < event->events.size(); ++c) CheckEvent(event->events[c], true);
            }
            if ((state & 1) && event->parent) CheckEvent(event->parent, false);
        } else if (event->elseEvent != 0) {
            // With an else event, a condition unmet on this pass ends the wait: the event leaves
            // the queue and the else event runs in its place. The removal comes first because the
            // else event may change the queue.
            removeAt(event);
            RunEventById(event->elseEvent);
        } else {
            ++i;
        }
    }
}

void BehaviourManager::ProcessQueues() {
    if (location && location->editMode) return;
    if (guiManager.FindTopLockWindow()) return;
    globalBehaviours.Update(static_cast<float>(frameTime));
    std::vector<BehaviourEvent*> starting;
    // The swap leaves deferred empty, so events that become blocked while these start are kept for
    // the next call. A cutscene started here that is still running is advanced again by
    // ProcessCutscenes in the same call.
    starting.swap(deferred);
    for (BehaviourEvent* event : starting) StartEvent(event, false);
    ProcessCutscenes();
    ProcessWaiting();
}

// Clears what an earlier run left behind, then checks the top-level events. Child events are not
// checked here; their turn comes when their parent runs.
void BehaviourManager::Start() {
    globalBehaviours.Clear();
    globalBehaviours.location = location;
    if (location) {
        if (location->dynamicObjects) location->dynamicObjects->IdleActors();
        location->camera.StopPath();
        if (location->damageFields) location->damageFields->RemoveActionMade();
        if (location->missileGenerators) location->missileGenerators->RemoveActionMade();
    }
    guiManager.SetCutSceneBars(0.0f);
    if (!runningCutscenes.empty()) {
        runningCutscenes.clear();
        LeaveCutsceneMode();
    }
    cutsceneHoldsAi = 0;
    waiting.clear();
    deferred.clear();
    // Done marks must be cleared before the checks below, or events finished in an earlier run
    // would be passed over.
    identifiers.ClearDone();
    ForEachEvent(events, [](BehaviourEvent* event) {
        if (event->flags) event->flags->SetAll(0);
    });
    // The index has to be ready before the first check, since an event started there may call
    // others by id.
    BuildIdIndex();
    for (size_t i = 0; i < events.size(); ++i) CheckEvent(events[i], true);
}

// Unlike Start, this checks no events, leaves the event flags as they are and does not tell the
// location that a cutscene ended.
void BehaviourManager::ResetQueues() {
    runningCutscenes.clear();
    cutsceneHoldsAi = 0;
    waiting.clear();
    deferred.clear();
    identifiers.ClearDone();
}

void BehaviourManager::AssignIds() {
    maxCallableId = 0;
    maxEventId = 100000;
    maxActionId = 0;
    missingActionId = 0;
    ForEachEvent(events, [this](BehaviourEvent* event) {
        if (HasCallback(event)) {
            // Events with a condition are kept above 100000, clear of the callable ids: 5 becomes
            // 101005. An id of 0 takes the next number after the highest met so far, 100001 for
            // the first. Clashes are left to BuildIdIndex.
            if (event->id != 0 && event->id < 100000) event->id += 101000;
            // At the top of the range the new id collides and moves on below.
            if (event->id == 0) event->id = maxEventId < INT32_MAX ? maxEventId + 1 : INT32_MAX;
            maxEventId = std::max(maxEventId, event->id);
        } else {
            maxCallableId = std::max(maxCallableId, event->id);
        }
        for (const BehaviourAction* action : event->actions) {
            if (action->id == 0) missingActionId = 1;
            else maxActionId = std::max(maxActionId, action->id);
        }
    });
    // Actions are numbered in a second walk, once the highest existing id is known, so a new id
    // cannot clash with one further down the tree.
    if (missingActionId) {
        // Numbered from the highest id on; past the top of the range the lowest free ids are taken.
        std::set<int32_t> taken;
        ForEachEvent(events, [&taken](BehaviourEvent* event) {
            for (const BehaviourAction* action : event->actions)
                if (action->id != 0) taken.insert(action->id);
        });
        int32_t lowFree = 0;
        ForEachEvent(events, [this, &taken, &lowFree](BehaviourEvent* event) {
            for (BehaviourAction* action : event->actions) {
                if (action->id != 0) continue;
                if (maxActionId < INT32_MAX) {
                    action->id = ++maxActionId;
                } else {
                    // The search resumes where the last one stopped: with 1, 2 and 4 taken, the
                    // first action gets 3 and the next gets 5.
                    while (taken.count(++lowFree)) {}
                    action->id = lowFree;
                }
                taken.insert(action->id);
            }
        });
    }
    savedMaxCallableId = maxCallableId;
    savedMaxEventId = maxEventId;
    BuildIdIndex();
}

void BehaviourManager::BuildIdIndex() {
    callable.clear();
    byId.clear();
    ForEachEvent(events, [this](BehaviourEvent* event) {
        // The event met first, depth first, keeps its id; a later one moves until its id is free,
        // so 100005 becomes 100105, then 100205. Near the top, 2147483600 has the remainder 0 by
        // 100 and restarts at 1 if callable, otherwise at 100001.
        while (FindAnyEvent(event->id)) {
            const int32_t old = event->id;
            // A duplicate moves up by 100; one that cannot without leaving the int range starts
            // again at the bottom of its kind's range (callable ids from 1, the others above 100000).
            if (old <= INT32_MAX - 100) event->id = old + 100;
            else event->id = (HasCallback(event) ? 100000 : 0) + old % 100 + 1;
            if (developerMode && console) {
                console->Printf("ERROR: Duplicated Event ID (%d) <%s>", old, event->name ? event->name->c_str() : "");
                console->Printf("New Event ID (%d)", event->id);
            }
        }
        // Each event is inserted in its sorted place at once, because the duplicate search above
        // runs on the index while it is still being built.
        auto at = std::lower_bound(byId.begin(), byId.end(), event->id,
                                   [](const BehaviourEvent* e, int32_t value) { return e->id < value; });
        byId.insert(at, event);
    });
    maxEventId = 100000;
    maxCallableId = 0;
    // byId is already in id order, so callable comes out sorted too, and the last entry of each
    // gives the highest id.
    for (BehaviourEvent* event : byId)
        if (!HasCallback(event)) callable.push_back(event);
    if (!byId.empty()) maxEventId = byId.back()->id;
    if (!callable.empty()) maxCallableId = callable.back()->id;
    savedMaxCallableId = maxCallableId;
    savedMaxEventId = maxEventId;
}

// Without a location the paths belong to pathCamera, which may be null; callers check the result.
Camera* BehaviourManager::PathCamera() const { return location ? &location->camera : pathCamera; }

void BehaviourManager::Load(ParconCursor& root) {
    Clear();
    while (SkipToNextList(root)) {
        ParconCursor key(root.CurrentList());
        ReadKey(key);
    }
    // Ids are assigned after the last key, as the whole tree must be known to number it and build
    // the indexes.
    AssignIds();
}

void BehaviourManager::ReadKey(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    if (IsKey(key, kBehaviourKeys("actBehId"))) {
        actBehId = cursor.NextInt(true, 0);
    } else if (IsKey(key, kBehaviourKeys("lastBehId"))) {
        lastBehId = cursor.NextInt(true, 0);
    } else if (IsKey(key, kBehaviourKeys("events"))) {
        while (SkipToNextList(cursor)) {
            auto* event = new BehaviourEvent;
            // The table must be set before ReadBlock, which needs it for the identifiers it reads.
            event->identifiers = &identifiers;
            events.push_back(event);
            ParconCursor block(cursor.CurrentList());
            event->ReadBlock(block, location);
        }
    } else if (IsKey(key, kBehaviourKeys("camPaths"))) {
        if (Camera* camera = PathCamera()) camera->LoadPaths(cursor);
    }
}

void BehaviourManager::Write(FILE* file) const {
    if (!file) return;
    // Without events the two ids are left out as well, and loading such a file gives 0 for both,
    // as set by Clear. Camera paths are written either way.
    if (!events.empty()) {
        std::fprintf(file, "(actBehId %d)\n(lastBehId %d)\n(events\n", actBehId, lastBehId);
        for (const BehaviourEvent* event : events) event->Write(file, 1);
        std::fputs(")\n", file);
    }
    if (const Camera* camera = PathCamera()) {
        FileTextStream out(file);
        camera->SavePaths(out, "camPaths");
    }
}

void BehaviourManager::WriteSave(ChunkWriter& writer) {
    bool anyDone = false;
    for (const BehaviourIdentifier* record : identifiers.records) anyDone = anyDone || record->done;
    if (anyDone) {
        writer.BeginList("iden", 0);
        for (const BehaviourIdentifier* record : identifiers.records)
            if (record->done) writer.AddString("iden", record->text.c_str());
        writer.EndList();
    }
    // byId covers child events as well as top-level ones; events without flags take no space in
    // the save.
    for (const BehaviourEvent* event : byId) {
        if (!event->flags || event->flags->Count() == 0) continue;
        writer.BeginList("ev", 0);
        writer.AddInt("id", event->id);
        event->flags->WriteSaveList(writer, "flag");
        writer.EndList();
    }
    // Queues are saved as ids in queue order, and an empty queue writes no chunk.
    auto writeIds = [&writer](const std::vector<BehaviourEvent*>& list, const char* tag) {
        if (list.empty()) return;
        std::vector<int32_t> ids;
        for (const BehaviourEvent* event : list) ids.push_back(event->id);
        writer.AddIntArray(static_cast<int>(ids.size()), tag, ids.data());
    };
    writeIds(waiting, "evTD");
    writeIds(deferred, "evTE");
    globalBehaviours.WriteSave(writer);
}

void BehaviourManager::ReadSave(Chunk* list) {
    globalBehaviours.Clear();
    globalBehaviours.location = location;
    waiting.clear();
    deferred.clear();
    identifiers.ClearDone();
    // With no list, the state stays as just cleared: nothing waits and nothing is done.
    if (!list) return;
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        Chunk* chunk = reader.Current();
        const uint32_t tag = reader.tag;
        if (tag == MakeTag("behm") && chunk->type == 'L') {
            globalBehaviours.ReadSave(chunk, this);
        } else if (tag == MakeTag("iden")) {
            for (ChunkReader names(chunk->type == 'L' ? chunk : nullptr); !names.AtEnd(); names.Next()) {
                // Intern makes the record if no element has that text yet, so the mark is kept for
                // one that takes the text later.
                if (const char* text = names.GetString(nullptr, false)) identifiers.Intern(text)->done = 1;
            }
        } else if (tag == MakeTag("evTE") || tag == MakeTag("evTD")) {
            std::vector<BehaviourEvent*>& into = tag == MakeTag("evTE") ? deferred : waiting;
            while (reader.HasValue()) {
                // An id that no event has any more is dropped, so a save made with other events
                // still loads.
                if (BehaviourEvent* event = FindAnyEvent(reader.GetInt(0, true))) into.push_back(event);
            }
        } else if (tag == MakeTag("ev") && chunk->type == 'L') {
            ChunkReader inner(chunk);
            if (inner.AtEnd()) continue;
            // The id has to be the first item in the list, as the flag lists after it are read
            // into the event it names.
            BehaviourEvent* event = FindAnyEvent(inner.GetInt(0, false));
            if (!event) continue;
            for (; !inner.AtEnd(); inner.Next()) {
                if (inner.tag != MakeTag("flag") || inner.Current()->type != 'L') continue;
                // Flags may be saved for an event that has no set at the moment; one is made here
                // and tied to its event before reading.
                if (!event->flags) {
                    event->flags = new FlagSet;
                    event->flags->owner = event;
                }
                event->flags->ReadSave(inner.Current());
            }
        }
    }
}
