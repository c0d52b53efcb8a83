// The 4.0 global library over 5.1: a few C functions and a Lua prelude that keeps the 5.1 library
// tables it needs as upvalues before those tables leave the globals.

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/logging/exception.h"
#include "foundation/files/pak_file_system.h"
#include "foundation/math/random.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "platform/user_folder.h"

namespace {

// Missing and Other are kept apart because ScriptFilePath treats them differently: it passes over
// a missing candidate and tries the next, but an existing path that is not a plain file ends the
// request with an error.
enum class FileKind { Missing, Regular, Other };

// Any stat failure counts as Missing, not just an absent file. stat follows symbolic links, so a
// link to a plain file is Regular and a link to a device is Other. Directories are Other too.
FileKind KindOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return FileKind::Missing;
    return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::Other;
}

// A FIFO or a device would block the C library's open (and the whole program with it).
int NotARegularFile(lua_State* L, const char* name) {
    lua_pushnil(L);
    lua_pushfstring(L, "%s: not a regular file", name);
    return 2;
}

// vpath (name, mode) -> host path, or nil and a message. Scripts name files by game path: reads
// look in the user's folder, then the data roots; writes, removals and renames only reach the
// user's folder. Absolute paths, drive letters and climbing out of the root are refused.
int ScriptFilePath(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    if (!IsSafeGamePath(name)) {
        lua_pushnil(L);
        lua_pushfstring(L, "%s: path not allowed", name);
        return 2;
    }
    // The modes of the C library and nothing else: extensions such as ",ccs=" never reach fopen.
    static const char* const kModes[] = {"r", "w", "a", "r+", "w+", "a+", "rb", "wb", "ab",
                                         "r+b", "w+b", "a+b", "rb+", "wb+", "ab+"};
    bool known = false;
    for (const char* m : kModes) known = known || std::strcmp(m, mode) == 0;
    if (!known) {
        lua_pushnil(L);
        lua_pushfstring(L, "%s: invalid mode \"%s\"", name, mode);
        return 2;
    }
    // "r+" counts as writing because of the '+', so updating a file that exists only in the data
    // roots does not find it: the path returned lies in the user's folder.
    bool writes = std::strpbrk(mode, "wa+") != nullptr;
    std::string host;
    if (writes) {
        std::error_code ignored;
        // The steps depend on each other: the folder must exist before the name is resolved in it,
        // and host must be filled before its parent is taken. create_directories returns false
        // when the directory is already there, so its result is dropped by the comma and
        // is_directory decides.
        if (!EnsureUserDataFolder() || !ResolvePathIn(UserDataFolder(), name, host) ||
            !(std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ignored),
              std::filesystem::is_directory(std::filesystem::path(host).parent_path(), ignored))) {
            lua_pushnil(L);
            lua_pushfstring(L, "%s: cannot write in the user's folder", name);
            return 2;
        }
        if (KindOf(host) == FileKind::Other) return NotARegularFile(L, name);
        lua_pushstring(L, host.c_str());
        return 1;
    }
    std::string dataPath;
    const bool inData = ResolvePath(name, dataPath);
    // Slot order is search order: the user's folder, the data roots, then cdPath. A slot left
    // empty means that the name did not resolve there, and the loop skips it.
    std::string candidates[3];
    if (ResolvePathIn(UserDataFolder(), name, host)) candidates[0] = host;
    if (inData) candidates[1] = dataPath;
    if (!fileSystem.cdPath.empty() && ResolvePathIn(fileSystem.cdPath, name, host)) candidates[2] = host;
    for (const std::string& candidate : candidates) {
        if (candidate.empty()) continue;
        const FileKind kind = KindOf(candidate);
        // An entry of another kind stops the search at once, even if a later candidate is a
        // regular file.
        if (kind == FileKind::Other) return NotARegularFile(L, name);
        if (kind == FileKind::Regular) {
            lua_pushstring(L, candidate.c_str());
            return 1;
        }
    }
    // Nothing was found, but a path is still returned, so that the open that follows fails and
    // supplies the reason. The prelude's openfile then replaces this host path in the message with
    // the script's own name.
    lua_pushstring(L, inData ? dataPath.c_str() : name);
    return 1;
}

