/*
 * Runs the game's one Lua state and carries script errors to the log file, the console or a C++
 * exception. InitScripting reads the macros, then opens the libraries, creates the userdata tags
 * and registers the bindings, which need those tags; CloseScripting takes it all down again.
 * RunScriptFile and dostring both expand macros first and then run the text through DoBuffer40.
 * The argument helpers further down are shared by the bindings and raise through ScriptArgError,
 * while ReportScriptProblem holds loading problems back until _ALERT can take them.
 */
#include "game/script/script_host.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/cutscene_state.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/system_info.h"
#include "foundation/logging/exception.h"
#include "foundation/math/vector.h"
#include "game/script/script_drawing.h"
#include "game/script/script_preprocessor.h"
#include "game/script/script_tasks.h"
#include "game/bindings/script_fonts.h"
#include "platform/lua/script_compat.h"
#include "platform/user_folder.h"

// The binding files that register their functions from InitScripting.
#include "game/script/script_scene.h"
#include "game/script/script_system.h"
#include "game/script/script_vector.h"

// The list is owned here: InitScripting builds it and CloseScripting frees it. LoadLuaText also
// writes the arguments of the current macro use into it.
ScriptMacro* scriptMacros = nullptr;
int scriptProblemCount = 0;
int taskTag = 0, spriteTag = 0, fontTag = 0, bitmapTag = 0, cameraTag = 0, particleTag = 0, snowTag = 0, rainTag = 0;

namespace {

int colourTag = 0;

// With the "@" in front, a chunk name is at most 255 characters long.
constexpr size_t kMaxChunkPath = 254;
// One more byte is added for the terminator; snprintf cuts a longer message.
constexpr size_t kMaxArgErrorText = 499;

// Problems found before _ALERT exists (while the macro file is read), reported once it does.
std::vector<std::string> earlyProblems;
// Tells an _ALERT that is not there yet from one that a script has removed. Only in the first case
// is a problem worth keeping for later.
bool alertRegistered = false;

// Indexed by the status of a run, 0 to 5, so the order is fixed: status 3 gives "syntax error".
// PassScriptResults checks the range before it looks here.
const char* const kStatusNames[] = {"ok", "run-time error", "file error", "syntax error", "memory error",
                                    "error in error handling"};

// Lua errors outside any protected call become the program's exception instead of ending the
// process. Memory that runs out there (in the start's registrations, RegisterScriptFunction and
// CreateScriptTag, or in SetScriptString) is the program's lack of memory, told as every other.
int ScriptPanic(lua_State* L) {
    RethrowScriptException();  // the program exception a binding raised, when that is the cause
    // Comes after the rethrow, so a program exception raised by a binding is not mistaken for a
    // script error. Lua ends the process if a panic handler returns, which is why the paths here
    // leave by exception.
    if (lua_status(L) == LUA_ERRMEM) throw OutOfMemoryException();
    // The error value need not be a string; lua_tostring then gives null and "?" takes its place.
    const char* message = lua_tostring(L, -1);
    ThrowException(Exception::Error, "Script error outside a protected call: %s", message ? message : "?");
}

// The file is opened and closed for each message, so an entry is handed over even when the program
// stops right after it. Binary mode keeps line breaks as they are, and writing by length keeps
// zero bytes inside the message. When the file cannot be opened the entry is dropped and the
// caller goes on.
void AppendScriptErrorLog(const char* message, size_t length) {
    EnsureUserDataFolder();
    FILE* file = std::fopen(ScriptErrorLogPath().c_str(), "ab");
    if (!file) return;
    char date[16], time[16];
    FormatDateTime(date, time);
    std::fprintf(file, "%s\nDate: %s Time: %s\n", std::string(64, '-').c_str(), date, time);
    std::fwrite(message, 1, length, file);
    std::fclose(file);
}

// _ALERT (message): the error log gets the message unchanged, the console without one line break.
int ScriptAlert(lua_State* L) {
    size_t length = 0;
    const char* message = luaL_checklstring(L, 1, &length);
    AppendScriptErrorLog(message, length);
    std::string text(message, length);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    console->Print(text.c_str());
    return 0;
}

// print (...): each value through the global tostring, joined without separator, to the console.
int ScriptPrint(lua_State* L) {
    // Must be counted before tostring is pushed, or the function itself would be printed as the
    // last value.
    int count = lua_gettop(L);
    std::string text;
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i) {
        // The function stays at count + 1 and a copy is called, so the arguments keep their
        // indices 1 to count through the loop.
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* converted = lua_tolstring(L, -1, &length);
        // Scripts can replace the global tostring, so its result has to be checked.
        if (!converted) return luaL_error(L, "`tostring' must return a string to `print'");
        text.append(converted, length);
        lua_pop(L, 1);
    }
    console->Print(text.c_str());
    return 0;
}

