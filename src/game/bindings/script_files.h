#pragma once
// The file and folder functions of the game's script globals: file dates, folder tests, making and
// removing folders, file and root listings, splitting folder paths, the descript.ion descriptions
// and reading a text file whole. Registered by the game's table (script_bindings.cpp).
//
// Every path a script gives them must lie inside the data roots or the user's folder: these
// functions look at what scripts and the game write themselves. Making and removing folders reach only
// the first data root and the user's folder, judged where they land (IsScriptWritePathAllowed). A
// refused path answers as a missing one does, and the console and the log say why. Removing never
// follows a symbolic link: a link is removed itself, and a folder reached through one is not touched.

#include <string>
#include <string_view>

struct lua_State;

int ScriptCreateDirectory(lua_State* L);
int ScriptFDateTime(lua_State* L);
int ScriptFileToStr(lua_State* L);
int ScriptFindDir(lua_State* L);
int ScriptGetDrivesList(lua_State* L);
int ScriptGetFilesDescription(lua_State* L);
int ScriptGetFilesList(lua_State* L);
int ScriptGetMainDir(lua_State* L);
int ScriptIsFileInDir(lua_State* L);
int ScriptRemoveDirectory(lua_State* L);

// One line of a descript.ion file (without its line end): the file name, lower-cased, and its
// description. A name with spaces is written in double quotes, and the closing quote must be
// followed by a space. False for a line that gives no name (shorter than 3 characters, no space
// after the name).
bool SplitDescriptionLine(std::string_view line, std::string& name, std::string& description);
