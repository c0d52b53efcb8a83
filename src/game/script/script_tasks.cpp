#include "game/script/script_tasks.h"

#include <algorithm>
#include <cmath>

#include "game/script_task_flags.h"
#include "platform/lua/script_compat.h"

ScriptTaskList scriptTaskList;
uint8_t tasksEnabled = 1;

namespace {

// Grows the thread's stack under protection, so a failed allocation is a status, not a panic.
int ReserveSlots(lua_State* thread) {
    int slots = *static_cast<int*>(lua_touserdata(thread, 1));
    if (!lua_checkstack(thread, slots)) luaL_error(thread, "stack overflow");
    return 0;
}

// Larger requests cannot be mapped anyway; the limit keeps the conversion defined.
constexpr double kMaxNativeBytes = 1ull << 40;

}  // namespace

bool ScriptTask::Init(lua_State* L, const char* taskName, double nativeBytes, int32_t scriptSlots) {
    Free();
    if (!(nativeBytes >= 0) || nativeBytes > kMaxNativeBytes || scriptSlots < 0) return false;
    name = taskName;
    if (!nativeStack.Allocate(static_cast<size_t>(nativeBytes), taskName)) return false;
    thread = lua_newthread(L);
    int slots = scriptSlots + 40;  // 40: the library's reserve for its own stack-overflow handling
    if (lua_cpcall(thread, ReserveSlots, &slots) != 0) {
        lua_settop(thread, 0);
        lua_pop(L, 1);
        thread = nullptr;
        nativeStack.Free();
        return false;
    }
    threadRef = luaL_ref(L, LUA_REGISTRYINDEX);
    // The name as a script string, so each run looks the function up without interning it again.
    lua_pushlstring(L, name.data(), name.size());
    nameRef = luaL_ref(L, LUA_REGISTRYINDEX);
    state = L;
    suspended = 0;
    status = 0;
    resumeLabel = 0;
    restoreLocals = 0;
    restoreId = 0;
    failure = nullptr;
    context.Prepare(nativeStack, Body, this);
    return true;
}

void ScriptTask::Free() {
    if (state && threadRef != LUA_NOREF) luaL_unref(state, LUA_REGISTRYINDEX, threadRef);
    if (state && nameRef != LUA_NOREF) luaL_unref(state, LUA_REGISTRYINDEX, nameRef);
    threadRef = LUA_NOREF;
    nameRef = LUA_NOREF;
    thread = nullptr;
    state = nullptr;
    nativeStack.Free();
    suspended = 0;
}

void ScriptTask::Body(void* self) {
    auto* task = static_cast<ScriptTask*>(self);
    for (;;) {
        task->RunFunction();
        // The function returned (or failed): the next pass starts it from its beginning.
        task->suspended = 0;
        task->context.Suspend();
    }
}

void ScriptTask::RunFunction() {
    std::exception_ptr caught;
    // Nothing may unwind past the fiber's entry: a program exception is carried to the scheduler.
    try {
        lua_settop(thread, 0);
        lua_rawgeti(thread, LUA_REGISTRYINDEX, nameRef);
        lua_gettable(thread, LUA_GLOBALSINDEX);
        status = ProtectedCall(thread, 0, 0);
    } catch (...) {
        caught = std::current_exception();
        status = 1;
    }
    failure = caught;
}

int ScriptTask::Resume() {
    if (!state) return -1;
    if (name.empty()) return 0;
    status = 0;
    context.Resume();
    if (failure) RethrowFailure();
    return status;
}

void ScriptTask::RethrowFailure() {
    std::exception_ptr error = failure;
    failure = nullptr;
    std::rethrow_exception(error);
}

void ScriptTaskList::Init(int32_t newCapacity) {
    Free();
    capacity = newCapacity;
    tasks.reserve(static_cast<size_t>(std::max(newCapacity, 0)));
}

ScriptTask* ScriptTaskList::Create(lua_State* L, const char* name, double nativeBytes, int32_t scriptSlots) {
    if (Count() >= capacity) return nullptr;
    auto task = std::make_unique<ScriptTask>();
    if (!task->Init(L, name, nativeBytes, scriptSlots)) return nullptr;
    task->serial = nextSerial++;
    if (nextSerial == 0) nextSerial = 1;  // 0 would be a null handle
    if (task->name.empty()) anyEnded = true;
    tasks.push_back(std::move(task));
    return tasks.back().get();
}

void ScriptTaskList::Remove(ScriptTask* task) {
    if (!task) return;
    task->name.clear();
    anyEnded = true;
}

void ScriptTaskList::RemoveAll() {
    if (currentTask) {
        // The running task's own stacks are in use: end everything, free at the end of the pass.
        for (auto& task : tasks) task->name.clear();
        anyEnded = true;
        return;
    }
    for (auto& task : tasks) task->Free();
    tasks.clear();
    anyEnded = false;
    SetCurrent(nullptr);
}

int ScriptTaskList::RunAll() {
    if (currentTask) return 0;  // a pass is already running: tasks do not run passes
    struct ClearCurrent {
        ScriptTaskList* list;
        ~ClearCurrent() { list->SetCurrent(nullptr); }
    } clearCurrent{this};
    RunningScript running(scriptState);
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

void ScriptTaskList::Free() {
    for (auto& task : tasks) task->Free();
    tasks.clear();
    anyEnded = false;
    SetCurrent(nullptr);
    capacity = 0;
}

void ScriptTaskList::DropEnded() {
    if (!anyEnded) return;
    anyEnded = false;
    // Records are freed as they are overwritten or erased (~ScriptTask).
    auto ended = [](const std::unique_ptr<ScriptTask>& task) { return task->name.empty(); };
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), ended), tasks.end());
}

void ScriptTaskList::SetCurrent(ScriptTask* task) {
    currentTask = task;
    scriptTasksRunning = task ? 1 : 0;
}

int RunScriptTasks() { return tasksEnabled ? scriptTaskList.RunAll() : 0; }