// Returns nothing to the script, whatever the status: RunScriptFile has already dropped the
// results and handled the error. The check is on the exact type, so a number is refused although
// Lua could convert it.
int ScriptDofile(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) ScriptArgError(L, "dofile", 1);
    RunScriptFile(L, lua_tostring(L, 1));
    return 0;
}

int ScriptDostring(lua_State* L) {
    // Taken with the arguments still on the stack, so PassScriptResults counts only what the chunk
    // adds above them.
    int previousTop = lua_gettop(L);
    if (lua_type(L, 1) != LUA_TSTRING) ScriptArgError(L, "dostring", 1);
    size_t length = 0;
    const char* code = lua_tolstring(L, 1, &length);
    std::string copy(code, length);
    for (char& c : copy) {
        // Each tab starts a new line. This matters for macros, because LoadLuaText recognises one
        // only at the start of a line.
        if (c == '\t') c = '\n';
    }
    std::string text = LoadLuaText(copy, scriptMacros, nullptr);
    // The chunk is named after the text the script passed, not after the expanded one.
    int status = DoBuffer40(L, text.data(), text.size(), code);
    return PassScriptResults(L, status, previousTop);
}

// Raises only for an explicit nil as first argument; a call without arguments passes.
int ScriptCheck(lua_State* L) {
    if (lua_gettop(L) >= 1 && lua_isnil(L, 1)) ScriptArgError(L, "CHECK", 1);
    return 0;
}

// The kind of argument decides, not its value: Cutscene(0) switches the flag on just as
// Cutscene(1) does, while nil or no argument switches it off.
int ScriptCutscene(lua_State* L) {
    cutsceneActive = lua_isnumber(L, 1) ? 1 : 0;
    return 0;
}

// Follows the rule of Cutscene: a number, even 0, sets the flag and anything else clears it.
int ScriptChoice(lua_State* L) {
    choiceOpen = lua_isnumber(L, 1) ? 1 : 0;
    return 0;
}

}  // namespace

void InitScripting() {
    CloseScripting();
    scriptState = OpenScriptState();
    if (!scriptState) throw Exception(Exception::OutOfMemory, "Not enough memory!");
    lua_State* L = scriptState;
    // Set before the libraries and registrations, which run outside any protected call.
    lua_atpanic(L, ScriptPanic);
    scriptTaskList.Init(256);
    scriptMacros = BuildScriptMacros("data\\lua_scripts\\def.lua");

    OpenScriptLibrary(L, luaopen_base);
    OpenScriptLibrary(L, luaopen_math);
    OpenScriptLibrary(L, luaopen_string);
    OpenScriptLibrary(L, luaopen_io);  // the prelude's backend only
    OpenCompatPrelude(L);

    REGISTER_SCRIPT_FUNCTION(L, "_ALERT", ScriptAlert);
    REGISTER_SCRIPT_FUNCTION(L, "print", ScriptPrint);
    REGISTER_SCRIPT_FUNCTION(L, "dofile", ScriptDofile);
    REGISTER_SCRIPT_FUNCTION(L, "dostring", ScriptDostring);
    alertRegistered = true;
    std::vector<std::string> problems;
    // The texts were counted and written to the debug log when they were found, so they go out now
    // as already logged and reach only _ALERT.
    problems.swap(earlyProblems);
    for (const std::string& problem : problems) ReportScriptProblem(problem, true);

    taskTag = CreateScriptTag(L, "task", false);
    RegisterScriptTaskFunctions(L);
    lua_newtable(L);
    lua_setglobal(L, "_profile");
    RegisterSystemScriptFunctions(L);  // MsgBox .. ProfLeave
    RegisterVectorScriptFunctions(L);  // Vector .. GetCamPos

    // The tags must exist before the registrations below, which pass them on, as
    // SetScriptTagRelease does with particleTag. Their numbers follow the order of these calls.
    spriteTag = CreateScriptTag(L, "sprite", true);
    colourTag = CreateScriptTag(L, "colour", false);
    fontTag = CreateScriptTag(L, "font", true);
    bitmapTag = CreateScriptTag(L, "bitmap", true);
    cameraTag = CreateScriptTag(L, "camera", true);
    particleTag = CreateScriptTag(L, "particle", true);
    snowTag = CreateScriptTag(L, "snow", true);
    rainTag = CreateScriptTag(L, "rain", true);
    RegisterDrawingScriptFunctions(L);
    RegisterSceneScriptFunctions(L);  // BkgLoad .. RainRender

    REGISTER_SCRIPT_FUNCTION(L, "CHECK", ScriptCheck);
    REGISTER_SCRIPT_FUNCTION(L, "Cutscene", ScriptCutscene);
    REGISTER_SCRIPT_FUNCTION(L, "Choice", ScriptChoice);
    RegisterSoundScriptFunctions(L);  // SoundOff .. Clear
}

