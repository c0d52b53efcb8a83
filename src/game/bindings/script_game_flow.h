#pragma once
// The game-flow functions of the game's script globals: starting and ending games, saving and
// loading, save names and pictures, user folders, the cheat line, movies and the cutscene key.
// Registered by the game's table (script_bindings.cpp). Script paths stay inside the data roots and
// the user's folder; save names inside the save folder.

struct lua_State;

int ScriptActUser(lua_State* L);
int ScriptCheat(lua_State* L);
int ScriptCreateUser(lua_State* L);
int ScriptEndGame(lua_State* L);
int ScriptGetSaveDir(lua_State* L);
int ScriptLoadGame(lua_State* L);
int ScriptMainTheme(lua_State* L);
int ScriptNameSavedGame(lua_State* L);
int ScriptPlayAvi(lua_State* L);
int ScriptPlayIntroAvi(lua_State* L);
int ScriptSaveGame(lua_State* L);
int ScriptSaveScreenToFile(lua_State* L);
int ScriptSetRewindCutsceneKey(lua_State* L);
int ScriptStartGame(lua_State* L);

// The key no key has: the cutscene cannot be fast-forwarded.
constexpr int kNoRewindKey = 256;
// The bytes at a saved game's start that hold its display name.
constexpr int kSavedGameNameBytes = 32;
