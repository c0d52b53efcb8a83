#pragma once
// The camera and camera path functions of the game's script globals: the current location's camera,
// the margins around the 3D view, headings and turns, and the one script camera path. Registered by
// the game's table (script_bindings.cpp).

struct lua_State;

int ScriptCameraPos(lua_State* L);
int ScriptCameraDir(lua_State* L);
int ScriptCameraPosDir(lua_State* L);
int ScriptCameraRx(lua_State* L);
int ScriptCameraRy(lua_State* L);
int ScriptCameraEnable(lua_State* L);
int ScriptCameraStandard(lua_State* L);
int ScriptCameraSaveNewStandardToFile(lua_State* L);
int ScriptCameraLoadStandardFromFile(lua_State* L);
int ScriptMargin3D(lua_State* L);
int ScriptDirToAngle(lua_State* L);
int ScriptAngleDist(lua_State* L);
int ScriptCamPathInit(lua_State* L);
int ScriptCamPathAddPoint(lua_State* L);
int ScriptCamPathSelectPoint(lua_State* L);
int ScriptCamPathDelPoint(lua_State* L);
int ScriptCamPathChangePoint(lua_State* L);
int ScriptCamPathDistToCurrentPoint(lua_State* L);
int ScriptCamPathCompile(lua_State* L);
int ScriptCamPathDraw(lua_State* L);
int ScriptCamPathStart(lua_State* L);
int ScriptCamPathStop(lua_State* L);
int ScriptCamPathGetPos(lua_State* L);
int ScriptCamPathGetDir(lua_State* L);
int ScriptCamPathSave(lua_State* L);
int ScriptCamPathLoad(lua_State* L);
