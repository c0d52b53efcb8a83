#pragma once
// Evaluates a script expression on the open state and gives its results as one line of text, so
// that tables of cases can state what a script sees.

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/lua/script_compat.h"

inline std::string ScriptNumberText(double v) {
    if (std::fabs(v) < 1e-9) v = 0;  // rounding noise of rotations and projections
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

inline std::string ScriptValueText(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER:
        return ScriptNumberText(lua_tonumber(L, index));
    case LUA_TSTRING:
        return std::string("'") + lua_tostring(L, index) + "'";
    case LUA_TTABLE: {
        std::string text = "(";
        const char* names[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            lua_getfield(L, index, names[i]);
            text += (i ? "," : "") + ScriptValueText(L, -1);
            lua_pop(L, 1);
        }
        return text + ")";
    }
    default:
        return lua_typename(L, lua_type(L, index));
    }
}

// "return expression" run as the file test.lua: the results separated by spaces, "none" for no
// results, or the first line of the error.
inline std::string Eval(lua_State* L, const std::string& expression) {
    const int top = lua_gettop(L);
    const std::string code = "return " + expression;
    std::string text;
    if (luaL_loadbuffer(L, code.data(), code.size(), "@test.lua") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        text = message ? message : "?";
        text = text.substr(0, text.find('\n'));
    } else if (lua_gettop(L) == top) {
        text = "none";
    } else {
        for (int i = top + 1; i <= lua_gettop(L); ++i) text += (i > top + 1 ? " " : "") + ScriptValueText(L, i);
    }
    lua_settop(L, top);
    return text;
}

struct EvalCase {
    const char* expression;
    const char* expected;
};
