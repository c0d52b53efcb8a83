#include <filesystem>
#include <optional>
#include <string>

#include "app/draw/screen_capture.h"
#include "app/shell/console.h"
#include "game/bindings/script_bindings.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "platform/user_folder.h"

namespace {

// Calls the global with 1 or nil (or nothing) as its one argument. A failed call stops the game for
// the script error here, so that the caller goes on; a missing global leaves everything as it was.
// held: the caller keeps objects across the call (HeldScriptCall).
enum class CallOutArgument { None, One, Nil };

void CallOut(const char* name, CallOutArgument argument, bool held) {
    lua_State* L = scriptState;
    if (!L) return;
    const int top = lua_gettop(L);
    if (!PushScriptFunction(L, name)) return;
    std::optional<HeldScriptCall> holding;
    if (held) holding.emplace();
    int count = 0;
    if (argument == CallOutArgument::One) {
        lua_pushnumber(L, 1);
        count = 1;
    } else if (argument == CallOutArgument::Nil) {
        lua_pushnil(L);
        count = 1;
    }
    const int status = ProtectedCall(L, count, 0);
    lua_settop(L, top);
    if (status != 0 && console) console->StopForScriptError();
}

CallOutArgument Truth(bool value) { return value ? CallOutArgument::One : CallOutArgument::Nil; }

// The thumbnail the menu's save offers is the frame before the menu opened.
constexpr int kMenuCaptureWidth = 256;
constexpr int kMenuCaptureHeight = 192;

}  // namespace

void ShowMouseText(const char* text) {
    if (text && CallScriptGlobal("MouseText", text) != 0 && console) console->StopForScriptError();
}

// The change of location that calls it goes on with the location it entered.
void CallHudClear() { CallOut("HudClear", CallOutArgument::None, true); }

// Only the frame step's editor keys call it, and they keep nothing across the call.
void CallMenuInWork(bool withOne) {
    CaptureScreenImage(kMenuCaptureWidth, kMenuCaptureHeight, true);
    CallOut("MenuInWork", Truth(withOne), false);
}

// The cheat box calls it from its input box's answer.
void CallShowFps(bool on) { CallOut("ShowFps", Truth(on), true); }

std::string GetSavedGamesDir() {
    lua_State* L = scriptState;
    if (!L) return {};
    lua_getglobal(L, "gc_savedGamesDir");
    std::string value = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    if (value.empty()) return {};
    // Scripts name the folder; the mini-games write there, so it must not lead out of the user's.
    const std::string userFolder = UserDataFolder();
    std::string path;
    if (IsSafeGamePath(value)) {
        if (!ResolvePathIn(userFolder, value, path)) return {};
    } else {
        const std::filesystem::path normal = std::filesystem::path(value).lexically_normal();
        const std::filesystem::path relative = normal.lexically_relative(std::filesystem::path(userFolder).lexically_normal());
        if (!normal.is_absolute() || relative.empty() || *relative.begin() == "..") return {};
        path = normal.string();
    }
    return path;
}
