#include "platform/lua/script_compat.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/logging/missing_lookup.h"
#include "foundation/system/thread_start.h"

lua_State* scriptState = nullptr;
ScriptYieldHandler scriptYieldHandler = nullptr;
size_t scriptMemoryLimit = kScriptMemoryLimit;
bool (*scriptQuitPending)() = nullptr;
std::atomic<lua_State*> runningScriptState{nullptr};
lua_State* (*scriptRunningTask)() = nullptr;
std::atomic<uint64_t> scriptEntries{0};

namespace {

std::exception_ptr pendingException;

int heldScriptCalls = 0;  // HeldScriptCall scopes open

// Registry keys: the addresses of these objects, as light userdata.
const char kSentinelKey = 0;
const char kTagsKey = 0;

// The registry slot of the state's message handler: made once per state, since every protected
// call needs it and a fresh closure each time is an allocation and garbage.
int handlerRef = LUA_NOREF;

constexpr int kMaxTags = 32;
ScriptRelease tagRelease[kMaxTags + 1] = {};

struct ScriptBox {
    void* object;
    int tag;
};

void TagName(char* out, size_t size, int tag) { std::snprintf(out, size, "veltor.tag.%d", tag); }

// Pushes the metatable of tag (nil when the tag does not exist). Every object argument comes
// through here, so the names are made once.
void PushTagMetatable(lua_State* L, int tag) {
    static const auto names = [] {
        struct Names {
            char text[kMaxTags + 2][24];
        } out{};
        for (int t = 0; t <= kMaxTags + 1; ++t) TagName(out.text[t], sizeof out.text[t], t);
        return out;
    }();
    if (tag >= 0 && tag <= kMaxTags + 1) {
        luaL_getmetatable(L, names.text[tag]);
        return;
    }
    char name[32];
    TagName(name, sizeof name, tag);
    luaL_getmetatable(L, name);
}

}  // namespace

// Reports through _ERRORMESSAGE while the failing frames still exist; the sentinel of a stashed
// program exception passes unreported.
int ScriptMessageHandler(lua_State* L) {
    if (IsScriptSentinel(L, 1) || ScriptExceptionPending()) return 1;
    lua_getglobal(L, "_ERRORMESSAGE");
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 0);  // an error in here makes the status "error in error handling"
    } else {
        lua_pop(L, 1);
    }
    lua_settop(L, 1);
    return 1;
}

namespace {

int BoxCollect(lua_State* L) {
    auto* box = static_cast<ScriptBox*>(lua_touserdata(L, 1));
    if (!box || !box->object) return 0;
    void* object = box->object;
    int tag = box->tag;
    box->object = nullptr;
    // Forget the cache entry only when it is this box: a new box may already stand for the address.
    PushTagMetatable(L, tag);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "__cache");
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        if (lua_rawequal(L, -1, 1)) {
            lua_pop(L, 1);
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
    }
    if (tag >= 1 && tag <= kMaxTags && tagRelease[tag]) tagRelease[tag](object);
    return 0;
}

// The bytes the script state may still take (the limit less what it holds), and whether the limit
// refused a block since it was last asked. One comparison and one sum a block: every table and
// string of the scripts comes through here.
size_t scriptMemoryRoom = 0;
bool scriptMemoryRefused = false;

void* LimitedAlloc(void* /*userData*/, void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        std::free(block);
        scriptMemoryRoom += oldSize;
        return nullptr;
    }
    if (newSize > oldSize && newSize - oldSize > scriptMemoryRoom) {
        scriptMemoryRefused = true;
        return nullptr;
    }
    void* resized = std::realloc(block, newSize);
    if (resized) scriptMemoryRoom -= newSize - oldSize;  // modular: a shrink gives room back
    return resized;
}

// The entry count at which the watcher last armed the hook.
std::atomic<uint64_t> armedEntry{0};

using HookClock = std::chrono::steady_clock;
// When the hook last ran and last asked scriptQuitPending (the main thread's alone).
HookClock::time_point lastHook;
HookClock::time_point lastAsked;

