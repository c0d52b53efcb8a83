#pragma once
// The scripts' drawing functions: render states, blending and colours (script_render.cpp), sprites
// (script_sprite.cpp), immediate shapes (script_draw.cpp) and fonts and text (script_text.cpp).

#include <cstdint>

struct lua_State;
struct Vec3;

// Registers all of them; InitScripting calls it once the userdata tags exist.
void RegisterDrawingScriptFunctions(lua_State* L);

void RegisterRenderStateScriptFunctions(lua_State* L);
void RegisterSpriteScriptFunctions(lua_State* L);
void RegisterDrawScriptFunctions(lua_State* L);
void RegisterTextScriptFunctions(lua_State* L);

// Helpers shared by the drawing bindings.
// A vector table at index (a table with numeric "x", "y", "z"), else the argument error.
Vec3 CheckScriptVectorTable(lua_State* L, int index, const char* function);
// A colour value at index, else the argument error.
uint32_t CheckScriptColour(lua_State* L, int index, const char* function);
// count numbers of the table at index read from key 0 on (a missing entry reads as 0).
void ReadScriptFloatsFromZero(lua_State* L, int index, float* out, int count);
