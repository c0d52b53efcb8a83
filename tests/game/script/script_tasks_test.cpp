/*
 * Runs small scripts as cooperative tasks and checks what each pass over the task list does. A
 * test defines script functions and lists them with CreateTask or RestoreTask. Frame() then
 * empties the script global trace, makes one pass with RunScriptTasks() and returns what the
 * functions logged through T(), so the expected string shows which parts ran and in what order. A
 * task stops at NextTask() and goes on from there in the next pass, and one that returned starts
 * over. The list lives on between frames, so the checks within a test depend on their order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/script/script_tasks.h"
#include "game/bindings/script_bindings.h"
#include "game/bindings/script_task_flags.h"
#include "gui/manager/gui_manager.h"
#include "game/script_fixture.h"
#include "support/fatal_text.h"

namespace {

// The helpers keep their data in the script globals trace, T and result, so a script under test
// must not use these names for anything else.
class ScriptTasksTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        Start();
        // A log the scripts append to: which part of which task ran, in order.
        ASSERT_EQ(Run("trace = ''\nfunction T(s) trace = trace .. s .. ' ' end\n"), 0);
    }
    // One frame's pass; the trace it left, and its status in status.
    std::string Frame(int* status = nullptr) {
        // Emptied before the pass, so text logged between frames is not counted as part of it.
        EXPECT_EQ(Run("trace = ''"), 0);
        int result = RunScriptTasks();
        if (status) *status = result;
        std::string text = Global("trace");
        // T() adds a space after each word, and the last one is dropped here. A pass that logged
        // nothing leaves an empty string, on which pop_back is not allowed.
        if (!text.empty()) text.pop_back();
        return text;
    }
    // Runs a statement list on the main state and returns the global result.
    std::string Eval(const std::string& expression) {
        // The assignment keeps the first value of the expression, and Global() hands it back as
        // text. Conditions in the tests end in "and 1" so that a true one reads as 1.
        EXPECT_EQ(Run("result = " + expression), 0) << ConsoleText();
        return Global("result");
    }
};

// Split needs two passes for one run, so its output alternates between a and b. Loop never
// returns, so its local n survives and keeps counting, while Plain runs from start to end in each
// frame.
TEST_F(ScriptTasksTest, FramesResumeAfterNextTaskAndRestartAfterReturn) {
    ASSERT_EQ(Run("function Plain() T('p') end\n"
                  "function Split() T('a') NextTask() T('b') end\n"
                  "function Loop() local n = 0 while 1 do n = n + 1 T('l' .. n) NextTask() end end\n"
                  "h1 = CreateTask('Plain') h2 = CreateTask('Split') CreateTask('Loop')\n"),
              0);
    EXPECT_EQ(Eval("type(h1) == 'userdata' and h1 ~= h2 and 1"), "1");
    EXPECT_EQ(Frame(), "p a l1");
    EXPECT_EQ(Frame(), "p b l2");
    EXPECT_EQ(Frame(), "p a l3");  // Split starts again from its beginning
    EXPECT_EQ(Frame(), "p b l4");
    EXPECT_EQ(Eval("GetNumTasks()"), "3");
    // Indices start at 0, so 1 is the second task created.
    EXPECT_EQ(Eval("GetTaskName(1)"), "Split");
    // Loop is at index 2, so the 1 means that it was found and is not a position. The comparison
    // is case-sensitive.
    EXPECT_EQ(Eval("FindTask('Loop')"), "1");
    EXPECT_EQ(Eval("FindTask('loop')"), "nil");
}

// The new task goes to the end of the list, which the running pass still reaches, so Child runs
// after Other. Parent starts over in each frame, and the made flag keeps it from creating another
// Child.
TEST_F(ScriptTasksTest, TaskCreatedInsideATaskRunsLaterInTheSamePass) {
    ASSERT_EQ(Run("function Child() T('child') end\n"
                  "function Parent() T('parent') if not made then made = 1 CreateTask('Child') end end\n"
                  "function Other() T('other') end\n"
                  "CreateTask('Parent') CreateTask('Other')\n"),
              0);
    EXPECT_EQ(Frame(), "parent other child");
    EXPECT_EQ(Frame(), "parent other child");
}

// EndTask does not return to the script, so "after" is never logged. The record stays in place
// with an empty name, which keeps the indices of the other tasks steady during the pass.
TEST_F(ScriptTasksTest, EndTaskLeavesAtOnceAndTheRecordStaysUntilThePassEnds) {
    ASSERT_EQ(Run("function Ender() T('before') counted = GetNumTasks() name0 = GetTaskName(0)\n"
                  "  EndTask() T('after') end\n"
                  "function Watch() T('watch') seen = GetNumTasks() named = GetTaskName(0) end\n"
                  "CreateTask('Ender') CreateTask('Watch')\n"),
              0);
    EXPECT_EQ(Frame(), "before watch");
    EXPECT_EQ(Global("counted"), "2");
    EXPECT_EQ(Global("name0"), "Ender");
    EXPECT_EQ(Global("seen"), "2");  // still counted in the pass it ended in
    EXPECT_EQ(Global("named"), "");
    EXPECT_EQ(Eval("GetNumTasks()"), "1");  // dropped when the pass ended
    EXPECT_EQ(Eval("GetTaskName(0)"), "Watch");
    // One record is left, so these indices lie outside the list and give nil. An ended task that
    // is still listed gives an empty string instead.
    for (const char* index : {"-1", "1", "7"}) EXPECT_EQ(Eval(std::string("GetTaskName(") + index + ")"), "nil");
    EXPECT_EQ(Frame(), "watch");

    // From outside a task: the record shows an empty name until the next pass drops it.
    ASSERT_EQ(Run("RemoveTask('Watch')"), 0);
    EXPECT_EQ(Eval("GetTaskName(0)"), "");
    EXPECT_EQ(Eval("FindTask('Watch')"), "nil");
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Eval("GetNumTasks()"), "0");
    EXPECT_EQ(Eval("GetTaskName(0)"), "nil");
}

// RemoveTask returns to its caller unless the caller is among the tasks it ends. That is why b2 is
// logged and b3 is not.
TEST_F(ScriptTasksTest, RemoveTaskByNameEndsEveryTaskOfThatName) {
    ASSERT_EQ(Run("function A() T('a') end\n"
                  "function B() T('b1') RemoveTask('A') T('b2') RemoveTask('B') T('b3') end\n"
                  "CreateTask('A') CreateTask('B') CreateTask('A')\n"),
              0);
    // B ends both A records (the second before it runs), then itself, leaving at once.
    EXPECT_EQ(Frame(), "a b1 b2");
    EXPECT_EQ(Eval("GetNumTasks()"), "0");
    // Without a name outside a task, and NextTask outside a task: nothing happens.
    ASSERT_EQ(Run("CreateTask('A') RemoveTask() EndTask() NextTask()"), 0);
    // The task created just before the three calls still runs, so none of them touched it.
    EXPECT_EQ(Frame(), "a");
}

TEST_F(ScriptTasksTest, CreateTaskArgumentsAndTheFullList) {
    ASSERT_EQ(Run("notAFunction = 5\nfunction F() end\n"), 0);
    struct Case {
        const char* code;
        const char* message;
    };
    // A missing argument and a name that is no function give different messages. A negative size,
    // a restore without its fifth argument and stacks too large to allocate are refused as well.
    const Case cases[] = {
        {"CreateTask('notAFunction')", "bad argument #1 to \"CreateTask\" (invalid task name)"},
        {"CreateTask('missing')", "bad argument #1 to \"CreateTask\" (invalid task name)"},
        {"CreateTask()", "bad argument #1 to \"CreateTask\""},
        {"CreateTask('F', 'big')", "bad argument #2 to \"CreateTask\""},
        {"CreateTask('F', -1)", "bad argument #2 to \"CreateTask\""},
        {"RestoreTask('F', 65536, 256, 7)", "bad argument #5 to \"RestoreTask\""},
        {"CreateTask('F', nil, 100000)", "not enough memory for the stacks of task \"F\""},
        {"FindTask()", "bad argument #1 to \"FindTask\""},
        {"GetTaskName()", "bad argument #1 to \"GetTaskName\""},
        {"EnableTasks()", "bad argument #1 to \"EnableTasks\""},
    };
    for (const Case& c : cases) {
        // Without this, a message left from an earlier case could satisfy the search.
        console->ClearOutput();
        EXPECT_EQ(Run(c.code), 1) << c.code;
        EXPECT_NE(ConsoleText().find(c.message), std::string::npos) << c.code << "\n" << ConsoleText();
    }
    // A refused call must not leave a half-made record in the list.
    EXPECT_EQ(Eval("GetNumTasks()"), "0");

    // The list holds 256 tasks. A full list makes CreateTask return nil and raises no script
    // error, so the whole statement list still succeeds. The small third argument keeps so many
    // stacks cheap.
    ASSERT_EQ(Run("for i = 1, 256 do if not CreateTask('F', nil, 16) then failed = i end end\n"
                  "last = CreateTask('F')"),
              0);
    EXPECT_EQ(Global("failed"), "nil");
    EXPECT_EQ(Global("last"), "nil");  // the 257th
    EXPECT_EQ(Eval("GetNumTasks()"), "256");
    EXPECT_EQ(Frame(), "");
    ASSERT_EQ(Run("RemoveAllTasks()"), 0);  // outside a task: freed at once
    EXPECT_EQ(Eval("GetNumTasks()"), "0");
}

// RemoveTask comes before the third CreateTask, so the list holds two ended records and a live
// one. While tasks are disabled a pass does not even drop the ended ones, and the count stays 3.
// The first enabled pass runs the live task and leaves 1.
TEST_F(ScriptTasksTest, DisabledTasksNeitherRunNorDrop) {
    ASSERT_EQ(Run("function A() T('a') end\nCreateTask('A') CreateTask('A') RemoveTask('A') CreateTask('A')"), 0);
    EXPECT_EQ(tasksEnabled, 1);
    ASSERT_EQ(Run("EnableTasks(0)"), 0);
    EXPECT_EQ(tasksEnabled, 0);
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Eval("GetNumTasks()"), "3");
    ASSERT_EQ(Run("EnableTasks(1)"), 0);
    EXPECT_EQ(Frame(), "a");
    EXPECT_EQ(Eval("GetNumTasks()"), "1");
}

// The first frame passes with fail unset, so the error strikes in a resumed task and not in a
// fresh one. After is missing from that frame because the pass stops at the error.
TEST_F(ScriptTasksTest, ScriptErrorStopsThePassAndTheTaskRestartsLater) {
    ASSERT_EQ(Run("function Bad() T('bad1') NextTask() T('bad2') if fail then local x = nil + 1 end T('bad3') end\n"
                  "function After() T('after') end\n"
                  "CreateTask('Bad') CreateTask('After')\n"),
              0);
    EXPECT_EQ(Frame(), "bad1 after");
    ASSERT_EQ(Run("fail = 1"), 0);
    // Starts at a value that neither outcome uses, so the 1 below must come from the pass.
    int status = -1;
    EXPECT_EQ(Frame(&status), "bad2");
    EXPECT_EQ(status, 1);
    EXPECT_NE(ConsoleText().find("attempt to perform arithmetic on a nil value"), std::string::npos)
        << ConsoleText();
    EXPECT_NE(ErrorLog().find("attempt to perform arithmetic"), std::string::npos);
    // The failed task must not stay current once the pass is over.
    EXPECT_EQ(scriptTaskList.currentTask, nullptr);
    ASSERT_EQ(Run("fail = nil"), 0);
    EXPECT_EQ(Frame(&status), "bad1 after");  // from its beginning
    EXPECT_EQ(status, 0);
}

// The task is suspended two levels deep, inside a file that its function is running. The next
// frame has to finish the file and then go on in Outer.
TEST_F(ScriptTasksTest, NextTaskInsideDofileResumesInsideThatFile) {
    data.Write("data\\part.lua", "T('file1')\nNextTask()\nT('file2')\n");
    ASSERT_EQ(Run("function Outer() T('outer1') dofile('data\\\\part.lua') T('outer2') NextTask() end\n"
                  "CreateTask('Outer')\n"),
              0);
    EXPECT_EQ(Frame(), "outer1 file1");
    EXPECT_EQ(Frame(), "file2 outer2");
    // This pass resumes after the last NextTask, where Outer has nothing left but to return. It
    // starts over in the frame after.
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame(), "outer1 file1");
    EXPECT_EQ(Frame(), "file2 outer2");
    EXPECT_EQ(console->state, Console::Closed);
}

// Saved locals are read from globals named after the task, an optional tag and a number:
// __R_00C0FFEE_1 with the tag, __R_1 without. The arguments after the two sizes are the label, the
// number of locals and the tag.
TEST_F(ScriptTasksTest, BeginTaskHandsBackTheLabelAndLocalsOnce) {
    ASSERT_EQ(Run("function R()\n"
                  "  local resume, a, b = BeginTask()\n"
                  "  T(resume .. ':' .. tostring(a) .. ':' .. tostring(b))\n"
                  "  NextTask()\n"
                  "end\n"
                  "__R_00C0FFEE_1 = 'first' __R_00C0FFEE_2 = 42\n"
                  "__R_1 = 'plain' __R_2 = 'other'\n"
                  "RestoreTask('R', 65536, 256, 7, 2, '00C0FFEE')\n"
                  "RestoreTask('R', 65536, 256, 0.5, 1)\n"
                  "CreateTask('R')\n"),
              0);
    // The three tasks share one function but not their restore data: label 7 with two locals,
    // label 0.5 with one, and a plain task that gets 0 and nils.
    EXPECT_EQ(Frame(), "7:first:42 0.5:plain:nil 0:nil:nil");
    // Globals that were handed back are cleared, so a later restore cannot pick up old values.
    EXPECT_EQ(Eval("__R_00C0FFEE_1 == nil and __R_00C0FFEE_2 == nil and __R_1 == nil and 1"), "1");
    EXPECT_EQ(Global("__R_2"), "other");  // only as many locals as were saved
    // The tasks resume after NextTask and return without logging anything.
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame(), "0:nil:nil 0:nil:nil 0:nil:nil");  // the restore happened once
    // Outside a task BeginTask gives 0.
    EXPECT_EQ(Eval("BeginTask()"), "0");
}

// While the task is suspended, its table t is referenced from the task's own stack alone, so the
// collector has to reach that stack. The entries are "1x" to "100x"; cutting off the last
// character and adding up gives 5050.
TEST_F(ScriptTasksTest, SuspendedTasksKeepTheirLocalsThroughAFullCollection) {
    ASSERT_EQ(Run("function Keep()\n"
                  "  local t = {} for i = 1, 100 do t[i] = {v = i .. 'x'} end\n"
                  "  NextTask()\n"
                  "  local sum = 0 for i = 1, 100 do sum = sum + tonumber(strsub(t[i].v, 1, -2)) end\n"
                  "  T(sum)\n"
                  "end\n"
                  "CreateTask('Keep')\n"),
              0);
    EXPECT_EQ(Frame(), "");
    ASSERT_EQ(Run("garbage = {} for i = 1, 1000 do garbage[i] = {} end garbage = nil"), 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Frame(), "5050");
}

// FatalError does not return, so there is no result count to give back.
int ThrowPoolExhausted(lua_State*) { FatalError("texture pool %s", "exhausted"); }
// Lets a script see the flag during a pass, when the test itself has no control.
int ReadTaskFlag(lua_State* L) {
    lua_pushnumber(L, scriptTasksRunning);
    return 1;
}

// The fatal error leaves from a C function called by a task, right through the pass. The current
// task and the running flag must be reset on that way out too, and the next pass must still work.
TEST_F(ScriptTasksTest, FatalErrorInsideATaskReachesTheCaller) {
    REGISTER_SCRIPT_FUNCTION(L, "Fatal", ThrowPoolExhausted);
    REGISTER_SCRIPT_FUNCTION(L, "TaskFlag", ReadTaskFlag);
    ASSERT_EQ(Run("function F() flag = TaskFlag() T('f1') NextTask() T('f2') if boom then Fatal() end T('f3') end\n"
                  "CreateTask('F')\n"),
              0);
    EXPECT_EQ(Frame(), "f1");
    // The flag was 1 when the task read it and is 0 again after the pass.
    EXPECT_EQ(Global("flag"), "1");
    EXPECT_EQ(scriptTasksRunning, 0);
    ASSERT_EQ(Run("boom = 1 trace = ''"), 0);
    EXPECT_EQ(FatalText([] { RunScriptTasks(); }), "texture pool exhausted");
    EXPECT_EQ(scriptTaskList.currentTask, nullptr);
    EXPECT_EQ(scriptTasksRunning, 0);
    // Read directly and not through Frame(), so the space after the last word is still there.
    EXPECT_EQ(Global("trace"), "f2 ");
    ASSERT_EQ(Run("boom = nil"), 0);
    EXPECT_EQ(Frame(), "f1");  // the task starts over
}

// Killer itself is among the ended tasks, so the call does not return and k2 is missing. The
// second A comes later in the list and does not get its turn.
TEST_F(ScriptTasksTest, RemoveAllTasksInsideATaskEndsEverythingAfterThePass) {
    ASSERT_EQ(Run("function A() T('a') end\n"
                  "function Killer() T('k1') RemoveAllTasks() T('k2') end\n"
                  "CreateTask('A') CreateTask('Killer') CreateTask('A')\n"),
              0);
    EXPECT_EQ(Frame(), "a k1");
    EXPECT_EQ(Eval("GetNumTasks()"), "0");
    EXPECT_EQ(Frame(), "");
}

// A callback the running task triggers runs on the main state, as a GUI callback does: there the
// task functions act as outside a task.
int CallOnMain(lua_State* L) {
    // The name comes from the stack of the calling task, but the function is pushed and called on
    // the main state.
    lua_getglobal(scriptState, lua_tostring(L, 1));
    ProtectedCall(scriptState, 0, 0);
    return 0;
}

// In the callback, NextTask and EndTask do nothing and BeginTask gives 0, although the running
// task was restored with label 3. RemoveAllTasks does take effect: Other never runs, and Task gets
// as far as its own NextTask but is not resumed for t3.
TEST_F(ScriptTasksTest, CallsOnTheMainStateDuringATaskActAsOutsideATask) {
    REGISTER_SCRIPT_FUNCTION(L, "CallOnMain", CallOnMain);
    ASSERT_EQ(Run("function Callback() T('cb1') NextTask() EndTask() RemoveAllTasks() T('cb2') b = BeginTask() end\n"
                  "function Task() T('t1') CallOnMain('Callback') T('t2') NextTask() T('t3') end\n"
                  "function Other() T('o') end\n"
                  "RestoreTask('Task', 65536, 256, 3, 0)\n"
                  "CreateTask('Other')\n"),
              0);
    EXPECT_EQ(Frame(), "t1 cb1 cb2 t2");  // every task ended, the caller kept running
    EXPECT_EQ(Global("b"), "0");
    EXPECT_EQ(Eval("GetNumTasks()"), "0");
}

TEST_F(ScriptTasksTest, DemoMainScriptCountsFramesOnStandardError) {
    // Two levels above the test data lies the folder that holds data/lua_scripts. The real scripts
    // are copied from there into the test's own data folder.
    std::filesystem::path source = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
    for (const char* name : {"def.lua", "_main.lua"}) {
        std::ifstream in(source / "data" / "lua_scripts" / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        data.Write(std::string("data\\lua_scripts\\") + name, text.str());
    }
    CloseScripting();
    Start();
    RegisterScriptFunctions();  // the title's texts go through the game's GUI functions
    // The result is kept and checked after the window is cleared, since a failing ASSERT leaves
    // the test at once and would skip the clearing.
    const int ran = RunScriptFile(L, "data\\lua_scripts\\_main.lua");
    guiManager.Clear();  // the title window
    ASSERT_EQ(ran, 0) << ConsoleText();
    testing::internal::CaptureStderr();
    int status = 0;
    for (int frame = 0; frame < 200 && status == 0; ++frame) status = RunScriptTasks();
    // Fetched before the status check, so standard error is given back even if that check ends the
    // test.
    const std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << ConsoleText();
    EXPECT_EQ(ConsoleText(), "");  // the console would draw over the title screen
    EXPECT_EQ(logged, "Tasks: 100 frames\nTasks: 200 frames\n");
    // The patrol needs two frames for a lap, so 200 frames make 100.
    EXPECT_EQ(Global("patrolLaps"), "100");

    // The restorable task, recreated at its saved point.
    ASSERT_EQ(Run("RemoveTask('Patrol') patrolLaps = 0 __Patrol_1 = 41\n"
                  "RestoreTask('Patrol', 65536, 256, 2, 1)"),
              0);
    ASSERT_EQ(RunScriptTasks(), 0);
    // Label 2 enters the task at its way back with the saved count of 41. Finishing that lap takes
    // one pass and gives 42.
    EXPECT_EQ(Global("patrolLeg"), "back");
    EXPECT_EQ(Global("patrolLaps"), "42");
}

}  // namespace
