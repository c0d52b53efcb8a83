#pragma once
// The font functions of the game's script globals: the GUI font, the small GUI font and a memo's
// font taken from the scripts' fonts, a font's textures loaded again, and a font's image lists
// written out as a CreateFont call. Registered by the game's table (script_bindings.cpp).
//
// The fonts the scripts make belong to the collector. A font that the GUI or a memo draws with is
// anchored so that the collector keeps it: the GUI font and memo fonts until the script state closes
// (the GUI copies those pointers into memos and their clones), the small font until it is replaced
// (nothing copies it). A small font that CreateCFontSmall made is the program's own.

#include <string>

struct lua_State;
class Font;

int ScriptAssignCFont(lua_State* L);
int ScriptAssignCFontSmall(lua_State* L);
int ScriptCreateCFontSmall(lua_State* L);
int ScriptGUIActMemoSetFont(lua_State* L);
int ScriptPrintFontToFile(lua_State* L);
int ScriptReloadFontTextures(lua_State* L);

// Before the script state closes: deletes the small font CreateCFontSmall made and forgets the
// anchors (the close drops them).
void ReleaseScriptFonts();
// A script font about to be freed: guiFont and guiSmallFont stop naming it.
void ForgetScriptFont(Font* font);

// The text PrintFontToFile writes: CreateFont({"a", "b"}, {"c", "d"}) over the first n entries of
// both lists, n the shorter list's count; empty when n is 0.
std::string FontRecordText(const Font& font);
