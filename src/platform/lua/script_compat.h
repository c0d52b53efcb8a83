#pragma once
// The one place where the scripts' Lua 4.0 meets the embedded Lua 5.1: status codes, the protected
// call with its error report through _ALERT, the binding trampoline that keeps C++ exceptions out of
// Lua frames, userdata tags as metatables, colours, refs and the 4.0 table size.
//
// The library is Debian's C++ build, so a Lua error is a C++ exception of the library's own type and
// unwinds our frames with their destructors. Bindings must therefore never use catch (...).

// Not lua.hpp: the C++ build of the library has C++ linkage.
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "foundation/logging/exception.h"

// The program's one script state; valid between opening and closing it.
extern lua_State* scriptState;

// Opens a state with room for 2048 stack slots; null when memory runs out. The state allocates
// through a counting allocator that refuses to hold more than scriptMemoryLimit bytes, and the
// watcher below is started.
lua_State* OpenScriptState();

// A script that asks for more gets Lua's "not enough memory" error and the program goes on.
constexpr size_t kScriptMemoryLimit = size_t{1} << 30;  // 1 GiB
extern size_t scriptMemoryLimit;  // kScriptMemoryLimit; read when a state is opened; tests lower it
// True once (then false) after the allocator refused a block because of the limit: the memory
// error that followed is the script's, not the machine's.
bool TakeScriptMemoryRefusal();

// A script in an endless loop must not keep the program from closing. While a script runs, a
// watcher thread sees whether the main thread makes progress; a script call that has run for
// kStuckSeconds without another script call beginning gets a count hook (through SIGURG to the main
// thread, as Lua's own interpreter sets its hook from a signal handler). The hook raises the error
// "interrupted: the program is closing" once a quit is requested: quitState is not 0, or
// scriptQuitPending (when set; the entry sets it to the window system's check for a closed window,
// SIGINT or SIGTERM) returns true, asked at most every 20 ms. The hook's count follows a clock, so
// that it runs about every kHookInterval (at most every kInterruptInstructions instructions) however
// long each instruction takes: a loop of slow calls is checked after each of them. The hook removes
// itself once the stuck call is over, so scripts that return in time never run under a hook.
constexpr double kStuckSeconds = 0.25;
constexpr int kInterruptInstructions = 1 << 14;
constexpr std::chrono::microseconds kHookInterval{1000};
extern bool (*scriptQuitPending)();

// What the watcher reads, written by the main thread alone: the state it runs (null outside
// scripts), and a count of script calls begun from outside any script, which moves while the
// program makes progress.
extern std::atomic<lua_State*> runningScriptState;
extern std::atomic<uint64_t> scriptEntries;

