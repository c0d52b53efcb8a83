#pragma once
// The scripts' RunSlideShow.

struct lua_State;

// RunSlideShow (definition [, quit flag]): starts the slide show; with a flag other than 0 the close
// screen shows when it ends and the program quits.
int ScriptRunSlideShow(lua_State* L);