// Also handed to the prelude as its getn, so the Lua functions there and ScriptCall below measure
// tables by the same Getn40 rule.
int ScriptGetn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushnumber(L, Getn40(L, 1));
    return 1;
}

// call (func, args [, mode [, errhandler]]): mode "x" runs protected (nil on error, the handler,
// when given, standing in for _ERRORMESSAGE meanwhile); "p" packs the results into a table.
int ScriptCall(lua_State* L) {
    luaL_checktype(L, 2, LUA_TTABLE);
    const char* mode = luaL_optstring(L, 3, "");
    bool protect = std::strchr(mode, 'x') != nullptr;
    bool pack = std::strchr(mode, 'p') != nullptr;
    // The argument count comes from Getn40, so nil holes inside the table are passed on as nil
    // arguments. A negative count is treated as no arguments. The stack is grown up front because
    // the function, its arguments and the bookkeeping values all sit on it together.
    int n = Getn40(L, 2);
    if (n < 0) n = 0;
    luaL_checkstack(L, n + 8, "too many arguments");
    // Stack index of the previous _ERRORMESSAGE. Zero can mean "nothing saved" because valid Lua
    // stack indexes start at 1.
    int saved = 0;
    // The test is on the number of arguments, so an explicit nil as the fourth one also replaces
    // the handler for the duration of the call.
    if (protect && lua_gettop(L) >= 4) {
        lua_getglobal(L, "_ERRORMESSAGE");
        saved = lua_gettop(L);
        lua_pushvalue(L, 4);
        lua_setglobal(L, "_ERRORMESSAGE");
    }
    // Has to run on each way out of the protected call below, by return or by the exceptions
    // caught there, or the temporary handler would stay installed for later errors. It pushes a
    // copy, so the saved slot stays where it is.
    auto restore = [&] {
        if (saved) {
            lua_pushvalue(L, saved);
            lua_setglobal(L, "_ERRORMESSAGE");
        }
    };
    // Taken before the function is pushed. The call removes the function and its arguments, so
    // whatever lies above top afterwards is exactly the results.
    int top = lua_gettop(L);
    lua_pushvalue(L, 1);
    for (int i = 1; i <= n; ++i) lua_rawgeti(L, 2, i);
    int status = 0;
    if (protect) {
        try {
            status = ProtectedCall(L, n, LUA_MULTRET);
        } catch (const Exception&) {
            restore();
            throw;
        } catch (const std::bad_alloc&) {
            restore();
            throw;
        }
        restore();
    } else {
        // Without "x" an error passes straight through to the caller. No handler was swapped in on
        // this path, so there is nothing to restore.
        lua_call(L, n, LUA_MULTRET);
    }
    // A failed call gives a single nil even when "p" was asked for, so scripts can tell it from a
    // packed table, which is never nil.
    if (status != 0) {
        lua_pushnil(L);
        return 1;
    }
    int results = lua_gettop(L) - top;
    if (!pack) return results;
    lua_createtable(L, results, 1);
    // Moves the new table below the results so they can be popped into it from last to first. With
    // two results the table is at top + 1 and the values at top + 2 and top + 3; i = 2 stores the
    // upper one, i = 1 the lower. Field "n" keeps the true count, 2, even if one of them is nil.
    lua_insert(L, top + 1);
    for (int i = results; i >= 1; --i) lua_rawseti(L, top + 1, i);
    lua_pushnumber(L, results);
    lua_setfield(L, top + 1, "n");
    return 1;
}