bool QuitRequested(HookClock::time_point now) {
    if (quitState != 0) return true;
    if (!scriptQuitPending) return false;
    if (now - lastAsked < std::chrono::milliseconds(20)) return false;
    lastAsked = now;
    return scriptQuitPending();
}

void InterruptHook(lua_State* L, lua_Debug* /*ar*/) {
    const HookClock::time_point now = HookClock::now();
    if (QuitRequested(now)) luaL_error(L, "interrupted: the program is closing");
    // The stuck call has ended and another began: full speed again.
    if (scriptEntries.load(std::memory_order_relaxed) != armedEntry.load(std::memory_order_relaxed)) {
        lua_sethook(L, nullptr, 0, 0);
        return;
    }
    // The count follows the time: doubled while the hook comes sooner than kHookInterval / 2, halved
    // while it comes later than twice that. Fast instructions then pay one clock read per interval;
    // a loop of slow library calls (each one instruction) is checked after every call or two.
    const auto since = now - lastHook;
    lastHook = now;
    int count = lua_gethookcount(L);
    if (since < kHookInterval / 2 && count < kInterruptInstructions)
        count *= 2;
    else if (since > kHookInterval * 2 && count > 1)
        count /= 2;
    else
        return;
    lua_sethook(L, InterruptHook, LUA_MASKCOUNT, count);
}

// SIGURG on the main thread: the running script has been stuck; it gets the hook, at first after
// every instruction.
void ArmInterrupt(int) {
    const int savedErrno = errno;
    for (lua_State* L : {runningScriptState.load(), scriptRunningTask ? scriptRunningTask() : nullptr})
        if (L) lua_sethook(L, InterruptHook, LUA_MASKCOUNT, 1);
    errno = savedErrno;
}

struct ScriptWatch {
    ~ScriptWatch() { StopScriptWatch(); }  // a program that ends without closing its state
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
    pthread_t scriptThread{};
} watch;

void WatchScripts() {
    using Clock = std::chrono::steady_clock;
    uint64_t seen = 0;
    auto since = Clock::now();
    std::unique_lock lock(watch.mutex);
    while (!watch.stop) {
        watch.wake.wait_for(lock, std::chrono::milliseconds(50));
        if (watch.stop) break;
        const uint64_t entries = scriptEntries.load();
        const auto now = Clock::now();
        if (!runningScriptState.load() || entries != seen) {
            seen = entries;
            since = now;
            continue;
        }
        if (now - since >= std::chrono::duration<double>(kStuckSeconds) && armedEntry.load() != entries) {
            armedEntry.store(entries);
            pthread_kill(watch.scriptThread, SIGURG);
        }
    }
}

}  // namespace

bool TakeScriptMemoryRefusal() {
    const bool refused = scriptMemoryRefused;
    scriptMemoryRefused = false;
    return refused;
}

void StartScriptWatch() {
    if (watch.thread.joinable()) return;
    struct sigaction action {};
    action.sa_handler = ArmInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGURG, &action, nullptr);
    watch.scriptThread = pthread_self();
    watch.stop = false;
    watch.thread = StartThread(WatchScripts);
}

void StopScriptWatch() {
    if (!watch.thread.joinable()) return;
    {
        std::lock_guard lock(watch.mutex);
        watch.stop = true;
    }
    watch.wake.notify_all();
    watch.thread.join();
}

lua_State* OpenScriptState() {
    scriptMemoryRoom = scriptMemoryLimit;
    scriptMemoryRefused = false;
    lua_State* L = lua_newstate(LimitedAlloc, nullptr);
    if (!L) return nullptr;
    // Outside a protected call Lua ends the program without a word when memory runs out, and no call
    // here is protected: until the host sets its own handler, that error comes back as ours.
    lua_atpanic(L, [](lua_State*) -> int { throw OutOfMemoryException(); });
    try {
        if (!lua_checkstack(L, 2048)) {
            lua_close(L);
            return nullptr;
        }
        // The sentinel: a private table no script can reach.
        lua_pushlightuserdata(L, const_cast<char*>(&kSentinelKey));
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_pushlightuserdata(L, const_cast<char*>(&kTagsKey));
        lua_pushnumber(L, 0);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_pushcfunction(L, ScriptMessageHandler);
        handlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
        // A watch the system cannot make a thread for is the lack of memory as well.
        StartScriptWatch();
    } catch (const Exception&) {
        lua_close(L);
        return nullptr;
    }
    return L;
}

