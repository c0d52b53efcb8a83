// A bound vector function against the same work written in the scripts' own language: VectorAdd
// through the binding trampoline, and a Lua function building the same new table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"

namespace {

constexpr int kCalls = 1000;

void RunAddLoop(benchmark::State& state, const char* function) {
    InitScripting();
    lua_State* L = scriptState;
    const char* define =
        "function VectorAddL(a, b) return {x = a.x + b.x, y = a.y + b.y, z = a.z + b.z} end\n"
        "a = {x = 1, y = 2, z = 3} b = {x = 0.5, y = -1, z = 2}";
    DoBuffer40(L, define, std::strlen(define), "=bench");
    lua_settop(L, 0);
    char code[96];
    std::snprintf(code, sizeof code, "local a, b, f = a, b, %s for i = 1, %d do local r = f(a, b) end", function,
                  kCalls);
    luaL_loadstring(L, code);
    const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError("script failed");
            lua_settop(L, 0);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    CloseScripting();
}

void VectorAdd_ours(benchmark::State& state) { RunAddLoop(state, "VectorAdd"); }
void VectorAdd_ref(benchmark::State& state) { RunAddLoop(state, "VectorAddL"); }

}  // namespace

BENCHMARK(VectorAdd_ours)->Name("VectorAdd/ours");
BENCHMARK(VectorAdd_ref)->Name("VectorAdd/ref");
