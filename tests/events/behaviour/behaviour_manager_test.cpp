// The behaviour manager driven frame by frame without a location: conditions and actions are test
// callbacks that answer from a script per element name and log their calls in order.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_identifier_table.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "support/chunk_tree.h"

namespace {

std::vector<std::string> logged;
std::map<std::string, std::deque<int>> answers;  // per name; the last answer repeats, none is 1
std::map<std::string, int> stateBits;             // state word bits a condition sets
BehaviourManager* current = nullptr;
std::map<std::string, int> callsOnRun;  // an action that starts this callable event when it runs

int Scripted(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
             BehaviourElement* element, int* state) {
    const std::string name = element->name.value_or("?");
    logged.push_back(name);
    if (state && stateBits.count(name)) *state |= stateBits[name];
    if (callsOnRun.count(name) && current) current->RunEventById(callsOnRun[name]);
    std::deque<int>& script = answers[name];
    if (script.empty()) return 1;
    const int answer = script.front();
    if (script.size() > 1) script.pop_front();
    return answer;
}

class BehaviourManagerTest : public testing::Test {
protected:
    void SetUp() override {
        logged.clear();
        answers.clear();
        stateBits.clear();
        callsOnRun.clear();
        current = &manager;
    }
    void TearDown() override { current = nullptr; }

    BehaviourEvent* Event(const char* name, BehaviourEvent* parent = nullptr, bool callable = false, int32_t id = 0) {
        auto* event = new BehaviourEvent;
        event->name = name;
        event->id = id;
        event->descriptor = callable ? &onCall : &condition;
        event->identifiers = &manager.identifiers;
        event->parent = parent;
        (parent ? parent->events : manager.events).push_back(event);
        return event;
    }
    BehaviourAction* Action(BehaviourEvent* event, const char* name, bool onInit = false) {
        auto* action = new BehaviourAction;
        action->name = name;
        action->descriptor = &act;
        action->parent = event;
        action->onInit = onInit ? 1 : 0;
        event->actions.push_back(action);
        return action;
    }
    // The log of one frame of the queues.
    std::vector<std::string> Frame() {
        logged.clear();
        manager.ProcessQueues();
        return logged;
    }
    std::vector<std::string> Started() {
        logged.clear();
        manager.AssignIds();
        manager.Start();
        return logged;
    }