void CloseScripting() {
    if (!scriptState) return;
    StopScriptWatch();  // it must not reach for a state being closed
    scriptTaskList.Free();
    FreeScriptMacros(scriptMacros);
    scriptMacros = nullptr;
    ReleaseScriptFonts();  // the close drops the GUI's font anchors with everything else
    lua_State* L = scriptState;
    lua_close(L);  // runs the __gc methods of the boxes still alive
    // Cleared only after lua_close, so release functions running during the close still find
    // scriptState set.
    scriptState = nullptr;
    earlyProblems.clear();
    alertRegistered = false;
    taskTag = spriteTag = colourTag = fontTag = bitmapTag = cameraTag = particleTag = snowTag = rainTag = 0;
    // Stays last because it may throw; by then everything is reset and InitScripting can start
    // again.
    RethrowScriptException();  // a program exception from a release during the close
}

int RunScriptFile(lua_State* L, const char* path) {
    std::string text;
    // A file that cannot be opened returns 0, the same status as a successful run.
    if (!LoadScriptFile(path, scriptMacros, text)) return 0;
    std::string chunkName = "@" + std::string(path).substr(0, kMaxChunkPath);
    int top = lua_gettop(L);
    // Discards a refusal left from earlier work, so that the test after the run speaks of this
    // script alone.
    TakeScriptMemoryRefusal();
    int status = DoBuffer40(L, text.data(), text.size(), chunkName.c_str());
    // Drops the chunk's results or error message; the caller's stack is as it was before the call.
    lua_settop(L, top);
    // A script that asked for more than the script memory limit has made a script error; only
    // memory the machine could not give ends the program.
    if (status == 4 && !TakeScriptMemoryRefusal()) throw Exception(Exception::OutOfMemory, "Not enough memory!");
    if (status != 0) console->StopForScriptError();
    return status;
}

int PassScriptResults(lua_State* L, int status, int previousTop) {
    if (status == 0) {
        // With previousTop 1 and two values left by the chunk, the top is 3 and 2 is returned,
        // which hands exactly those two to the script.
        int results = lua_gettop(L) - previousTop;
        if (results > 0) return results;
        // A userdata counts as true in a condition and nil does not, so a script can tell a chunk
        // that returned nothing from one that failed.
        PushNullResult(L);
        return 1;
    }
    lua_pushnil(L);
    lua_pushstring(L, status >= 0 && status <= 5 ? kStatusNames[status] : "unknown error");
    // Lua takes the two topmost values as results; whatever lies below them is discarded.
    return 2;
}

void ScriptArgError(lua_State* L, const char* function, int index, const char* detail) {
    lua_Debug ar;
    const char* file = "?";
    int line = -1;
    std::string source;
    // Level 0 is the bound function itself, level 1 the code that called it. Without such a caller
    // the message keeps "?" and -1.
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "lnS", &ar)) {
        // Only names beginning with "@" are files. Code run by dostring is named after its text,
        // so the message shows "?" for the file but still gives the line.
        if (ar.source && ar.source[0] == '@') {
            source = ar.source + 1;
            file = source.c_str();
        }
        line = ar.currentline;
    }
    char text[kMaxArgErrorText + 1];
    if (detail) {
        std::snprintf(text, sizeof text, "bad argument #%d to \"%s\" (%s)\nfile %s, line %d", index, function, detail,
                      file, line);
    } else {
        std::snprintf(text, sizeof text, "bad argument #%d to \"%s\"\nfile %s, line %d", index, function, file, line);
    }
    throw ScriptError(text);
}

double ScriptCheckNumber(lua_State* L, const char* function, int index, int argumentCount) {
    if (argumentCount < index) ScriptArgError(L, function, index);
    double value = lua_tonumber(L, index);
    // lua_tonumber gives 0 both for a real zero and for a value that is no number, so only a 0
    // needs the second test: "0" passes, "abc" raises.
    if (value == 0 && !lua_isnumber(L, index)) ScriptArgError(L, function, index);
    return value;
}

float ScriptCheckFloat(lua_State* L, const char* function, int index) {
    return static_cast<float>(ScriptCheckNumber(L, function, index, lua_gettop(L)));
}