// 4.0's random: r = (rand() % 32767) / 32767 on the C runtime generator the game shares.
int ScriptRandom(lua_State* L) {
    // The remainder is at most 32766, so r stays below 1 and the upper bound below can be reached
    // but not passed. The number is drawn before the arguments are checked, so a call that then
    // fails has still advanced the shared generator.
    double r = static_cast<double>(CrtRand() % 32767) / 32767.0;
    switch (lua_gettop(L)) {
        case 0:
            lua_pushnumber(L, r);
            break;
        case 1: {
            int upper = luaL_checkint(L, 1);
            luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
            // For random(6) and a remainder of 16384, r is about 0.50002, r * 6 is about 3.0001,
            // and the result is 3 + 1 = 4.
            lua_pushnumber(L, std::floor(r * upper) + 1);
            break;
        }
        // Two or more arguments; those after the second are ignored. random(10, 12) scales r by 3,
        // so the floor is 0, 1 or 2 and the result 10, 11 or 12.
        default: {
            int lower = luaL_checkint(L, 1);
            int upper = luaL_checkint(L, 2);
            luaL_argcheck(L, lower <= upper, 2, "interval is empty");
            lua_pushnumber(L, std::floor(r * (upper - lower + 1)) + lower);
            break;
        }
    }
    return 1;
}

int ScriptRandomSeed(lua_State* L) {
    // A negative seed wraps to unsigned: -1 becomes 4294967295. Seeding here also changes the
    // sequence for the other users of this generator.
    CrtSeed(static_cast<uint32_t>(luaL_checkint(L, 1)));
    return 0;
}

// One value for the whole process, not one per Lua state. It is not passed to Lua's collector; the
// two functions below are what read it.
int gcLimit = 0;  // KB, the last collectgarbage limit

// gcinfo () -> KB in use, limit in KB.
int ScriptGcInfo(lua_State* L) {
    int count = lua_gc(L, LUA_GCCOUNT, 0);
    lua_pushnumber(L, count);
    // A limit that is unset or already reached would make no sense to a script, so twice the
    // current use is reported instead: with 500 KB in use and a limit of 0 it says 1000.
    lua_pushnumber(L, gcLimit > count ? gcLimit : 2 * count);
    return 2;
}

