// The location's own behaviour lists stepped frame by frame through the behaviour manager of a
// test location: EVENT commands start callable events whose test actions log their names and may
// replace or remove the list that started them.

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/ai/behaviour_command.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/behaviour/global_behaviours.h"
#include "events/dialogue/flag_set.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "support/chunk_tree.h"
#include "support/global_behaviour_slot.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

// A named namespace: the folder's tests are compiled together and share their unnamed namespace.
namespace global_behaviours_test {

// Names of the test actions in the order they ran. Setting a list runs its first step at once, so
// the tests read this directly after Set and through Frame for later steps.
std::vector<std::string> ran;
// Hooks by action name, called from inside the action, so a hook can change the slots while the
// EVENT command that started it is still being carried out.
std::map<std::string, std::function<void()>> onRun;

int Logged(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
           BehaviourElement* element, int*) {
    const std::string name = element->name.value_or("?");
    // Logged before the hook runs: if the hook of e7 sets a list that starts e9, the order is e7,
    // e9.
    ran.push_back(name);
    // The count test keeps operator[] from adding an empty function, whose call would throw.
    if (onRun.count(name)) onRun[name]();
    return 1;
}

// Keeps the lines written to the debug log while it lives.
class CapturedLog : public Log {
public:
    void Write(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;

private:
    // Declared after lines, so it is destroyed first and the debug log no longer points here when
    // the lines go.
    ScopedValue<Log*> inUse{debugLog, this};
};

BehaviourCommand Command(int code, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0) {
    BehaviourCommand command(code);
    command.SetArg(0, a0);
    command.SetArg(1, a1);
    command.SetArg(2, a2);
    return command;
}

// The seconds travel as the bits of a float in the integer arguments 1 and 2: 1.0f is 0x3f800000,
// the same word the events file test writes as text.
BehaviourCommand Wait(float seconds) {
    return Command(kCmdWait, 0, std::bit_cast<int32_t>(seconds), std::bit_cast<int32_t>(seconds));
}

// The name replaces the 0 that Command put in argument 0; the value is argument 1 and the inverse
// mark argument 2.
BehaviourCommand Flag(int code, const char* name, int32_t value, int32_t inverse = 0) {
    BehaviourCommand command = Command(code, 0, value, inverse);
    command.SetStringArg(0, name);
    return command;
}

// Allocates a list that the slot owns once it is passed to Set, so a test must not delete it. A
// loop count of 0 repeats without end; 2 means two passes.
BehaviourCommandList* List(std::vector<BehaviourCommand> commands, int16_t loops = 0) {
    auto* list = new BehaviourCommandList;
    list->commands = std::move(commands);
    list->loopCount = loops;
    return list;
}

class GlobalBehavioursTest : public testing::Test {
protected:
    void SetUp() override {
        ran.clear();
        onRun.clear();
        // Half a second a frame is exact in binary, so waits can be compared with ==: a wait of
        // 1.0 reads 0.5, then 0.0.
        frameTime = 0.5;
        // The ids the tests' EVENT commands and owners use; 26 is there for the hexadecimal 1a of
        // the events file test.
        for (int id : {1, 2, 3, 4, 7, 8, 9, 26}) Callable(id);
        manager.AssignIds();
        manager.Start();
    }
    // The hooks hold references to a test's locals and the map outlives the test, so none may stay
    // behind.
    void TearDown() override { onRun.clear(); }

    // A callable event whose one action logs "e<id>".
    BehaviourEvent* Callable(int32_t id) {
        auto* event = new BehaviourEvent;
        event->name = "event" + std::to_string(id);
        event->id = id;
        event->descriptor = &onCall;
        event->identifiers = &manager.identifiers;
        manager.events.push_back(event);
        auto* action = new BehaviourAction;
        action->name = "e" + std::to_string(id);
        action->descriptor = &act;
        action->parent = event;
        event->actions.push_back(action);
        return event;
    }
    // Steps the manager by one frame and returns what ran in that frame alone; names logged
    // earlier, by Set for example, are dropped.
    std::vector<std::string> Frame() {
        ran.clear();
        manager.ProcessQueues();
        return ran;
    }
    // Null when the slot is gone. A slot whose list has ended can still be found, with a null
    // list, until the next frame.
    GlobalBehaviourSlot* Slot(int32_t id) { return FindGlobalSlot(globals, id); }

