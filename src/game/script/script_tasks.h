#pragma once
// Cooperative script tasks: named global script functions that the scheduler calls once per frame,
// each on a 5.1 thread of its own and a native stack of its own. Inside one, NextTask suspends the
// function until the next pass; a function that returns starts again from its beginning on the next
// pass. A task ends only through EndTask, RemoveTask or RemoveAllTasks.
//
// The thread gives each task its own stack description, marking by the collector (the thread is
// anchored in the registry until the record is freed), its own chain of protected calls and
// allocation through the state's allocator. Task stacks grow like any 5.1 stack, so a task that
// needs more slots than it asked for meets 5.1's own limit ("stack overflow").
//
// Switches happen only in NextTask and the binding trampoline (kScriptYield), and only on the
// running task's own thread. Frames of a task that is ended while suspended inside a nested native
// callback (a dofile inside the task) are abandoned, not unwound; bindings hold nothing but plain
// memory across a callback into scripts.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "game/bindings/script_task_flags.h"
#include "platform/lua/fiber_stack.h"

struct lua_State;

// The fields a pass reads and writes come first, in the record's first two cache lines: a pass over
// many tasks touches each record once.
struct alignas(64) ScriptTask {
    ScriptTask() = default;
    ~ScriptTask() { Free(); }
    ScriptTask(const ScriptTask&) = delete;
    ScriptTask& operator=(const ScriptTask&) = delete;

    // Maps the stacks and anchors the thread. False when memory runs out (nothing is kept then).
    bool Init(lua_State* state, const char* name, double nativeBytes, int32_t scriptSlots);
    void Free();
    // Runs the task until it yields or its function returns. The status of the run: 0 success,
    // 1 .. 5 the protected call's status; 0 for an ended task, -1 for a record without a state.
    // A program exception raised inside the task is rethrown here, on the caller's stack.
    int Resume();
    // From inside the task: back to the scheduler; returns when the task is resumed.
    void Yield() {
        suspended = 1;
        context.Suspend();
        suspended = 0;
    }

    std::string name;  // also the global function it runs; empty once ended
    lua_State* state = nullptr;
    // The task's thread. Its stack keeps the message handler at index 1 and the name as a script
    // string at index 2 below every run, so a run neither installs the one nor interns the other.
    lua_State* thread = nullptr;

private:
    std::exception_ptr failure;  // carried from the task's stack to the scheduler's

public:
    int status = 0;
    uint8_t suspended = 0;  // 1 while waiting inside NextTask
    FiberContext context;
    FiberStack nativeStack;
    int threadRef = -2;  // LUA_NOREF
    uint32_t serial = 0;  // what the script's handle holds
    // The resume point RestoreTask set: a label chosen by the saving script (0 = none), the number
    // of locals to hand back and the identifier in their globals' names (0 = none).
    double resumeLabel = 0;
    int32_t restoreLocals = 0;
    uint32_t restoreId = 0;

private:
    static void Body(void* task);
    void RunFunction();
    [[noreturn]] void RethrowFailure();
};

class ScriptTaskList {
public:
    // Sizes the list (freeing earlier tasks); it never grows.
    void Init(int32_t capacity);
    // A new task, run first when the pass reaches it (in the running pass when a task creates it);
    // null when the list is full or its stacks cannot be had.
    ScriptTask* Create(lua_State* state, const char* name, double nativeBytes, int32_t scriptSlots);
    // Marks the task as ended; its record goes at the end of the next pass.
    void Remove(ScriptTask* task);
    // Outside a pass: frees every task at once. Inside a pass (a task is running): marks every task
    // as ended instead, so no stack is freed under the running task; the records go at the end of
    // the pass.
    void RemoveAll();
    // The per-frame pass: resumes each task in order, the count read anew each step so tasks
    // created during the pass run in it; the first non-zero status stops the pass. Ended records are
    // dropped afterwards. Returns that status (0 when every task ran).
    //
    // Inline, with the switch inline in it: a task resumed by the same frame that it last switched
    // to returns through its own frames with every return predicted, which a pass function that
    // returned between two switches would spoil.
    int RunAll();
    // Frees every task and the array.
    void Free();

    int32_t Count() const { return static_cast<int32_t>(tasks.size()); }
    ScriptTask* At(int32_t index) const { return tasks[static_cast<size_t>(index)].get(); }

    ScriptTask* currentTask = nullptr;  // the task being run, null outside a task run
    int32_t capacity = 0;

private:
    // The pass's start and end around the switches: the running-script mark for the watcher, the
    // current task cleared.
    bool BeginPass();
    void EndPass(bool outermost);
    void DropEnded();
    void SetCurrent(ScriptTask* task) {
        currentTask = task;
        scriptTasksRunning = task ? 1 : 0;
    }

    std::vector<std::unique_ptr<ScriptTask>> tasks;
    uint32_t nextSerial = 1;
    bool anyEnded = false;  // a record waits to be dropped
};

extern ScriptTaskList scriptTaskList;
// The per-frame run happens only while this is not 0 (EnableTasks).
extern uint8_t tasksEnabled;

// The frame step's call: ScriptTaskList::RunAll while tasks are enabled, else 0.
inline int RunScriptTasks() { return tasksEnabled ? scriptTaskList.RunAll() : 0; }

inline int ScriptTask::Resume() {
    if (!state) return -1;
    if (name.empty()) return 0;
    status = 0;
    context.Resume();
    if (failure) RethrowFailure();
    return status;
}

inline int ScriptTaskList::RunAll() {
    if (currentTask) return 0;  // a pass is already running: tasks do not run passes
    struct Pass {
        ScriptTaskList* list;
        bool outermost;
        ~Pass() { list->EndPass(outermost); }
    } pass{this, BeginPass()};
    int result = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        ScriptTask* task = At(i);
        SetCurrent(task);
        result = task->Resume();
        if (result != 0) break;
    }
    SetCurrent(nullptr);
    DropEnded();
    return result;
}

// The task of the running pass whose thread is L, or null (outside a pass, or on another state: a
// GUI callback a task triggered runs on the main state and acts as outside a task).
inline ScriptTask* RunningTaskOn(lua_State* L) {
    ScriptTask* task = scriptTaskList.currentTask;
    return task && task->thread == L ? task : nullptr;
}

// CreateTask, RestoreTask, BeginTask, NextTask, EndTask, RemoveTask, RemoveAllTasks, FindTask,
// GetNumTasks, GetTaskName and EnableTasks (TasksEnabled is one of the game's functions); installs the trampoline's yield handler
// and the watcher's view of the running task.
void RegisterScriptTaskFunctions(lua_State* L);
