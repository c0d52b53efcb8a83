// The script host's costs against plain Lua over the same work: a bound function called through the
// trampoline against a Lua function of the same shape, and loading a script through the macro
// preprocessor against compiling the unexpanded text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/logging/debug_log.h"
#include "game/script/script_host.h"
#include "game/script/script_preprocessor.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"

namespace {

// A thousand calls per run make the cost of entering Lua once small beside the calls themselves.
// The count must agree with the 1000 given to SetItemsProcessed.
constexpr const char* kCallLoop = "for i = 1, 1000 do %s(1) end";

void RunCallLoop(benchmark::State& state, const char* function) {
    InitScripting();
    lua_State* L = scriptState;
    // Defined in both runs, though only one calls it, so the two start from the same state.
    const char* define = "function CHECKL(v) if v == nil then error('bad argument') end end";
    DoBuffer40(L, define, std::strlen(define), "=bench");
    lua_settop(L, 0);
    char code[64];
    std::snprintf(code, sizeof code, kCallLoop, function);
    // Compiles the loop without running it. luaL_ref then takes the function off the stack and
    // keeps it in the registry, so compiling stays out of the timed part.
    luaL_loadstring(L, code);
    int loop = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        // lua_pcall consumes the function it calls, so it is pushed again for each pass.
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        if (lua_pcall(L, 0, 0, 0) != 0) state.SkipWithError("script failed");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    CloseScripting();
}

void BoundCall_ours(benchmark::State& state) { RunCallLoop(state, "CHECK"); }
void BoundCall_ref(benchmark::State& state) { RunCallLoop(state, "CHECKL"); }

const char kMacros[] = "function SAY(who, what)\nprint(!who, !what)\nendf\n";

std::string MakeScript(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += i % 4 == 0 ? "SAY(x, " + std::to_string(i) + ")\n" : "x = x + " + std::to_string(i) + "\n";
    }
    return text;
}

struct ScriptFile {
    ScriptFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_bench_XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
        SetDataRoot(dir);
        text = MakeScript(5000);
        std::ofstream(std::filesystem::path(dir) / "script.lua", std::ios::binary) << text;
    }
    ~ScriptFile() {
        SetDataRoot("");
        // Drops paths resolved under the folder that is about to be deleted.
        ClearPathCache();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir, text;
};

void LoadScript_ours(benchmark::State& state) {
    ScriptFile file;
    // Built once outside the loop, so only the expansion is timed and not the parsing of the
    // macros. The list must be given back through FreeScriptMacros.
    ScriptMacro* macros = BuildScriptMacrosFromText(kMacros, "def.lua");
    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        std::string text;
        // This side starts from a file name, while the reference compiles text already in memory.
        LoadScriptFile("script.lua", macros, text);
        if (luaL_loadbuffer(L, text.data(), text.size(), "@script.lua") != 0) state.SkipWithError("compile failed");
        // Removes the compiled chunk, or the error message, so the stack does not grow with the
        // iterations.
        lua_settop(L, 0);
    }
    lua_close(L);
    FreeScriptMacros(macros);
}

void LoadScript_ref(benchmark::State& state) {
    ScriptFile file;
    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        if (luaL_loadbuffer(L, file.text.data(), file.text.size(), "@script.lua") != 0) {
            state.SkipWithError("compile failed");
        }
        lua_settop(L, 0);
    }
    lua_close(L);
}

}  // namespace

BENCHMARK(BoundCall_ours)->Name("BoundCall/ours");
BENCHMARK(BoundCall_ref)->Name("BoundCall/ref");
BENCHMARK(LoadScript_ours)->Name("LoadScript/ours");
BENCHMARK(LoadScript_ref)->Name("LoadScript/ref");
