#pragma once
// The scripts' vector arithmetic on vector tables, the screen size and frame rate, and the mappings
// between the world, the screen and the background bitmap.

struct lua_State;

// Registers Vector .. GetCamPos on the state.
void RegisterVectorScriptFunctions(lua_State* L);