    ActionDescriptor condition{"Scripted", Scripted, {}, {}};
    ActionDescriptor onCall{"OnCall", nullptr, {}, {}};
    ActionDescriptor act{"Act", Scripted, {}, {}};
    BehaviourManager manager;
};

using Calls = std::vector<std::string>;

TEST_F(BehaviourManagerTest, ConditionsDecideWhatWaitsAndWhatRunsAgain) {
    Action(Event("now"), "now.a");  // true at once: runs and is never tested again
    BehaviourEvent* repeat = Event("repeat");
    repeat->doOnce = 0;
    Action(repeat, "repeat.a");
    answers["repeat"] = {0, 1, 1};
    Action(Event("minus"), "minus.a");  // -1 runs the event but keeps it waiting
    answers["minus"] = {0, -1, 1};

    EXPECT_EQ(Started(), (Calls{"now", "now.a", "repeat", "minus"}));
    EXPECT_EQ(Frame(), (Calls{"repeat", "repeat.a", "minus", "minus.a"}));
    EXPECT_EQ(Frame(), (Calls{"repeat", "repeat.a", "minus", "minus.a"}));
    EXPECT_EQ(Frame(), (Calls{"repeat", "repeat.a"}));
    EXPECT_EQ(manager.waiting.size(), 1u);
}

TEST_F(BehaviourManagerTest, OnInitActionsElseEventsAndParentRechecks) {
    BehaviourEvent* guarded = Event("guarded");
    Action(guarded, "init", true);
    Action(guarded, "body");
    answers["guarded"] = {0, 1, 0};
    BehaviourEvent* callable = Event("callable", nullptr, true, 7);
    Action(callable, "c.init", true);
    Action(callable, "c.body");
    BehaviourEvent* otherwise = Event("otherwise");
    otherwise->elseEvent = 7;
    answers["otherwise"] = {0};
    BehaviourEvent* child = Event("child", guarded);
    stateBits["child"] = 1;  // asks for its parent to be tested again
    answers["child"] = {1};

    // onInit runs at the first test even though the condition fails; callables are never tested.
    EXPECT_EQ(Started(), (Calls{"guarded", "init", "otherwise"}));
    // Started through its condition: no onInit. The child holds and has its parent tested again,
    // which fails and waits once more. The else branch leaves the waiting list and runs callable 7
    // with its onInit action.
    EXPECT_EQ(Frame(), (Calls{"guarded", "body", "child", "guarded", "otherwise", "c.init", "c.body"}));
    EXPECT_EQ(manager.waiting, (std::vector<BehaviourEvent*>{guarded}));
    EXPECT_EQ(child->parent, guarded);
    logged.clear();
    manager.RunEventById(guarded->id);  // has a condition: not callable
    manager.RunEventById(12345);
    EXPECT_TRUE(logged.empty());
}

TEST_F(BehaviourManagerTest, CutscenePlaysOverFramesAndIsAppendedAgainById) {
    BehaviourEvent* scene = Event("scene", nullptr, false);
    scene->cutScene = 1 | 2;
    scene->breakEvent = 9;
    Action(scene, "A");
    Action(scene, "B");
    Action(scene, "C");
    answers["B"] = {0, 0, 1};
    answers["scene"] = {0, 1};
    Event("after", scene);
    BehaviourEvent* callable = Event("call", nullptr, true, 5);
    callable->cutScene = 1;
    Action(callable, "D");
    answers["D"] = {0};
    Action(Event("onBreak", nullptr, true, 9), "brk");

    EXPECT_EQ(Started(), (Calls{"scene"}));
    EXPECT_FALSE(manager.HasActiveCutscene(nullptr));
    EXPECT_EQ(Frame(), (Calls{"scene", "A", "B"}));
    bool breakable = false;
    EXPECT_TRUE(manager.HasActiveCutscene(&breakable));
    EXPECT_TRUE(breakable);
    EXPECT_EQ(manager.cutsceneHoldsAi, 1);
    EXPECT_EQ(Frame(), (Calls{"B"}));
    EXPECT_EQ(Frame(), (Calls{"B", "C", "after"}));
    EXPECT_FALSE(manager.HasActiveCutscene(nullptr));
    EXPECT_EQ(manager.cutsceneHoldsAi, 0);

    // A running cutscene started again by id is appended a second time; breaking off runs the break
    // event of each and ends them all.
    manager.RunEventById(5);
    manager.RunEventById(5);
    EXPECT_EQ(manager.runningCutscenes, (std::vector<BehaviourEvent*>{callable, callable}));
    callable->breakEvent = 9;
    logged.clear();
    manager.BreakCutscenes();
    EXPECT_EQ(logged, (Calls{"brk", "brk"}));
    EXPECT_FALSE(manager.HasActiveCutscene(nullptr));
}

// A locking window stops the queues; a condition that holds meanwhile defers its event to the first
// free frame, where a deferred cutscene starts and then advances once more with the running ones.
TEST_F(BehaviourManagerTest, LockingWindowDefersAndStopsEverything) {
    Event("waits");
    answers["waits"] = {0};
    BehaviourEvent* scene = Event("scene", nullptr, true, 3);
    scene->cutScene = 1;
    Action(scene, "A");
    Action(scene, "B");
    answers["B"] = {0, 0, 0, 1};
    BehaviourEvent* deferredScene = Event("deferred");
    deferredScene->cutScene = 1;
    Action(deferredScene, "D");
    answers["D"] = {0};
    answers["deferred"] = {1};

    GUIWindow lock;
    lock.csLock = true;
    guiManager.visibleStack.Append(&lock);
    EXPECT_EQ(Started(), (Calls{"waits", "deferred"}));
    EXPECT_EQ(manager.deferred, (std::vector<BehaviourEvent*>{deferredScene}));
    manager.RunEventById(3);  // callers may still start events; only the queues stop
    EXPECT_EQ(Frame(), (Calls{}));
    guiManager.visibleStack.RemoveAll(&lock);

    // The deferred cutscene starts (D), then the running cutscenes advance from the last: D again,
    // then B of the called one; then the waiting list.
    EXPECT_EQ(Frame(), (Calls{"D", "D", "B", "waits"}));
    EXPECT_EQ(manager.runningCutscenes.size(), 2u);
}

TEST_F(BehaviourManagerTest, LongCutsceneDoesNotWrapItsPosition) {
    BehaviourEvent* scene = Event("long");
    scene->cutScene = 1;
    for (int i = 0; i < 300; ++i) Action(scene, "step");
    Action(scene, "last");
    answers["last"] = {0, 1};
    Started();
    EXPECT_EQ(scene->cutscenePosition, 300);
    EXPECT_EQ(Frame(), (Calls{"last"}));
    EXPECT_TRUE(manager.runningCutscenes.empty());
}

TEST_F(BehaviourManagerTest, IdsAreAssignedAndDuplicatesMoveUp) {
    BehaviourEvent* first = Event("a", nullptr, false, 5);
    BehaviourEvent* second = Event("b", nullptr, false, 5);
    BehaviourEvent* fresh = Event("c", first);
    BehaviourEvent* callable = Event("d", nullptr, true, 3);
    BehaviourAction* numbered = Action(first, "x");
    numbered->id = 4;
    BehaviourAction* unnumbered = Action(second, "y");
    manager.AssignIds();
    EXPECT_EQ(first->id, 101005);
    EXPECT_EQ(fresh->id, 101006);
    EXPECT_EQ(second->id, 101105);
    EXPECT_EQ(callable->id, 3);
    EXPECT_EQ(unnumbered->id, 5);
    EXPECT_EQ(manager.FindCallableEvent(3), callable);
    EXPECT_EQ(manager.FindCallableEvent(101005), nullptr);
    EXPECT_EQ(manager.FindAnyEvent(101105), second);
    EXPECT_EQ(manager.maxEventId, 101105);
    EXPECT_EQ(manager.maxCallableId, 3);
}

TEST_F(BehaviourManagerTest, IdsAtTheTopOfTheRangeStayInIt) {
    constexpr int32_t kTop = INT32_MAX;
    const struct {
        const char* what;
        bool callable;
        int32_t ids[3];  // 0: none given
        int32_t wanted[3];
    } cases[] = {
        // The second moves up by 100 where it can, else starts again at the bottom of its range.
        {"callable pair at the top", true, {kTop, kTop, 48}, {kTop, 48, 148}},
        // A new condition id after the top one is the top one again, and moves on as a duplicate.
        {"condition pair at the top", false, {kTop, kTop, 0}, {kTop, 100048, 100148}},
        {"condition just below the top", false, {kTop - 100, kTop - 100, 0}, {kTop - 100, kTop, kTop - 99}},
        {"three at the top", true, {kTop, kTop, kTop}, {kTop, 48, 148}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BehaviourManager fresh;
        std::vector<BehaviourEvent*> made;
        for (int32_t id : c.ids) {
            auto* event = new BehaviourEvent;
            event->id = id;
            event->descriptor = c.callable ? &onCall : &condition;
            event->identifiers = &fresh.identifiers;
            fresh.events.push_back(event);
            made.push_back(event);
        }
        fresh.AssignIds();
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i]->id, c.wanted[i]) << i;
            EXPECT_EQ(fresh.FindAnyEvent(c.wanted[i]), made[i]) << i;
        }
    }

    // Actions without an id after one numbered at the top take the lowest free ids.
    BehaviourEvent* event = Event("a", nullptr, false, 7);
    Action(event, "x")->id = kTop;
    Action(event, "y")->id = 1;
    BehaviourAction* second = Action(event, "z");
    BehaviourAction* third = Action(event, "w");
    manager.AssignIds();
    EXPECT_EQ(second->id, 2);
    EXPECT_EQ(third->id, 3);
}

