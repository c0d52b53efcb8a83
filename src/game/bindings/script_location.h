#pragma once
// The location and world functions of the game's script globals: loading and releasing locations,
// the current location's names and switches, its background and light colours, the time of day,
// lighting, placing models and dynamic objects, and a few world switches. Registered by the game's
// table (script_bindings.cpp).

struct lua_State;

int ScriptTerrainLoad(lua_State* L);
int ScriptTrnMngrFree(lua_State* L);
int ScriptTerrainLoaded(lua_State* L);
int ScriptGetTrnId(lua_State* L);
int ScriptTrnName(lua_State* L);
int ScriptTrnPersistent(lua_State* L);
int ScriptTerrainEnableUpdate(lua_State* L);
int ScriptTerrainEnableRender(lua_State* L);
int ScriptBkgColor(lua_State* L);
int ScriptTerrainLightColor(lua_State* L);
int ScriptFogMax(lua_State* L);
int ScriptComputeLights(lua_State* L);
int ScriptCanSafeSetTime(lua_State* L);
int ScriptSafeSetTime(lua_State* L);
int ScriptIsActiveTime(lua_State* L);
int ScriptLoadModel(lua_State* L);
int ScriptLoadDynObj(lua_State* L);
int ScriptAddLayers(lua_State* L);
int ScriptSetActorType(lua_State* L);
int ScriptAiWalking(lua_State* L);
int ScriptRenderObjects(lua_State* L);
int ScriptRenderObjectsHUD(lua_State* L);
int ScriptUpdateObjects(lua_State* L);
int ScriptGroundPoint(lua_State* L);
int ScriptResurrect(lua_State* L);
int ScriptGenerateItem(lua_State* L);
int ScriptTrnObjName(lua_State* L);
int ScriptAddItemsToShop(lua_State* L);
int ScriptRemoveItemsFromShop(lua_State* L);
int ScriptExplosion(lua_State* L);
int ScriptRemoveModel(lua_State* L);
int ScriptGetObject3DAnimList(lua_State* L);
int ScriptGetObject3DFastAnimList(lua_State* L);
int ScriptTeleport(lua_State* L);
int ScriptLoadRandomItemDefs(lua_State* L);
