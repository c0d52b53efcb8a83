// A macro file and a script (separated by a line "====") through the preprocessor, then the
// expanded text through the compiler the way the host runs it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/logging/debug_log.h"
#include "game/script/script_preprocessor.h"
#include "platform/lua/script_compat.h"

namespace fuzz_script_preprocess {

int TestOneInput(const uint8_t* data, size_t size) {
    static lua_State* L = [] {
        FileLog::debuggerOutput = [](const char*) {};
        return luaL_newstate();
    }();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find("\n====\n");
    std::string def = split == std::string::npos ? std::string() : input.substr(0, split);
    std::string script = split == std::string::npos ? input : input.substr(split + 6);

    ScriptMacro* macros = BuildScriptMacrosFromText(def, "def.lua");
    std::string text = LoadLuaText(script, macros, "fuzz.lua");
    // Without macros the loader changes nothing but line ends and a leading UTF-8 mark.
    std::string plain = LoadLuaText(script, nullptr, "fuzz.lua");
    if (plain.size() > script.size()) std::abort();
    if (!IsPrecompiledChunk(text.data(), text.size())) {
        luaL_loadbuffer(L, text.data(), text.size(), "@fuzz.lua");
        lua_settop(L, 0);
    }
    FreeScriptMacros(macros);
    return 0;
}

}  // namespace fuzz_script_preprocess
