// The script functions of the task scheduler.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/script/script_host.h"
#include "game/script/script_tasks.h"
#include "platform/lua/script_compat.h"

namespace {

// Stands in when CreateTask gets no second argument or nil there; RestoreTask has no defaults and
// needs its numbers spelled out.
constexpr double kDefaultNativeBytes = 65536;
constexpr double kDefaultScriptSlots = 256;
// More locals than a 5.1 stack can take are refused when the restore happens.
constexpr double kMaxRestoreLocals = 8000;

// A thread of a task records the main state; anything else is the main state itself.
lua_State* MainStateOf(lua_State* L) {
    // A task may create another task, and then L is the creator's own thread. That thread can be
    // collected once the creator is gone, while the new record still uses its state to release its
    // registry reference, so the longer-lived main state is recorded instead.
    for (int32_t i = 0; i < scriptTaskList.Count(); ++i) {
        ScriptTask* task = scriptTaskList.At(i);
        if (task->thread == L && task->state) return task->state;
    }
    return L;
}

std::string CheckTaskName(lua_State* L, const char* function) {
    // Numbers pass this test too, and lua_tolstring then turns the argument into a string in
    // place.
    if (!lua_isstring(L, 1)) ScriptArgError(L, function, 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    std::string name(text, length);
    // The name must belong to a global function at this moment. The task looks the global up again
    // by name at the start of a run, so a function redefined later is the one that runs.
    lua_getglobal(L, name.c_str());
    bool isFunction = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!isFunction) ScriptArgError(L, function, 1, "invalid task name");
    return name;
}

double OptionalNumber(lua_State* L, const char* function, int index, int argumentCount, double fallback) {
    // A nil counts as left out, so a script can skip the second argument and still give the third.
    if (argumentCount < index || lua_isnil(L, index)) return fallback;
    return ScriptCheckNumber(L, function, index, argumentCount);
}

// Creates the task and pushes its handle (nil when 256 tasks exist).
ScriptTask* CreateAndPush(lua_State* L, const char* function, const std::string& name, double nativeBytes,
                          double scriptSlots) {
    // Written as a negated comparison so that NaN is refused along with negative numbers.
    if (!(nativeBytes >= 0)) ScriptArgError(L, function, 2);
    if (!(scriptSlots >= 0)) ScriptArgError(L, function, 3);
    // A full list is an ordinary result that the script can test for, not an error. Testing it
    // here also tells it apart from a memory failure, because Create returns null for both.
    if (scriptTaskList.Count() >= scriptTaskList.capacity) {
        lua_pushnil(L);
        return nullptr;
    }
    // Slot counts beyond 5.1's limit fail like any other stack that cannot be had.
    int32_t slots = scriptSlots > 1e6 ? 1000000 : static_cast<int32_t>(scriptSlots);
    ScriptTask* task = scriptTaskList.Create(MainStateOf(L), name.c_str(), nativeBytes, slots);
    if (!task) throw ScriptError(std::string(function) + ": not enough memory for the stacks of task \"" + name + "\"");
    // The handle holds the serial number and not the record's address, so a script that keeps it
    // after the task has ended holds no pointer into freed memory.
    PushScriptObject(L, reinterpret_cast<void*>(static_cast<uintptr_t>(task->serial)), taskTag);
    return task;
}

int ScriptCreateTask(lua_State* L) {
    int count = lua_gettop(L);
    std::string name = CheckTaskName(L, "CreateTask");
    double bytes = OptionalNumber(L, "CreateTask", 2, count, kDefaultNativeBytes);
    double slots = OptionalNumber(L, "CreateTask", 3, count, kDefaultScriptSlots);
    CreateAndPush(L, "CreateTask", name, bytes, slots);
    return 1;
}

int ScriptRestoreTask(lua_State* L) {
    int count = lua_gettop(L);
    std::string name = CheckTaskName(L, "RestoreTask");
    // The numbers are checked before the task is created, so a bad argument leaves no
    // half-restored task in the list.
    double bytes = ScriptCheckNumber(L, "RestoreTask", 2, count);
    double slots = ScriptCheckNumber(L, "RestoreTask", 3, count);
    double label = ScriptCheckNumber(L, "RestoreTask", 4, count);
    double locals = ScriptCheckNumber(L, "RestoreTask", 5, count);
    uint32_t id = 0;
    // A number is accepted as well, but its decimal digits are read as hexadecimal: "1F" gives 31,
    // and the number 10 becomes "10" and gives 16. Without a sixth argument the id stays 0, which
    // means none.
    if (count >= 6 && lua_isstring(L, 6)) {
        // Read as "%08X": leading hexadecimal digits, 32 bits kept.
        id = static_cast<uint32_t>(std::strtoull(lua_tostring(L, 6), nullptr, 16) & 0xFFFFFFFFu);
    }
    ScriptTask* task = CreateAndPush(L, "RestoreTask", name, bytes, slots);
    // These fields are set after creation because Init resets them. The new task first runs when a
    // pass reaches it, so its function finds them in place.
    if (task) {
        // NaN would compare unequal to 0 and pass for a real label, so it is turned into none.
        task->resumeLabel = std::isnan(label) ? 0 : label;
        // NaN, zero and negative counts give 0, fractions are dropped (2.7 gives 2), and the upper
        // limit keeps the conversion to an integer defined.
        task->restoreLocals = !(locals > 0) ? 0 : locals > kMaxRestoreLocals ? static_cast<int32_t>(kMaxRestoreLocals)
                                                                             : static_cast<int32_t>(locals);
        task->restoreId = id;
    }
    return 1;
}

// Returns the resume label and the saved locals once, else 0 (see the compat header).
int ScriptBeginTask(lua_State* L) {
    ScriptTask* task = RunningTaskOn(L);
    // A call outside a task, a task that was not restored and a second call in a restored task end
    // here alike: the script sees 0 and starts from the beginning.
    if (!task || task->resumeLabel == 0) {
        lua_pushnumber(L, 0);
        return 1;
    }
    int32_t locals = task->restoreLocals;
    // Checked before the label is cleared, so a failure here leaves the restore point as it was.
    if (!lua_checkstack(L, locals + 1)) throw ScriptError("BeginTask: too many locals to restore");
    lua_pushnumber(L, task->resumeLabel);
    // Cleared at once, so when the function returns and is started again on a later pass, it
    // begins normally instead of jumping to the old label.
    task->resumeLabel = 0;
    char key[64];
    for (int32_t i = 1; i <= locals; ++i) {
        // For a task named "Foo", the first local is read from "__Foo_0000001F_1" with id 31, and
        // from "__Foo_1" without an id.
        std::string global = "__" + task->name;
        if (task->restoreId != 0) {
            std::snprintf(key, sizeof key, "_%08X_%d", task->restoreId, i);
        } else {
            std::snprintf(key, sizeof key, "_%d", i);
        }
        global += key;
        lua_getglobal(L, global.c_str());
        // The value stays on the stack as a result while its global is set to nil, so the saved
        // copy does not linger or get picked up by a later restore.
        lua_pushnil(L);
        lua_setglobal(L, global.c_str());
    }
    // The label is the first result and the locals follow in their numbered order.
    return locals + 1;
}

// Bound without the trampoline: it owns nothing and throws nothing, and the switch straight from
// here leaves the fewest frames to return through once the task is resumed.
int ScriptNextTask(lua_State* L) {
    // Yield comes back here when a later pass resumes the task, and the script goes on after its
    // NextTask call. On another thread or outside a pass the call does nothing.
    if (ScriptTask* task = RunningTaskOn(L)) task->Yield();
    return 0;
}

// With a name, ends the tasks of that name; without one, or with nil, ends the running task.
// Removal just marks the records, so the indices of the loop stay valid and the running task's
// stacks remain usable until the switch.
int RemoveTaskBody(lua_State* L, const char* function) {
    ScriptTask* running = RunningTaskOn(L);
    if (lua_gettop(L) >= 1 && !lua_isnil(L, 1)) {
        if (!lua_isstring(L, 1)) ScriptArgError(L, function, 1);
        size_t length = 0;
        const char* text = lua_tolstring(L, 1, &length);
        std::string name(text, length);
        bool leave = false;
        for (int32_t i = 0; i < scriptTaskList.Count(); ++i) {
            ScriptTask* task = scriptTaskList.At(i);
            // Ended records keep an empty name until they are dropped, so they are passed over,
            // and an empty argument matches nothing.
            if (task->name.empty() || task->name != name) continue;
            if (task == running) leave = true;
            scriptTaskList.Remove(task);
        }
        // The switch is left to the trampoline, because an ended task is not resumed: switching
        // from inside this function would abandon the local string without running its destructor.
        return leave ? kScriptYield : 0;
    }
    if (!running) return 0;
    scriptTaskList.Remove(running);
    return kScriptYield;
}

int ScriptRemoveTask(lua_State* L) { return RemoveTaskBody(L, "RemoveTask"); }
int ScriptEndTask(lua_State* L) { return RemoveTaskBody(L, "EndTask"); }

int ScriptRemoveAllTasks(lua_State* L) {
    ScriptTask* running = RunningTaskOn(L);
    scriptTaskList.RemoveAll();
    // Inside a pass RemoveAll marks the tasks and the running one must leave. A call from outside
    // a task's own thread simply returns to its caller.
    return running ? kScriptYield : 0;
}

int ScriptFindTask(lua_State* L) {
    if (!lua_isstring(L, 1)) ScriptArgError(L, "FindTask", 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    std::string name(text, length);
    // The test for an empty name keeps such a query from matching a record that has ended but is
    // still in the list.
    for (int32_t i = 0; i < scriptTaskList.Count() && !name.empty(); ++i) {
        if (scriptTaskList.At(i)->name == name) {
            lua_pushnumber(L, 1);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

int ScriptGetNumTasks(lua_State* L) {
    // Tasks ended during the current pass are still counted until their records are dropped.
    lua_pushnumber(L, scriptTaskList.Count());
    return 1;
}

int ScriptGetTaskName(lua_State* L) {
    // Indices start at 0 and fractions are cut: 1.9 reads task 1, and -0.5 becomes zero and reads
    // task 0.
    double index = std::trunc(ScriptCheckNumber(L, "GetTaskName", 1, lua_gettop(L)));
    // The negated comparison sends NaN to the nil result, before the conversion to an integer.
    if (!(index >= 0) || index >= scriptTaskList.Count()) {
        lua_pushnil(L);
        return 1;
    }
    const std::string& name = scriptTaskList.At(static_cast<int32_t>(index))->name;
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int ScriptEnableTasks(lua_State* L) {
    // Disabling stops the per-frame run but keeps the tasks, which carry on where they were once
    // enabled again.
    tasksEnabled = ScriptCheckNumber(L, "EnableTasks", 1, lua_gettop(L)) != 0 ? 1 : 0;
    return 0;
}

// The trampoline's switch: only the running task's own thread leaves.
int YieldRunningTask(lua_State* L) {
    // For a task that was just ended this call does not come back, because Resume skips records
    // with an empty name.
    if (ScriptTask* task = RunningTaskOn(L)) task->Yield();
    return 0;
}

lua_State* RunningTaskThread() {
    ScriptTask* task = scriptTaskList.currentTask;
    return task ? task->thread : nullptr;
}

}  // namespace

void RegisterScriptTaskFunctions(lua_State* L) {
    scriptYieldHandler = YieldRunningTask;
    scriptRunningTask = RunningTaskThread;
    // Registration turns tasks on again, so a switch-off made earlier does not carry over.
    tasksEnabled = 1;
    REGISTER_SCRIPT_FUNCTION(L, "CreateTask", ScriptCreateTask);
    REGISTER_SCRIPT_FUNCTION(L, "RestoreTask", ScriptRestoreTask);
    REGISTER_SCRIPT_FUNCTION(L, "BeginTask", ScriptBeginTask);
    RegisterScriptFunction(L, "NextTask", ScriptNextTask);
    REGISTER_SCRIPT_FUNCTION(L, "EndTask", ScriptEndTask);
    REGISTER_SCRIPT_FUNCTION(L, "RemoveTask", ScriptRemoveTask);
    REGISTER_SCRIPT_FUNCTION(L, "RemoveAllTasks", ScriptRemoveAllTasks);
    REGISTER_SCRIPT_FUNCTION(L, "FindTask", ScriptFindTask);
    REGISTER_SCRIPT_FUNCTION(L, "GetNumTasks", ScriptGetNumTasks);
    REGISTER_SCRIPT_FUNCTION(L, "GetTaskName", ScriptGetTaskName);
    REGISTER_SCRIPT_FUNCTION(L, "EnableTasks", ScriptEnableTasks);
}