    ActionDescriptor onCall{"OnCall", nullptr, {}, {}};
    ActionDescriptor act{"Act", Logged, {}, {}};
    // Declared after the two descriptors, so it is destroyed before them: the events in its
    // manager keep pointers to both.
    Location location;
    BehaviourManager& manager = *location.behaviours;
    GlobalBehaviours& globals = manager.globalBehaviours;
};

using Names = std::vector<std::string>;

// Set takes the wait (1.0, step 1); two frames bring it to 0.5 and 0.0. Reaching zero uses up that
// frame, so e7 comes in the third. The wrap to step 0 also ends the frame's work, and the wait
// starts again in the fourth.
TEST_F(GlobalBehavioursTest, WaitRunsDownThenTheListGoesOnAndWraps) {
    ASSERT_EQ(globals.location, &location) << "the first visit makes the location the owner";
    globals.Set(-3, List({Wait(1.0f), Command(kCmdEvent, 7)}));
    GlobalBehaviourSlot* slot = Slot(-3);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->waitTime, 1.0f) << "the first step runs as the list is set";
    EXPECT_EQ(slot->list->step, 1);
    EXPECT_EQ(Frame(), Names{});
    EXPECT_EQ(Frame(), Names{});
    EXPECT_EQ(slot->waitTime, 0.0f);
    EXPECT_EQ(Frame(), Names{"e7"});
    EXPECT_EQ(slot->list->step, 0) << "wrapped to the start";
    EXPECT_EQ(Frame(), Names{});
    EXPECT_EQ(slot->waitTime, 1.0f);
}

// An events file keeps a command's arguments as text: the name gives the code and a number is
// the text form's hexadecimal word.
TEST_F(GlobalBehavioursTest, ListReadFromAnEventsFileRuns) {
    std::string tokens;
    size_t position = 0;
    ParconList* parsed = ParconParseString(
        true,
        "BEHAVIOUR 7 1 0 [EVENT 0 [\"1a\"]] [WAIT 0 [\"0\"] [\"3f800000\"] [\"3f800000\"]] [NO_SUCH 0] "
        "[EVENT 0 [\"7\"]]",
        &position, tokens);
    ASSERT_NE(parsed, nullptr);
    ParconCursor cursor(parsed);  // stands on the name
    auto list = std::make_unique<BehaviourCommandList>();
    list->ReadText(cursor);
    // The list is used after the parsed nodes are freed, so it must have its own copy of what it
    // read.
    ParconFreeNodeList(parsed);
    ASSERT_EQ(list->commands.size(), 4u);
    EXPECT_EQ(list->commands[1].Code(), kCmdWait);
    EXPECT_EQ(list->commands[2].Code(), 0) << "an unknown name";

    // The slot takes the list over here. Set runs EVENT 1a, which is 26, and stops at the wait.
    globals.Set(-3, list.release());
    EXPECT_EQ(ran, Names{"e26"});
    EXPECT_EQ(Slot(-3)->waitTime, 1.0f);
    EXPECT_EQ(Frame(), Names{});
    EXPECT_EQ(Frame(), Names{});
    // The unknown command keeps its place as code 0 and does not hold the list up: e7 follows in
    // the same frame.
    EXPECT_EQ(Frame(), Names{"e7"});
}

TEST_F(GlobalBehavioursTest, FlagsComeFromTheOwnerEvent) {
    // Without an owner a wait for a flag passes: the default is the expected value.
    globals.Set(-3, List({Flag(kCmdWaitForFlag, "open", 1), Command(kCmdEvent, 7)}, 1));
    EXPECT_EQ(ran, Names{"e7"});

    ran.clear();
    BehaviourEvent* owner = manager.FindAnyEvent(9);
    BehaviourCommandList* list =
        List({Flag(kCmdWaitForFlag, "open", 1, 1), Command(kCmdEvent, 8), Flag(kCmdSetFlag, "done", 1)}, 1);
    // Must be set before Set, whose first step already looks up the flag in the owner.
    list->ownerEvent = owner;
    globals.Set(-4, list);
    EXPECT_EQ(Frame(), Names{}) << "held while the owner's flag is off";
    EXPECT_EQ(list->waiting, 0);
    owner->AddFlag("open");
    owner->flags->Find("open")->value = 1;
    // The wait passes and the rest of the list runs in this one frame, ending its single pass. The
    // list is freed then, so the checks below go through the owner and the slot, not through the
    // list pointer.
    EXPECT_EQ(Frame(), Names{"e8"});
    EXPECT_EQ(owner->flags->Lookup("open", nullptr), 0) << "inverse after";
    // The owner was never given this flag; the SET command itself adds it.
    EXPECT_EQ(owner->flags->Lookup("done", nullptr), 1);
    EXPECT_EQ(Slot(-4)->list, nullptr) << "its one pass is over";
}

TEST_F(GlobalBehavioursTest, RandomBlockRunsOneOfItsCommandsThenGoesOn) {
    globals.Set(-3, List({Command(kCmdRandomBegin), Command(kCmdEvent, 1), Command(kCmdEvent, 2),
                          Command(kCmdEvent, 3), Command(kCmdRandomEnd), Command(kCmdEvent, 4)}));
    // The first pass ran inside Set: one of e1 to e3, then e4 after the block's end.
    std::map<std::string, int> seen{{ran.at(0), 1}};
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran.back(), "e4");
    // One pass a frame, as the wrap ends the step. With equal odds, 41 passes miss one of the
    // three about once in five million runs.
    for (int pass = 0; pass < 40; ++pass) {
        const Names names = Frame();
        ASSERT_EQ(names.size(), 2u);
        EXPECT_NE(names[0], "e4");
        EXPECT_EQ(names[1], "e4");
        ++seen[names[0]];
    }
    EXPECT_EQ(seen.size(), 3u) << "each of the three is chosen";
}

