#pragma once
// The GUI and text functions of the game's script globals: windows made, shown, hidden and drawn;
// label and edit texts; the active memo; images of the widget whose event runs; full-screen
// pictures, cursors, loading screens, localised texts and screen scaling. Registered by the game's
// table (script_bindings.cpp); the font functions are in script_fonts.h.
//
// GUISetAct and the functions that name a window for its texts act on activeWindow: a name equal to
// its name (case counts) keeps it, any other is looked up again without regard to case, and the
// window found (or none) becomes the active one.

#include <cstddef>

struct lua_State;
class GUIWindow;

int ScriptAddGUI(lua_State* L);
int ScriptClearScene(lua_State* L);
int ScriptGUIActMemoAddText(lua_State* L);
int ScriptGUIActMemoSetText(lua_State* L);
int ScriptGUIChangeVisible(lua_State* L);
int ScriptGUIClear(lua_State* L);
int ScriptGUIEditMaxWidthFactor(lua_State* L);
int ScriptGUIEnableRender(lua_State* L);
int ScriptGUIEnableUpdate(lua_State* L);
int ScriptGUIIsModal(lua_State* L);
int ScriptGUIObjText(lua_State* L);
int ScriptGUIOnChangeVis(lua_State* L);
int ScriptGUIRender(lua_State* L);
int ScriptGUISetAct(lua_State* L);
int ScriptGUISetActMemo(lua_State* L);
int ScriptGUISetObjText(lua_State* L);
int ScriptGUISetRender(lua_State* L);
int ScriptGUIVisible(lua_State* L);
int ScriptLoadCursors(lua_State* L);
int ScriptLocalText(lua_State* L);
int ScriptObjEvGUISetVis(lua_State* L);
int ScriptObjEvImageFHeight(lua_State* L);
int ScriptObjEvSetOneImageAlpha(lua_State* L);
int ScriptScaleHeight(lua_State* L);
int ScriptScaleWidth(lua_State* L);
int ScriptSetCursor(lua_State* L);
int ScriptSetDefCursor(lua_State* L);
int ScriptSetGUIImage(lua_State* L);
int ScriptStr(lua_State* L);

// The default cursor name keeps at most this many bytes.
constexpr size_t kDefaultCursorNameMax = 31;

// The window of that name as the text functions find it, which becomes activeWindow.
GUIWindow* ResolveActiveWindow(const char* name);
