#pragma once
// The display, frame and sound functions of the game's script globals: display modes, anti-aliasing,
// gamma, dynamic lights, drawing and presenting frames, screenshots, the frame time, the script
// collector and positional sound. Registered by the game's table (script_bindings.cpp).

#include <cstddef>

struct lua_State;

int ScriptActFrameTime(lua_State* L);
int ScriptDynamicLights(lua_State* L);
int ScriptFlip(lua_State* L);
int ScriptFsaa(lua_State* L);
int ScriptGameRender(lua_State* L);
int ScriptGamma(lua_State* L);
int ScriptGetDisplayMode(lua_State* L);
int ScriptGetDisplayModes(lua_State* L);
int ScriptOpenALVolume(lua_State* L);
int ScriptScreenShot(lua_State* L);
int ScriptSetDisplayMode(lua_State* L);
int ScriptSetGcThreshold(lua_State* L);
int ScriptSoundsClear(lua_State* L);
int ScriptTasksEnabled(lua_State* L);

// The longest screenshot base name, in bytes; a longer one is cut at a character boundary.
constexpr size_t kScreenshotNameMax = 259;