// The first pass runs in Set and the second in the next frame, which frees the list but leaves the
// empty slot. The frame after that drops the slot.
TEST_F(GlobalBehavioursTest, RepeatCountEndsTheListAndTheSlot) {
    globals.Set(-3, List({Command(kCmdEvent, 7)}, 2));
    EXPECT_EQ(ran, Names{"e7"});
    EXPECT_EQ(Frame(), Names{"e7"});
    ASSERT_NE(Slot(-3), nullptr);
    EXPECT_EQ(Slot(-3)->list, nullptr);
    EXPECT_EQ(Frame(), Names{});
    EXPECT_TRUE(globals.slots.empty());
    // REMOVE frees the list at once.
    globals.Set(-5, List({Command(kCmdRemove), Command(kCmdEvent, 7)}));
    EXPECT_EQ(Slot(-5)->list, nullptr);
}

TEST_F(GlobalBehavioursTest, LabelLoopWithoutWaitYieldsAndGoesOnNextFrame) {
    // Installed before Set, because the command limit is already reached in the list's first step.
    CapturedLog log;
    globals.Set(-3, List({Command(kCmdLabel, 5), Flag(kCmdSetFlag, "spin", 1), Command(kCmdJumpToLabel, 5, 0, 100)}));
    GlobalBehaviourSlot* slot = Slot(-3);
    // The three commands form a closed loop, the jump landing on the label itself, so after n
    // commands the step is n % 3. With a limit of 100 it would be 1, and 2 after the next frame.
    EXPECT_EQ(slot->list->step, GlobalBehaviourSlot::kMaxCommandsPerStep % 3);
    Frame();
    EXPECT_EQ(slot->list->step, 2 * GlobalBehaviourSlot::kMaxCommandsPerStep % 3) << "it went on where it stopped";
    // The limit was reached twice, in Set and in Frame, yet logged once.
    ASSERT_EQ(log.lines.size(), 1u) << "one line per slot";
    EXPECT_NE(log.lines[0].find("global behaviour -3"), std::string::npos) << log.lines[0];
}

