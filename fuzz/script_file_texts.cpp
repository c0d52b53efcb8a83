// Texts the scripts read whole: the input, written as data\descript.ion, is read by the script
// functions GetFilesDescription and FileToStr in both text modes (the first byte picks the mode for
// the lower-cased names). Every description in the table is text of the file, and the joined lines
// are never longer than the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text/utf8_text.h"
#include "fuzz_data_root.h"
#include "game/script/script_host.h"
#include "game/bindings/script_files.h"
#include "platform/lua/script_compat.h"

namespace fuzz_script_file_texts {

namespace {

// Calls the function with one string argument; the values it left, or -1 on a script error.
int Call(lua_State* L, lua_CFunction function, const char* argument) {
    lua_settop(L, 0);
    lua_pushcfunction(L, function);
    lua_pushstring(L, argument);
    if (lua_pcall(L, 1, LUA_MULTRET, 0) != 0) return -1;
    return lua_gettop(L);
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_script_texts");
        setenv("VELTOR_DATA_DIR", (folder / "user").c_str(), 1);
        InitScripting();
        return folder;
    }();
    lua_State* L = scriptState;
    if (size < 1 || !L) return 0;
    utf8Text = data[0] & 1;
    PutFuzzFile(root / "data" / "descript.ion", data + 1, size - 1);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (Call(L, ScriptBinding<ScriptGetFilesDescription>, "data") != 1 || !lua_istable(L, 1)) std::abort();
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        size_t length = 0;
        const char* description = lua_tolstring(L, -1, &length);
        if (!description || text.find(std::string(description, length)) == std::string::npos) std::abort();
        lua_pop(L, 1);
    }
    const int results = Call(L, ScriptBinding<ScriptFileToStr>, "data\\descript.ion");
    if (results != 1) std::abort();
    size_t length = 0;
    lua_tolstring(L, 1, &length);
    if (length > text.size()) std::abort();  // line ends are dropped or become "|", never added
    lua_settop(L, 0);
    utf8Text = 0;
    return 0;
}

}  // namespace fuzz_script_file_texts
