#pragma once
// How the game's script functions read their arguments and give their results. Arguments are taken
// by position from 1. A required argument of the wrong kind is an argument error (ScriptArgError,
// which does not return); an optional one of the wrong kind takes its default.

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/math/vector.h"
#include "game/session/game_session.h"
#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"

class Font;

// The extra texts of the argument errors of the file functions.
inline constexpr const char* kFileNameExpected = "file name expected";
inline constexpr const char* kDirNameExpected = "dir name expected";

// Functions that work on the location, its terrain, camera, objects or time of day ask this before
// reading any argument and return no values when it is false. The menu window's own scene is no
// location for them.
inline bool ScriptHasLocation() { return gameSession.currentLocation != nullptr; }

// No results.
inline int ScriptNoResults() { return 0; }

// A number, or a string that converts to one.
inline bool IsScriptNumber(lua_State* L, int index) { return lua_isnumber(L, index) != 0; }
inline double ArgNumber(lua_State* L, const char* function, int index) {
    if (!IsScriptNumber(L, index)) ScriptArgError(L, function, index);
    return lua_tonumber(L, index);
}
inline double OptNumber(lua_State* L, int index, double fallback) {
    return IsScriptNumber(L, index) ? lua_tonumber(L, index) : fallback;
}

// Truncated toward zero; values beyond the int range (and NaN) are held at its ends (NaN at 0) so
// the conversion stays defined.
inline int ScriptInt(double value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
inline int ArgInt(lua_State* L, const char* function, int index) { return ScriptInt(ArgNumber(L, function, index)); }
inline int OptInt(lua_State* L, int index, int fallback) {
    return IsScriptNumber(L, index) ? ScriptInt(lua_tonumber(L, index)) : fallback;
}

// A string, or a number as its text; valid for the duration of the call.
inline const char* OptString(lua_State* L, int index) { return lua_isstring(L, index) ? lua_tostring(L, index) : nullptr; }
inline const char* ArgString(lua_State* L, const char* function, int index, const char* detail = nullptr) {
    const char* text = OptString(L, index);
    if (!text) ScriptArgError(L, function, index, detail);
    return text;
}

// True when the argument is a number other than 0; anything else (missing included) takes the
// default.
inline bool ArgFlag(lua_State* L, int index, bool fallback = false) {
    return lua_type(L, index) == LUA_TNUMBER ? lua_tonumber(L, index) != 0 : fallback;
}

// Strict vector: only a table with numeric x, y and z; false (out unchanged) for anything else.
inline bool ArgVector(lua_State* L, int index, Vec3& out) {
    double v[3];
    if (!ReadScriptVector(L, v, index, index)) return false;
    out = Vec3FromScriptVector(v);
    return true;
}
// Position form: a number gives (0, 0, 0), a table its point (two components: (0, 0, 0)); anything
// else is an argument error.
inline Vec3 ArgPosition(lua_State* L, const char* function, int index) {
    Vec3 out{};
    ReadPositionArg(L, out, index, function);
    return out;
}

// A font box, or null for anything else.
inline Font* OptFont(lua_State* L, int index) { return static_cast<Font*>(ToScriptObject(L, index, fontTag)); }
inline Font* ArgFont(lua_State* L, const char* function, int index) {
    return static_cast<Font*>(CheckScriptObject(L, index, fontTag, function));
}
// A colour value; false (none) for anything else.
inline bool OptColour(lua_State* L, int index, uint32_t& argb) {
    if (!IsColour(L, index)) return false;
    argb = ToColour(L, index);
    return true;
}
