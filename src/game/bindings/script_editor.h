#pragma once
// The editor functions of the game's script globals: edit mode and the terrain brush, writing the
// location, building new locations from terrain files, placing editor markers and light shafts, the
// texture alias list and the model writer's material names. Registered by the game's table
// (script_bindings.cpp).

struct lua_State;

int ScriptTerrainEnableEditor(lua_State* L);
int ScriptTerrainSaveMap(lua_State* L);
int ScriptBrushSize(lua_State* L);
int ScriptBrushShape(lua_State* L);
int ScriptBrushSmooth(lua_State* L);
int ScriptSetTrnTxrSample(lua_State* L);
int ScriptTerrainSave(lua_State* L);
int ScriptCreateNewLocation(lua_State* L);
int ScriptTerrainImportHACK(lua_State* L);
int ScriptTerrainCopy(lua_State* L);
int ScriptCreateDevObj(lua_State* L);
int ScriptCreateShaft(lua_State* L);
int ScriptTrnAutoSave(lua_State* L);
int ScriptSearchTextures(lua_State* L);
int ScriptSaveTxrLinks(lua_State* L);
int ScriptLoadTxrLinks(lua_State* L);
int ScriptModelsSaveMatNames(lua_State* L);
int ScriptGetGroupsTxr(lua_State* L);
int ScriptSetActGroupTxr(lua_State* L);
int ScriptSetDevObjName(lua_State* L);
int ScriptDevSoundPointVolume(lua_State* L);
int ScriptSaveGroup(lua_State* L);