int MapStatus40(int status51) {
    switch (status51) {
        case LUA_ERRRUN: return 1;
        case 6: return 2;  // LUA_ERRFILE
        default: return status51;
    }
}

void StashScriptException(std::exception_ptr error) {
    // The first one wins: it is the cause, anything after it is a consequence of unwinding.
    if (!pendingException) pendingException = error;
}

bool ScriptExceptionPending() { return static_cast<bool>(pendingException); }

void RethrowScriptException() {
    if (!pendingException) return;
    std::exception_ptr error = pendingException;
    pendingException = nullptr;
    std::rethrow_exception(error);
}

void RaiseScriptSentinel(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kSentinelKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_error(L);
    std::abort();  // lua_error does not return
}

bool IsScriptSentinel(lua_State* L, int index) {
    if (!lua_istable(L, index)) return false;
    lua_pushlightuserdata(L, const_cast<char*>(&kSentinelKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool same = lua_rawequal(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index, -1);
    lua_pop(L, 1);
    return same;
}

// The handler from the registry; a state opened elsewhere (or whose slot holds something else)
// gets a fresh one.
void PushMessageHandler(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, handlerRef);
    if (lua_tocfunction(L, -1) == ScriptMessageHandler) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, ScriptMessageHandler);
}

namespace {

// After the call: a memory error reported, an error message popped, a stashed program exception
// rethrown; the 4.0 status.
int FinishProtectedCall(lua_State* L, int status) {
    if (status == LUA_ERRMEM && !ScriptExceptionPending()) {
        // Lua calls no handler for a memory error: it is reported here like any other error, after a
        // collection has given back what the failed script held.
        lua_gc(L, LUA_GCCOLLECT, 0);
        PushMessageHandler(L);
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    } else if (status != 0) {
        lua_pop(L, 1);  // 4.0 leaves nothing behind a failed call
    }
    RethrowScriptException();
    return MapStatus40(status);
}

}  // namespace

bool PushScriptFunction(lua_State* L, const char* name, const char* asker) {
    lua_getglobal(L, name);
    if (lua_isfunction(L, -1)) return true;
    lua_pop(L, 1);
    ReportMissing("script function", name, asker);
    return false;
}

void SetScriptNumber(const char* name, double value) {
    if (!scriptState) return;
    lua_pushnumber(scriptState, value);
    lua_setglobal(scriptState, name);
}

int CallScriptGlobal(const char* name, const char* argument) {
    lua_State* L = scriptState;
    if (!L || !PushScriptFunction(L, name)) return 0;
    int count = 0;
    if (argument) {
        lua_pushstring(L, argument);
        count = 1;
    }
    return ProtectedCall(L, count, 0);
}

int ProtectedCall(lua_State* L, int nargs, int nresults) {
    int base = lua_gettop(L) - nargs;  // the function's slot
    PushMessageHandler(L);
    lua_insert(L, base);
    int status;
    {
        RunningScript running(L);
        status = lua_pcall(L, nargs, nresults, base);
    }
    lua_remove(L, base);
    return FinishProtectedCall(L, status);
}

int ProtectedCallWithHandler(lua_State* L, int handler, int nargs, int nresults) {
    int status;
    {
        RunningScript running(L);
        status = lua_pcall(L, nargs, nresults, handler);
    }
    return FinishProtectedCall(L, status);
}

HeldScriptCall::HeldScriptCall() { ++heldScriptCalls; }
HeldScriptCall::~HeldScriptCall() { --heldScriptCalls; }
bool InHeldScriptCall() { return heldScriptCalls > 0; }

bool IsPrecompiledChunk(const char* text, size_t size) {
    return size >= 1 && text[0] == LUA_SIGNATURE[0];
}

