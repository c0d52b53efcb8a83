// Script tasks against plain Lua over the same work: a resume and NextTask round trip against
// lua_resume and coroutine.yield of the same function, and one pass over 256 tasks against 256
// protected calls of the same functions.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/script/script_host.h"
#include "game/script/script_tasks.h"
#include "platform/lua/script_compat.h"

namespace {

// Spin never returns, so one task or coroutine serves the whole benchmark and its creation is not
// timed.
constexpr const char* kSpinOurs = "function Spin() while 1 do NextTask() end end";
constexpr const char* kSpinRef = "function Spin() while 1 do coroutine.yield() end end";
constexpr const char* kWork = "counter = 0 function Work() counter = counter + 1 end";

// The chunks given here return nothing, so success leaves the stack as it was; on failure the
// message is popped to the same end.
void Define(lua_State* L, const char* code) {
    if (luaL_dostring(L, code) != 0) lua_pop(L, 1);
}

void TaskRoundTrip_ours(benchmark::State& state) {
    InitScripting();
    Define(scriptState, kSpinOurs);
    // With a single task, one call of RunScriptTasks is one resume and one yield.
    Define(scriptState, "CreateTask('Spin')");
    for (auto _ : state) {
        if (RunScriptTasks() != 0) state.SkipWithError("task failed");
    }
    CloseScripting();
}

void TaskRoundTrip_ref(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    Define(L, kSpinRef);
    // The new thread stays on L's stack, and that reference is what keeps the collector from
    // freeing it during the loop.
    lua_State* thread = lua_newthread(L);
    // Globals are shared with L, but the function must lie on the thread's own stack for the first
    // lua_resume to start it.
    lua_getglobal(thread, "Spin");
    int arguments = 0;
    for (auto _ : state) {
        // LUA_YIELD is the expected result, as 0 would mean Spin had ended. The yield passes no
        // values, so nothing has to be popped between resumes.
        if (lua_resume(thread, arguments) != LUA_YIELD) state.SkipWithError("coroutine failed");
        arguments = 0;
    }
    lua_close(L);
}

constexpr int kTasks = 256;

void TaskPass_ours(benchmark::State& state) {
    InitScripting();
    Define(scriptState, kWork);
    // The 256 in the script must equal kTasks, which the item count uses.
    Define(scriptState, "for i = 1, 256 do CreateTask('Work') end");
    for (auto _ : state) {
        if (RunScriptTasks() != 0) state.SkipWithError("task failed");
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
    CloseScripting();
}

void TaskPass_ref(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    Define(L, kWork);
    for (auto _ : state) {
        for (int i = 0; i < kTasks; ++i) {
            lua_getglobal(L, "Work");
            // The call takes the function and leaves no results, so the stack is level after each
            // of the 256 calls; only a failure leaves a message to pop.
            if (lua_pcall(L, 0, 0, 0) != 0) {
                lua_pop(L, 1);
                state.SkipWithError("call failed");
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
    lua_close(L);
}

}  // namespace

BENCHMARK(TaskRoundTrip_ours)->Name("TaskRoundTrip/ours");
BENCHMARK(TaskRoundTrip_ref)->Name("TaskRoundTrip/ref");
BENCHMARK(TaskPass_ours)->Name("TaskPass/ours");
BENCHMARK(TaskPass_ref)->Name("TaskPass/ref");