// collectgarbage ([limit]): sets the limit in KB; collects now when the memory in use reaches it.
int ScriptCollectGarbage(lua_State* L) {
    gcLimit = luaL_optint(L, 1, 0);
    // With no argument the limit is 0, which the use always reaches, so a plain collectgarbage()
    // runs a full collection. collectgarbage(1000) with 400 KB in use only records the limit.
    if (lua_gc(L, LUA_GCCOUNT, 0) >= gcLimit) lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// exit: the program's quit request, carried out at once by the quit check.
int ScriptExit(lua_State*) {
    // The request is set before the check, since the check is what acts on it.
    quitState = 1;
    CheckQuit();
    return 0;
}

// The name in the message is the closure's first upvalue, which OpenCompatPrelude attaches, so one
// C function serves the whole kNotAvailable list.
int NotAvailable(lua_State* L) {
    return luaL_error(L, "%s: not available", lua_tostring(L, lua_upvalueindex(1)));
}

// These stay defined as functions, so a script that calls one gets an error naming it rather than
// a failed call of a nil value.
const char* const kNotAvailable[] = {"execute", "tmpname", "setlocale", "newtag", "settag",
                                     "settagmethod", "gettagmethod", "copytagmethods"};

// Set to nil after the prelude has run. The prelude still reaches io and os through its own
// locals.
const char* const kRemoved[] = {"pcall", "xpcall", "coroutine", "load", "loadfile",
                                "loadstring", "io", "os", "module", "require"};

// Runs once as a chunk whose two arguments are ScriptGetn and ScriptFilePath. Its locals live on
// as upvalues, so changing a global library table's entry in a script does not replace the locals
// captured here. List functions keep the size in field "n": inserting at 2 into a list of three
// sets n to 4, moves item 3 to 4 and item 2 to 3, then stores the new value. File names pass
// through vpath before io.open, os.remove or os.rename sees them. read and write use _INPUT and
// _OUTPUT unless the first argument is a file.
const char kPrelude[] = R"lua(
local getn, vpath = ...
local string, math, table, io, os = string, math, table, io, os
local type, rawget, rawset, select, error, tonumber = type, rawget, rawset, select, error, tonumber

-- Base
function tinsert(t, ...)
  if type(t) ~= "table" then error("bad argument #1 to `tinsert' (table expected)", 2) end
  local n = getn(t) + 1
  local pos, value
  if select("#", ...) < 2 then
    pos, value = n, ...
  else
    pos, value = ...
    pos = tonumber(pos) or error("bad argument #2 to `tinsert' (number expected)", 2)
  end
  rawset(t, "n", n)
  for i = n, pos + 1, -1 do rawset(t, i, rawget(t, i - 1)) end
  rawset(t, pos, value)
end

function tremove(t, pos)
  if type(t) ~= "table" then error("bad argument #1 to `tremove' (table expected)", 2) end
  local n = getn(t)
  if n <= 0 then return end
  pos = tonumber(pos) or n
  local value = rawget(t, pos)
  for i = pos, n - 1 do rawset(t, i, rawget(t, i + 1)) end
  rawset(t, "n", n - 1)
  rawset(t, n, nil)
  return value
end

_G.getn = getn

function foreach(t, f)
  for k, v in pairs(t) do
    local r = f(k, v)
    if r ~= nil then return r end
  end
end

function foreachi(t, f)
  for i = 1, getn(t) do
    local r = f(i, t[i])
    if r ~= nil then return r end
  end
end

function sort(t, comp)
  local n = getn(t)
  local items = {}
  for i = 1, n do items[i] = t[i] end
  table.sort(items, comp)
  for i = 1, n do t[i] = items[i] end
end

function globals(t)
  local old = getfenv(0)
  if t ~= nil then setfenv(0, t) end
  return old
end

function getglobal(name) return getfenv(0)[name] end
function setglobal(name, value) getfenv(0)[name] = value end

-- String
strlen, strsub, strlower, strupper = string.len, string.sub, string.lower, string.upper
strchar, strrep, strbyte, format = string.char, string.rep, string.byte, string.format
strfind, gsub = string.find, string.gsub

-- Math: the trigonometric functions work in degrees
local rad, deg = math.rad, math.deg
local msin, mcos, mtan, masin, macos, matan, matan2 =
  math.sin, math.cos, math.tan, math.asin, math.acos, math.atan, math.atan2
function sin(x) return msin(rad(x)) end
function cos(x) return mcos(rad(x)) end
function tan(x) return mtan(rad(x)) end
function asin(x) return deg(masin(x)) end
function acos(x) return deg(macos(x)) end
function atan(x) return deg(matan(x)) end
function atan2(y, x) return deg(matan2(y, x)) end
_G.deg, _G.rad, PI, mod = math.deg, math.rad, math.pi, math.fmod
floor, ceil, abs, sqrt, min, max = math.floor, math.ceil, math.abs, math.sqrt, math.min, math.max
exp, log, log10, frexp, ldexp = math.exp, math.log, math.log10, math.frexp, math.ldexp

-- I/O over the game's paths
local open, iotype = io.open, io.type
-- The program has no console to read: standard input would wait for ever (or read whatever the
-- program was started with), so the scripts' input is an empty file instead.
local stdin, stdout, stderr = open("/dev/null", "rb") or io.tmpfile(), io.stdout, io.stderr
_STDIN, _STDOUT, _STDERR, _INPUT, _OUTPUT = stdin, stdout, stderr, stdin, stdout

local function isstd(f) return f == stdin or f == stdout or f == stderr end

function openfile(name, mode)
  if type(name) ~= "string" then error("bad argument #1 to `openfile' (string expected)", 2) end
  mode = mode or "r"
  local path, message = vpath(name, mode)
  if not path then return nil, message end
  local f, reason = open(path, mode)
  if not f then
    if type(reason) == "string" and string.sub(reason, 1, #path + 2) == path .. ": " then
      reason = string.sub(reason, #path + 3)
    end
    return nil, name .. ": " .. tostring(reason)
  end
  return f
end

function closefile(f)
  if f == _INPUT then _INPUT = stdin end
  if f == _OUTPUT then _OUTPUT = stdout end
  if iotype(f) ~= "file" or isstd(f) then return nil end
  f:close()
  return 1
end

function readfrom(name)
  if name == nil then
    if iotype(_INPUT) == "file" and not isstd(_INPUT) then _INPUT:close() end
    _INPUT = stdin
    return 1
  end
  local f, message = openfile(name, "r")
  if not f then return nil, message end
  _INPUT = f
  return f
end

local function setoutput(name, mode)
  if name == nil then
    if iotype(_OUTPUT) == "file" and not isstd(_OUTPUT) then _OUTPUT:close() end
    _OUTPUT = stdout
    return 1
  end
  local f, message = openfile(name, mode)
  if not f then return nil, message end
  _OUTPUT = f
  return f
end

function writeto(name) return setoutput(name, "w") end
function appendto(name) return setoutput(name, "a") end

local function readword(f)
  local c = f:read(1)
  while c and string.find(c, "^%s") do c = f:read(1) end
  if not c then return nil end
  local word = { c }
  while true do
    local at = f:seek()
    c = f:read(1)
    if not c then break end
    if string.find(c, "^%s") then
      f:seek("set", at)
      break
    end
    word[#word + 1] = c
  end
  return table.concat(word)
end

function read(...)
  local f, first, n = _INPUT, 1, select("#", ...)
  if n > 0 and iotype((...)) then f, first = (...), 2 end
  if first > n then return f:read("*l") end
  local results = {}
  for i = first, n do
    local format = select(i, ...)
    local value
    if format == "*w" then value = readword(f) else value = f:read(format) end
    results[i - first + 1] = value
    if value == nil then break end
  end
  return unpack(results, 1, n - first + 1)
end

function write(...)
  local f, first, n = _OUTPUT, 1, select("#", ...)
  if n > 0 and iotype((...)) then f, first = (...), 2 end
  for i = first, n do
    local ok, message = f:write((select(i, ...)))
    if not ok then return nil, message end
  end
  return 1
end

function seek(f, whence, offset) return f:seek(whence or "cur", offset or 0) end
function flush(f) return (f or _OUTPUT):flush() end

function remove(name)
  local path, message = vpath(name, "w")
  if not path then return nil, message end
  local ok, reason = os.remove(path)
  if not ok then return nil, name .. ": cannot remove" end
  return 1
end

function rename(from, to)
  local a, message = vpath(from, "w")
  if not a then return nil, message end
  local b, message2 = vpath(to, "w")
  if not b then return nil, message2 end
  if not os.rename(a, b) then return nil, from .. ": cannot rename" end
  return 1
end

function date(format) return os.date(format or "%c") end
clock, getenv = os.clock, os.getenv
)lua";

}  // namespace

// Registered as the default _ERRORMESSAGE. It takes the error value as argument 1, builds the
// whole report in one string and passes it to the script global _ALERT, returning nothing.
int ScriptErrorTraceback(lua_State* L) {
    std::string text = "error: ";
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
        size_t length = 0;
        // The explicit length keeps any zero bytes inside the message. A number is converted to a
        // string in its stack slot.
        const char* message = lua_tolstring(L, 1, &length);
        text.append(message, length);
    } else {
        text += "(error object is not a string)";
    }
    text += "\n";
    lua_Debug ar;
    int shown = 0;
    char line[256];
    // Level 0 is this function itself, so the walk starts at its caller and ends when lua_getstack
    // finds no more levels.
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        // The "f" option pushes the level's function, which must be popped on each pass. For a
        // lost tail call Lua 5.1 pushes nil, so the pop stays balanced.
        lua_getinfo(L, "Slnf", &ar);
        bool handler = lua_tocfunction(L, -1) == ScriptMessageHandler;
        lua_pop(L, 1);
        // The message handler's own frame is left out before the counter moves, so the printed
        // numbers have no gap.
        if (handler) continue;
        if (shown == 0) text += "stack traceback:\n";
        ++shown;
        std::snprintf(line, sizeof line, "%4d:  ", shown);
        text += line;
        bool sourceShown = false;
        const char* namewhat = ar.namewhat ? ar.namewhat : "";
        if ((!std::strcmp(namewhat, "global") || !std::strcmp(namewhat, "local")) && ar.name) {
            std::snprintf(line, sizeof line, "function `%.50s'", ar.name);
        } else if ((!std::strcmp(namewhat, "method") || !std::strcmp(namewhat, "field")) && ar.name) {
            std::snprintf(line, sizeof line, "method `%.50s'", ar.name);
        } else if (!std::strcmp(ar.what, "main")) {
            std::snprintf(line, sizeof line, "main of %.70s", ar.short_src);
            sourceShown = true;
        } else if (!std::strcmp(ar.what, "C")) {
            std::snprintf(line, sizeof line, "%.70s", ar.short_src);
            sourceShown = true;
        } else {
            // Unnamed Lua functions are told by where they are defined. Lost tail calls land here
            // as well, with -1 as the line.
            std::snprintf(line, sizeof line, "function <%d:%.70s>", ar.linedefined, ar.short_src);
            sourceShown = true;
        }
        text += line;
        // Lua gives -1 when no current line is known, as for C functions.
        if (ar.currentline > 0) {
            std::snprintf(line, sizeof line, " at line %d", ar.currentline);
            text += line;
        }
        if (!sourceShown) {
            std::snprintf(line, sizeof line, " [%.70s]", ar.short_src);
            text += line;
        }
        text += "\n";
    }
    lua_getglobal(L, "_ALERT");
    // If _ALERT is not a function, the report is dropped. The call is unprotected, so an error
    // inside _ALERT goes on to whoever called this function.
    if (lua_isfunction(L, -1)) {
        lua_pushlstring(L, text.data(), text.size());
        lua_call(L, 1, 0);
    } else {
        lua_pop(L, 1);
    }
    return 0;
}