int DoBuffer40(lua_State* L, const char* text, size_t size, const char* chunkName) {
    int status;
    if (IsPrecompiledChunk(text, size)) {
        // A file chunk is named by its path; a string chunk's name is its own (binary) text.
        const char* name = chunkName && (*chunkName == '@' || *chunkName == '=') ? chunkName + 1 : "(string)";
        lua_pushfstring(L, "%s: precompiled chunks are not accepted", name);
        status = LUA_ERRSYNTAX;
    } else {
        status = luaL_loadbuffer(L, text, size, chunkName);
    }
    if (status == 0) return ProtectedCall(L, 0, LUA_MULTRET);
    if (status != LUA_ERRMEM) {
        // A compile error is reported the way a run-time error is.
        PushMessageHandler(L);
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
        RethrowScriptException();
    } else {
        lua_pop(L, 1);
    }
    return MapStatus40(status);
}

int Getn40(lua_State* L, int index) {
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    lua_pushstring(L, "n");
    lua_rawget(L, index);
    if (lua_type(L, -1) == LUA_TNUMBER) {
        int n = static_cast<int>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return n;
    }
    lua_pop(L, 1);
    lua_Number max = 0;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > max) max = lua_tonumber(L, -1);
    }
    return static_cast<int>(max);
}

int Anchor(lua_State* L, int index) {
    lua_pushvalue(L, index);
    return Ref40(L);
}

void Unanchor(lua_State* L, int ref) { Unref40(L, ref); }

void RegisterScriptFunction(lua_State* L, const char* name, lua_CFunction function) {
    lua_pushcclosure(L, function, 0);
    lua_setglobal(L, name);
}

int CreateScriptTag(lua_State* L, const char* name, bool collects) {
    lua_pushlightuserdata(L, const_cast<char*>(&kTagsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    int tag = static_cast<int>(lua_tonumber(L, -1)) + 1;
    lua_pop(L, 1);
    if (tag > kMaxTags) luaL_error(L, "too many userdata tags");
    lua_pushlightuserdata(L, const_cast<char*>(&kTagsKey));
    lua_pushnumber(L, tag);
    lua_rawset(L, LUA_REGISTRYINDEX);

    char key[32];
    TagName(key, sizeof key, tag);
    luaL_newmetatable(L, key);
    lua_pushstring(L, name);
    lua_setfield(L, -2, "__name");
    // Scripts see the name instead of the metatable, so they cannot call or replace __gc (a release
    // they could trigger while the engine still holds the object).
    lua_pushstring(L, name);
    lua_setfield(L, -2, "__metatable");
    lua_newtable(L);  // the box cache, weak in its values
    lua_newtable(L);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "__cache");
    if (collects) {
        lua_pushcfunction(L, ScriptBinding<BoxCollect>);
        lua_setfield(L, -2, "__gc");
    }
    lua_pop(L, 1);
    return tag;
}

void SetScriptTagRelease(int tag, ScriptRelease release) {
    if (tag >= 1 && tag <= kMaxTags) tagRelease[tag] = release;
}

void PushScriptObject(lua_State* L, void* object, int tag) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    PushTagMetatable(L, tag);
    if (!lua_istable(L, -1)) luaL_error(L, "unknown userdata tag %d", tag);
    lua_getfield(L, -1, "__cache");
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) {
        lua_replace(L, -3);
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    auto* box = static_cast<ScriptBox*>(lua_newuserdata(L, sizeof(ScriptBox)));
    box->object = object;
    box->tag = tag;
    lua_pushvalue(L, -3);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);  // cache[object] = box
    lua_replace(L, -3);
    lua_pop(L, 1);
}

int ScriptObjectTag(lua_State* L, int index) {
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(ScriptBox)) return 0;
    if (!lua_getmetatable(L, index)) return 0;
    auto* box = static_cast<ScriptBox*>(lua_touserdata(L, index));
    PushTagMetatable(L, box->tag);
    bool ours = box->tag >= 1 && box->tag <= kMaxTags && lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return ours ? box->tag : 0;
}

void* ToScriptObject(lua_State* L, int index, int tag) {
    if (ScriptObjectTag(L, index) != tag) return nullptr;
    return static_cast<ScriptBox*>(lua_touserdata(L, index))->object;
}
