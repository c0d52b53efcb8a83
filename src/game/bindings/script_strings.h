#pragma once
// The string functions of the game's script globals: path splitting, searching, comparing and
// cutting texts, letter case, letters and lengths in the program's text mode (single-byte
// Windows-1250 or UTF-8, `utf8Text`), packing two 16-bit values, and the name table `toTable`.
// Registered by the game's table (script_bindings.cpp).

#include <string>
#include <string_view>

struct lua_State;

int ScriptCharLower(lua_State* L);
int ScriptCharUpper(lua_State* L);
int ScriptCutFileExt(lua_State* L);
int ScriptExtractFileExt(lua_State* L);
int ScriptExtractFileName(lua_State* L);
int ScriptGetLetter(lua_State* L);
int ScriptIntToShort(lua_State* L);
int ScriptShortToInt(lua_State* L);
int ScriptSLen(lua_State* L);
int ScriptStrchr(lua_State* L);
int ScriptStrCmp(lua_State* L);
int ScriptStrCutSubStr(lua_State* L);
int ScriptTOAdd(lua_State* L);
int ScriptTOFind(lua_State* L);
int ScriptTOSort(lua_State* L);

// The text in lower or upper case: ASCII and the Windows-1250 letters, read as single bytes, or as
// UTF-8 characters while utf8Text is on. Other bytes and characters stay as they are.
std::string ScriptLowerCase(std::string_view text);
std::string ScriptUpperCase(std::string_view text);