// Runs the opener in protected mode, so a Lua error there becomes a C++ exception. Whatever the
// error was, it is reported as lack of memory and its message is discarded.
void OpenScriptLibrary(lua_State* L, lua_CFunction open) {
    lua_pushcfunction(L, open);
    if (lua_pcall(L, 0, 0, 0) != 0) {
        lua_pop(L, 1);
        throw Exception(Exception::OutOfMemory, "Not enough memory!");
    }
}

// The order matters: libraries first, then the C functions, then the prelude, and the removals
// last. Only table and os are opened here, so the base, string, math and io libraries must already
// be in the globals, because the prelude reads them as it runs.
void OpenCompatPrelude(lua_State* L) {
    // Backends of the prelude only: their tables leave the globals below.
    OpenScriptLibrary(L, luaopen_table);
    OpenScriptLibrary(L, luaopen_os);

    REGISTER_SCRIPT_FUNCTION(L, "call", ScriptCall);
    REGISTER_SCRIPT_FUNCTION(L, "random", ScriptRandom);
    REGISTER_SCRIPT_FUNCTION(L, "randomseed", ScriptRandomSeed);
    REGISTER_SCRIPT_FUNCTION(L, "gcinfo", ScriptGcInfo);
    REGISTER_SCRIPT_FUNCTION(L, "collectgarbage", ScriptCollectGarbage);
    REGISTER_SCRIPT_FUNCTION(L, "exit", ScriptExit);
    REGISTER_SCRIPT_FUNCTION(L, "_ERRORMESSAGE", ScriptErrorTraceback);
    for (const char* name : kNotAvailable) {
        lua_pushstring(L, name);
        lua_pushcclosure(L, ScriptBinding<NotAvailable>, 1);
        lua_setglobal(L, name);
    }

    // Memory that runs out while the prelude is made is the program's lack of memory, told as every other.
    if (const int status = luaL_loadbuffer(L, kPrelude, sizeof kPrelude - 1, "=prelude"); status != 0) {
        // Copied before the pop, since Lua may free the string once it is off the stack.
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        if (status == LUA_ERRMEM) throw OutOfMemoryException();
        ThrowException(Exception::Error, "script prelude: %s", message.c_str());
    }
    // Pushed in the order the prelude's first line unpacks them: getn, then vpath.
    lua_pushcfunction(L, ScriptBinding<ScriptGetn>);
    lua_pushcfunction(L, ScriptBinding<ScriptFilePath>);
    if (const int status = lua_pcall(L, 2, 0, 0); status != 0) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        if (status == LUA_ERRMEM) throw OutOfMemoryException();
        ThrowException(Exception::Error, "script prelude: %s", message.c_str());
    }
    // Must follow the prelude run: cleared earlier, io and os would be nil when the prelude copies
    // them into locals.
    for (const char* name : kRemoved) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
}
