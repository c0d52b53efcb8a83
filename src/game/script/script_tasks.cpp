#include "game/script/script_tasks.h"

#include <algorithm>
#include <cmath>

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
    PushMessageHandler(thread);
    lua_pushlstring(thread, name.data(), name.size());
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
    threadRef = LUA_NOREF;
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
    // Nothing may unwind past the fiber's entry: a program exception is carried to the scheduler
    // (failure is empty here: Resume takes it each time).
    try {
        lua_settop(thread, 2);
        lua_pushvalue(thread, 2);
        lua_gettable(thread, LUA_GLOBALSINDEX);
        status = ProtectedCallWithHandler(thread, 1, 0, 0);
    } catch (...) {
        failure = std::current_exception();
        status = 1;
    }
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

bool ScriptTaskList::BeginPass() { return BeginRunningScript(scriptState); }

void ScriptTaskList::EndPass(bool outermost) {
    SetCurrent(nullptr);
    EndRunningScript(outermost);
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