// Marks a script call begun from outside any script (the calls that run scripts and the task
// scheduler's pass use it): L is the state a stuck call gets its hook on. Marks inside a marked
// call do nothing. Inline plain loads and stores, no locked instructions: every script call stays as
// cheap as it was. BeginRunningScript and EndRunningScript are the same mark for a span that is no
// one scope: the first returns whether it was the outermost, which the second takes back.
inline bool BeginRunningScript(lua_State* L) {
    if (runningScriptState.load(std::memory_order_relaxed) != nullptr) return false;
    runningScriptState.store(L, std::memory_order_relaxed);
    scriptEntries.store(scriptEntries.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
}
inline void EndRunningScript(bool outermost) {
    if (outermost) runningScriptState.store(nullptr, std::memory_order_relaxed);
}

class RunningScript {
public:
    explicit RunningScript(lua_State* L) : outermost(BeginRunningScript(L)) {}
    ~RunningScript() { EndRunningScript(outermost); }
    RunningScript(const RunningScript&) = delete;
    RunningScript& operator=(const RunningScript&) = delete;

private:
    bool outermost;
};

// A script called out of a C++ frame that keeps objects across the call: a window's or widget's
// script callback, the HudClear hook of a change of location, the loading screen's drawing function,
// the game's picture for a save or the menu. The caller opens one of these around the call. While any
// is open, the script functions that free locations, actors or windows (TrnMngrFree, LoadGame,
// TerrainLoad, StartGame, EndGame (1), GUIClear ...) leave everything in place and ask the game
// session to do it at its frame step, in the order asked. Called from the frame's Update, a task or
// the console, where nothing below keeps an object, they act at once. A task only switches away from
// its own thread's calls, never from inside one of these, so one count serves every stack.
class HeldScriptCall {
public:
    HeldScriptCall();
    ~HeldScriptCall();
    HeldScriptCall(const HeldScriptCall&) = delete;
    HeldScriptCall& operator=(const HeldScriptCall&) = delete;
};
bool InHeldScriptCall();

// The thread of the script task running now, or null (the task scheduler sets it): a stuck task
// gets the hook too. Asked only on the main thread when the hook is set, so the scheduler keeps no
// state of its own for the watcher.
extern lua_State* (*scriptRunningTask)();

// The watcher thread: started for the thread that calls StartScriptWatch (the main thread, by
// OpenScriptState, which gives no state when the system cannot make the thread: StartScriptWatch
// throws the out-of-memory exception then), stopped and joined by StopScriptWatch (before the state
// is closed).
void StartScriptWatch();
void StopScriptWatch();

// 4.0 status codes: 0 ok, 1 run-time error, 2 file error, 3 syntax error, 4 memory error,
// 5 error in error handling.
int MapStatus40(int status51);

// A script error raised by a binding body: the trampoline turns it into a Lua error with this text.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A program exception caught by a binding waits here until the protected call that ran the binding
// returns; the Lua error that carries it up is the sentinel, which the message handler ignores.
void StashScriptException(std::exception_ptr error);
bool ScriptExceptionPending();
// Throws the stashed exception, if any, and clears the stash.
void RethrowScriptException();
// Raises the sentinel error; does not return.
[[noreturn]] void RaiseScriptSentinel(lua_State* L);
bool IsScriptSentinel(lua_State* L, int index);

// 4.0's protected lua_call: errors are reported through the global _ERRORMESSAGE (which sends the
// message and a traceback to _ALERT) and the 4.0 status is returned, the results (or nothing, on
// error) left on the stack. A program exception thrown by a binding inside is rethrown here.
int ProtectedCall(lua_State* L, int nargs, int nresults);
// ProtectedCall for a caller that keeps the message handler on its stack: handler is its absolute
// index, below the function. A caller that calls often saves pushing and removing it each time.
int ProtectedCallWithHandler(lua_State* L, int handler, int nargs, int nresults);
// Pushes the message handler that ProtectedCall installs.
void PushMessageHandler(lua_State* L);
// Pushes the global function name; false (nothing pushed) when the global is no function, which is
// reported as a missing lookup asked by asker.
bool PushScriptFunction(lua_State* L, const char* name, const char* asker = "the program");
// Sets the numeric global of scriptState; nothing without a state.
void SetScriptNumber(const char* name, double value);
// Calls a global function of scriptState without results, with the string as its one argument when
// given; the call's status, 0 also when there is no state or nothing to call.
int CallScriptGlobal(const char* name, const char* argument = nullptr);
// 4.0's lua_dobuffer: compiles and runs text under a chunk name, keeping every result. A syntax
// error is reported like a run-time error. Precompiled chunks are refused.
int DoBuffer40(lua_State* L, const char* text, size_t size, const char* chunkName);
// True when text is a precompiled chunk (ESC "Lua"), which the loader must not see.
bool IsPrecompiledChunk(const char* text, size_t size);

// 4.0's lua_getn: the numeric field n, else the largest numeric key (0 for none).
int Getn40(lua_State* L, int index);

// 4.0 refs: a registry slot that keeps a value alive.
inline int Ref40(lua_State* L) { return luaL_ref(L, LUA_REGISTRYINDEX); }  // pops the value
inline void GetRef40(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }
inline void Unref40(lua_State* L, int ref) { luaL_unref(L, LUA_REGISTRYINDEX, ref); }
// Keeps the script value at index alive while a native field points at it.
int Anchor(lua_State* L, int index);
void Unanchor(lua_State* L, int ref);

// A binding body returns kScriptYield to switch away from the running script task (NextTask and
// friends): the trampoline calls scriptYieldHandler once the body's locals are gone, so nothing the
// body owned stays on a stack that may never be resumed. The handler returns the binding's result
// count; without a handler the binding returns nothing.
constexpr int kScriptYield = -1;
using ScriptYieldHandler = int (*)(lua_State* L);
extern ScriptYieldHandler scriptYieldHandler;

// Script tasks are 5.1 threads, each on a native stack of its own (platform/lua/fiber_stack.h).
// Resume points differ from 4.0: 5.1's API can neither move a running function's program counter
// nor keep stack slots inserted below a returning C call, and a saved 4.0 instruction index means
// nothing to 5.1 code. So:
//  - RestoreTask keeps its six arguments, but its fourth (4.0's saved instruction index) is an
//    opaque resume label: any non-zero number the saving script chose. The sixth is still read as a
//    "%08X" identifier.
//  - BeginTask returns values instead of patching slots. In a task whose label is set it returns the
//    label, then for i = 1..locals the value of the global "__<name>_<i>" (or
//    "__<name>_<identifier>_<i>"), sets each of those globals to nil and clears the label, so the
//    restore happens once. In every other case it returns the single value 0.
//  - Task functions begin with `local resume, a, b = BeginTask()` and branch on resume. The globals'
//    names and RestoreTask's arguments are unchanged, so saving scripts need no change.

// The body of every bound function. The trampoline turns ScriptError into a Lua error and stashes
// Exception, and std::bad_alloc as the out-of-memory Exception; any other std::exception becomes a
// script error.
template <int (*Body)(lua_State*)>
int ScriptBinding(lua_State* L) {
    int results = 0;
    bool stashed = false;
    bool failed = false;
    try {
        results = Body(L);
    } catch (const ScriptError& error) {
        lua_pushstring(L, error.what());
        failed = true;
    } catch (const Exception&) {
        StashScriptException(std::current_exception());
        stashed = true;
    } catch (const std::bad_alloc&) {
        // Past the script an exhausted allocator is the program's own out-of-memory failure.
        StashScriptException(std::make_exception_ptr(OutOfMemoryException()));
        stashed = true;
    } catch (const std::exception& error) {
        lua_pushstring(L, error.what());
        failed = true;
    }
    // Raised outside the handlers, so the caught exception is gone before Lua unwinds.
    if (stashed) RaiseScriptSentinel(L);
    if (failed) return lua_error(L);
    if (results == kScriptYield) return scriptYieldHandler ? scriptYieldHandler(L) : 0;
    return results;
}

// Sets global name to the function (4.0's lua_register).
void RegisterScriptFunction(lua_State* L, const char* name, lua_CFunction function);
#define REGISTER_SCRIPT_FUNCTION(L, name, body) RegisterScriptFunction(L, name, ScriptBinding<body>)

// Userdata tags. Tag numbers start at 1 in creation order; each tag is a metatable in the registry.
// Engine objects are boxes (full userdata holding the native pointer), one per (pointer, tag) while
// the box lives. A tag with a release function gets __gc: the function frees the native object,
// then the box is emptied and forgotten.
using ScriptRelease = void (*)(void* object);
int CreateScriptTag(lua_State* L, const char* name, bool collects);
// The native release of a collecting tag; null: the box is only emptied.
void SetScriptTagRelease(int tag, ScriptRelease release);
// Pushes the box of object (nil for null).
void PushScriptObject(lua_State* L, void* object, int tag);
// The native pointer of a box of that tag at index, else null.
void* ToScriptObject(lua_State* L, int index, int tag);
// The tag of the box at index, 0 when it is none.
int ScriptObjectTag(lua_State* L, int index);

// Colours are light userdata carrying the ARGB word: equal colours are one value.
inline void PushColour(lua_State* L, uint32_t argb) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(argb)));
}
inline bool IsColour(lua_State* L, int index) { return lua_islightuserdata(L, index); }
inline uint32_t ToColour(lua_State* L, int index) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_touserdata(L, index)));
}
// The null userdata result of dostring.
inline void PushNullResult(lua_State* L) { lua_pushlightuserdata(L, nullptr); }

// The handler every protected call installs (tracebacks skip its frame).
int ScriptMessageHandler(lua_State* L);
// 4.0's io error handler, the default _ERRORMESSAGE: "error: " + message, then the traceback, all
// sent to _ALERT.
int ScriptErrorTraceback(lua_State* L);

// Opens a 5.1 library (luaopen_*); throws Exception code 3 when memory runs out.
void OpenScriptLibrary(lua_State* L, lua_CFunction open);

// Defines the 4.0 global library over the 5.1 libraries (which must be open) and removes the 5.1
// globals that bypass the host's error and task model. Throws Exception when the prelude fails.
void OpenCompatPrelude(lua_State* L);