// An event started by the list's own EVENT command replaces or removes the list: the old list stops
// at once and nothing of it runs again.
TEST_F(GlobalBehavioursTest, EventThatReplacesOrRemovesItsListStopsTheOldOne) {
    struct Case {
        const char* what;
        std::function<void(GlobalBehaviours&)> change;
        Names expected;
        bool slotLeft;
    };
    // In the replaced case Set runs the new list's first step inside e7, which logs e9. In none of
    // the cases may the old list go on to its e8.
    const Case cases[] = {
        {"replaced", [](GlobalBehaviours& g) { g.Set(-3, List({Command(kCmdEvent, 9)})); }, {"e7", "e9"}, true},
        {"removed", [](GlobalBehaviours& g) { g.Remove(-3); }, {"e7"}, false},
        {"cleared", [](GlobalBehaviours& g) { g.Clear(); }, {"e7"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        globals.Clear();
        onRun.clear();
        globals.Set(-3, List({Wait(1.0f), Command(kCmdEvent, 7), Command(kCmdEvent, 8)}));
        // A second slot with the same wait, due in the same frame, shows whether the change to
        // slot -3 disturbs its neighbour.
        globals.Set(-9, List({Wait(1.0f), Command(kCmdEvent, 1)}));
        EXPECT_EQ(Frame(), Names{});
        EXPECT_EQ(Frame(), Names{});
        onRun["e7"] = [&] { c.change(globals); };
        const Names names = Frame();
        Names fromSlot3;
        // Slot -9 logs e1 in the same frame; it is left out so that the rest is the work of slot
        // -3.
        for (const std::string& name : names)
            if (name != "e1") fromSlot3.push_back(name);
        EXPECT_EQ(fromSlot3, c.expected);
        EXPECT_EQ(Slot(-3) != nullptr, c.slotLeft);
        // Slot -9 was visited before slot -3 (last to first) and is left alone unless cleared.
        EXPECT_EQ(Slot(-9) != nullptr, c.slotLeft || std::string(c.what) == "removed");
    }
}

// Set runs EVENT 7 and takes the wait, leaving slot -3 at step 2 with 2.0 seconds; slot -7 waits
// 4.0. One frame later they stand at 1.5 and 3.5, and that state is saved.
TEST_F(GlobalBehavioursTest, SavedStateKeepsSlotsWaitsCursorsAndOwners) {
    BehaviourEvent* owner = manager.FindAnyEvent(8);
    // One command with a string, a float and a vector argument, so that the save has to carry all
    // three kinds.
    BehaviourCommand fx = Command(kCmdFx, 0, std::bit_cast<int32_t>(2.5f));
    fx.SetStringArg(0, "data\\fx\\spark.fx");
    fx.SetPointVector(2, Vec3{1.0f, 2.0f, 3.0f});
    BehaviourCommandList* list = List({Command(kCmdEvent, 7), Wait(2.0f), Command(kCmdEvent, 1), fx}, 3);
    list->ownerEvent = owner;
    list->listId = 12;
    globals.Set(-3, list);
    globals.Set(-7, List({Wait(4.0f)}));
    Frame();
    ASSERT_EQ(Slot(-3)->waitTime, 1.5f);

    TestChunkWriter writer;
    writer.BeginList("evMg", 0);
    manager.WriteSave(writer);
    writer.EndList();
    ChunkTree saved = writer.Take();

    // Frees the lists, so what is found after reading comes from the save; the pointer list is
    // dead from here on. The events stay, which is why the owner can be compared by address.
    globals.Clear();
    manager.ReadSave(saved.get());
    ASSERT_EQ(globals.slots.size(), 2u);
    EXPECT_EQ(globals.slots[0]->id, -7);
    EXPECT_EQ(globals.slots[0]->waitTime, 3.5f);
    GlobalBehaviourSlot* slot = Slot(-3);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->list, nullptr);
    EXPECT_EQ(slot->location, &location);
    EXPECT_EQ(slot->waitTime, 1.5f);
    const BehaviourCommandList& read = *slot->list;
    EXPECT_EQ(read.step, 2);
    // Still 3, as the first pass had not ended when the state was saved.
    EXPECT_EQ(read.loopCount, 3);
    EXPECT_EQ(read.listId, 12);
    EXPECT_EQ(read.ownerEvent, owner);
    ASSERT_EQ(read.commands.size(), 4u);
    EXPECT_EQ(read.commands[0].Code(), kCmdEvent);
    EXPECT_EQ(read.commands[0].Arg(0), 7);
    EXPECT_EQ(read.commands[1].FloatArg(2), 2.0f);
    EXPECT_STREQ(read.commands[3].StringArg(0), "data\\fx\\spark.fx");
    EXPECT_EQ(read.commands[3].FloatArg(1), 2.5f);
    ASSERT_NE(read.commands[3].VectorArg(2), nullptr);
    EXPECT_EQ(read.commands[3].VectorArg(2)->z, 3.0f);

    // It goes on where it was: the wait runs out, then the command after it.
    EXPECT_EQ(Frame(), Names{});
    EXPECT_EQ(Frame(), Names{});
    EXPECT_EQ(Frame(), Names{});
    // The wait of 1.5 took three frames. Now e1 and the effect command run and the list wraps,
    // which takes the loop count from 3 to 2.
    EXPECT_EQ(Frame(), Names{"e1"});
    EXPECT_EQ(slot->list->loopCount, 2) << "one pass over";
    EXPECT_EQ(Frame(), Names{"e7"});
}

}  // namespace global_behaviours_test