// Lua counts the number 0 as true, so false has to be nil.
int ScriptPushTruth(lua_State* L, bool value) {
    if (value)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

int ScriptNoOp(lua_State*) { return 0; }

namespace {

// The zero test of ScriptCheckNumber, but failure is returned instead of raised, and out is then
// 0.
bool ReadNumberAt(lua_State* L, int index, double& out) {
    out = lua_tonumber(L, index);
    return out != 0 || lua_isnumber(L, index);
}

// table has to be an absolute index, since the pushed name would shift a negative one. The stack
// is left as it was found.
bool ReadField(lua_State* L, int table, const char* name, double& out) {
    lua_pushstring(L, name);
    lua_gettable(L, table);
    bool ok = ReadNumberAt(L, -1, out);
    lua_pop(L, 1);
    return ok;
}

// Turns an index counted from the top into one that stays valid while values are pushed: with 5
// values on the stack, -1 becomes 5. Pseudo-indices, from LUA_REGISTRYINDEX down, are returned
// unchanged.
int Absolute(lua_State* L, int index) {
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

}  // namespace

// Returns false rather than raising, so the caller chooses the error. On false, out may be partly
// filled, because reading stops at the first bad component.
bool ReadScriptVector(lua_State* L, double out[3], int index, int argumentCount) {
    index = Absolute(L, index);
    if (lua_istable(L, index)) {
        return ReadField(L, index, "x", out[0]) && ReadField(L, index, "y", out[1]) && ReadField(L, index, "z", out[2]);
    }
    // The third number sits at index + 2, so a vector starting at argument 2 needs at least 4
    // arguments.
    if (argumentCount < index + 2) return false;
    return ReadNumberAt(L, index, out[0]) && ReadNumberAt(L, index + 1, out[1]) && ReadNumberAt(L, index + 2, out[2]);
}

void SetVectorFields(lua_State* L, double x, double y, double z) {
    const char* names[] = {"x", "y", "z"};
    double values[] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        lua_pushstring(L, names[i]);
        lua_pushnumber(L, values[i]);
        // Name and value lie above the table, which puts it at -3; the call pops both, so the same
        // index fits every round.
        lua_settable(L, -3);
    }
}

int ReadVectorTable(lua_State* L, double out[3], int index, const char* function) {
    index = Absolute(L, index);
    if (!lua_istable(L, index)) ScriptArgError(L, function, index);
    auto isNumberField = [&](const char* name, double& value) {
        lua_getfield(L, index, name);
        bool ok = lua_isnumber(L, -1) != 0;
        // A component that is missing or no number is stored as 0, so out[2] is 0 when the result
        // is 2.
        value = ok ? lua_tonumber(L, -1) : 0;
        lua_pop(L, 1);
        return ok;
    };
    if (!isNumberField("x", out[0]) || !isNumberField("y", out[1])) ScriptArgError(L, function, index);
    return isNumberField("z", out[2]) ? 3 : 2;
}

void ReadPositionArg(lua_State* L, Vec3& out, int index, const char* function) {
    out = {0, 0, 0};
    if (lua_type(L, index) == LUA_TNUMBER) return;
    // A missing argument or nil raises as well; only a number stands for "no position". The exact
    // type counts, so a numeric string is refused too.
    if (lua_type(L, index) != LUA_TTABLE) ScriptArgError(L, function, index);
    double v[3];
    if (ReadVectorTable(L, v, index, function) == 3) out = Vec3FromScriptVector(v);
}

void PushVec3(lua_State* L, const Vec3& v) {
    lua_newtable(L);
    SetVectorFields(L, v.x, v.y, v.z);
}

Vec3 Vec3FromScriptVector(const double v[3]) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// The bindings cast the result straight to their native type, so tag must be the one the object
// was pushed with.
void* CheckScriptObject(lua_State* L, int index, int tag, const char* function) {
    void* object = ToScriptObject(L, index, tag);
    if (!object) ScriptArgError(L, function, index);
    return object;
}

std::string ScriptErrorLogPath() { return UserDataFolder() + "/script_error.log"; }

void ReportScriptProblem(const std::string& text, bool logged) {
    // A problem is counted and written once; the later delivery of a held-back text comes with
    // logged set and skips this.
    if (!logged) {
        ++scriptProblemCount;
        debugLog->Write(text.c_str());
    }
    lua_State* L = scriptState;
    if (!L) return;
    lua_getglobal(L, "_ALERT");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        // Once _ALERT has been registered, a missing one means the text is not kept, as nothing
        // would deliver it later.
        if (!alertRegistered) earlyProblems.push_back(text);
        return;
    }
    lua_pushlstring(L, text.data(), text.size());
    // An error inside _ALERT is dropped with its message instead of being reported again, which
    // could go on without end.
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    RethrowScriptException();
}