TEST_F(BehaviourManagerTest, SavedStateKeepsIdentifiersQueuesAndFlags) {
    BehaviourEvent* waits = Event("waits");
    answers["waits"] = {0};
    BehaviourEvent* done = Event("done");
    done->SetIdentifier("finished");
    done->AddFlag("seen");
    BehaviourEvent* scene = Event("scene");
    scene->cutScene = 1;
    Action(scene, "hold");
    answers["hold"] = {0};
    Started();
    done->flags->Find("seen")->value = 1;
    manager.deferred.push_back(done);
    ASSERT_EQ(manager.waiting, (std::vector<BehaviourEvent*>{waits}));
    ASSERT_TRUE(manager.HasActiveCutscene(nullptr));

    TestChunkWriter writer;
    writer.BeginList("evMg", 0);
    manager.WriteSave(writer);
    writer.EndList();
    ChunkTree saved = writer.Take();

    manager.ResetQueues();
    done->flags->Find("seen")->value = 0;
    manager.ReadSave(saved.get());
    EXPECT_EQ(manager.waiting, (std::vector<BehaviourEvent*>{waits}));
    EXPECT_EQ(manager.deferred, (std::vector<BehaviourEvent*>{done}));
    EXPECT_EQ(done->flags->Find("seen")->value, 1);
    ASSERT_NE(done->identifier, nullptr);
    EXPECT_EQ(done->identifier->done, 1);
    EXPECT_EQ(manager.EventFlagsById(done->id), done->flags);
    EXPECT_EQ(manager.EventFlagsById(waits->id), nullptr);
    EXPECT_EQ(manager.EventFlagsById(4242), nullptr);
    EXPECT_FALSE(manager.HasActiveCutscene(nullptr));
}

}  // namespace
