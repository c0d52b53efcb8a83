#pragma once
// The script host: the one script state, its start and end, running script files, the error hook
// with its log file, and the argument-error convention every script function follows.

#include <string>

struct lua_State;
struct ScriptMacro;
struct Vec3;

extern ScriptMacro* scriptMacros;  // from data\lua_scripts\def.lua; null when that file is missing

// Userdata tags, numbered in creation order by InitScripting; 0 while no state is open. (The colour
// tag, made between the sprite and the font tags, is the host's own.)
extern int taskTag, spriteTag, fontTag, bitmapTag, cameraTag, particleTag, snowTag, rainTag;

// Brings the state up (closing an earlier one first). Throws Exception code 3 "Not enough memory!"
// when the state cannot be opened.
void InitScripting();
// Frees the macros and the tasks and closes the state; nothing happens when none is open.
void CloseScripting();

// Runs a script file under the chunk name "@" + path. A missing file is silent; a script error
// stops the console, and so does a script that runs past the script memory limit; any other memory
// error throws Exception code 3. Returns the 4.0 status.
int RunScriptFile(lua_State* L, const char* path);

// The result rule of dostring: values the chunk left above previousTop (or one null userdata), or
// nil and the status name. Returns the number of results.
int PassScriptResults(lua_State* L, int status, int previousTop);

// Raises "bad argument #index to "function"" with the calling script's file and line (and the
// detail in parentheses when given). Throws ScriptError; only bound functions may call it.
[[noreturn]] void ScriptArgError(lua_State* L, const char* function, int index, const char* detail = nullptr);
// The number at index (numeric strings accepted, 0 is valid); an argument error when fewer than
// index arguments were passed or the value is no number.
double ScriptCheckNumber(lua_State* L, const char* function, int index, int argumentCount);
// ScriptCheckNumber against the stack's whole argument count, as a float.
float ScriptCheckFloat(lua_State* L, const char* function, int index);
// Pushes 1 for true and nil for false, the scripts' truth values; returns the one result.
int ScriptPushTruth(lua_State* L, bool value);
// A bound name that does nothing and returns no value.
int ScriptNoOp(lua_State* L);
// A vector argument: a table with "x", "y", "z", or three numbers from index on.
bool ReadScriptVector(lua_State* L, double out[3], int index, int argumentCount);
// Stores "x", "y", "z" into the table on top of the stack.
void SetVectorFields(lua_State* L, double x, double y, double z);
// A vector table: 3 with "x", "y", "z" numbers, 2 when "z" is not; otherwise an argument error.
int ReadVectorTable(lua_State* L, double out[3], int index, const char* function);
// An optional position: a number means none (0, 0, 0); a table with three components gives its
// point, with two (0, 0, 0); anything else is an argument error.
void ReadPositionArg(lua_State* L, Vec3& out, int index, const char* function);
void PushVec3(lua_State* L, const Vec3& v);
Vec3 Vec3FromScriptVector(const double v[3]);
// The native object of a box of tag at index; an argument error for anything else or an emptied box.
void* CheckScriptObject(lua_State* L, int index, int tag, const char* function);

// Where _ALERT appends: script_error.log in the user's data folder.
std::string ScriptErrorLogPath();
// A problem found while loading scripts: to the debug log (unless already logged), and to _ALERT
// when a state is open (held back until _ALERT is registered).
void ReportScriptProblem(const std::string& text, bool logged = false);
// How many problems ReportScriptProblem has reported since the start: a tool that loads scripts
// compares it before and after, since the debug log also carries notices that are no problem.
extern int scriptProblemCount;
