#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell_fixture.h"
#include "foundation/math/random.h"
#include "game/script/script_host.h"
#include "game/script/script_tasks.h"
#include "game/script_fixture.h"
#include "support/scoped_value.h"
#include "support/threads_without_stacks.h"

namespace {

using ScriptCompatTest = ScriptTest;

TEST_F(ScriptCompatTest, TableFunctionsKeepN) {
    Start();
    const char* code = R"(
t = {}
tinsert(t, "a") tinsert(t, "c") tinsert(t, 2, "b")
r1 = t.n .. t[1] .. t[2] .. t[3]
v = tremove(t, 1)
r2 = t.n .. v .. t[1] .. t[2] .. tostring(t[3])
r3 = getn({n = 5}) .. getn({1, 2, [7] = 3}) .. getn({})
s = {3, 1, 2, n = 2} sort(s)
r4 = s[1] .. s[2] .. s[3]
acc = "" foreachi({"x", "y"}, function(i, v) acc = acc .. i .. v end)
r5 = acc .. foreach({k = 9}, function(k, v) return k .. v end)
)";
    ASSERT_EQ(Run(code), 0) << ConsoleText();
    EXPECT_EQ(Global("r1"), "3abc");
    EXPECT_EQ(Global("r2"), "2abcnil");
    EXPECT_EQ(Global("r3"), "570");
    EXPECT_EQ(Global("r4"), "132");  // only the first n elements are sorted
    EXPECT_EQ(Global("r5"), "1x2yk9");
}

TEST_F(ScriptCompatTest, CallModes) {
    Start();
    const char* code = R"(
function add(a, b) return a + b, a * b end
s, p = call(add, {2, 3})
packed = call(add, {2, 3}, "p")
r1 = s .. p .. packed.n .. packed[1]
failed = call(error, {"quiet"}, "x", nil)
r2 = tostring(failed)
function handler(m) seen = m end
call(error, {"handled"}, "x", handler)
)";
    ASSERT_EQ(Run(code), 0) << ConsoleText();
    EXPECT_EQ(Global("r1"), "5625");
    EXPECT_EQ(Global("r2"), "nil");
    EXPECT_EQ(Global("seen"), "handled");
    EXPECT_TRUE(ConsoleLines().empty()) << ConsoleText();  // a nil handler reports nothing
    // The handler is put back afterwards.
    Run("error('after')");
    EXPECT_FALSE(ConsoleLines().empty());
}

TEST_F(ScriptCompatTest, MathInDegreesAndStringAliases) {
    Start();
    ASSERT_EQ(Run("a = sin(90) b = cos(0) c = asin(1) d = atan2(1, 1) e = floor(PI) f = mod(7, 3)\n"
                  "g = strlen('abc') .. strsub('hello', 2, 3) .. strupper('q') .. format('%d', 7)\n"
                  "h = strfind('abc', 'b') .. gsub('aXa', 'X', '-')"),
              0)
        << ConsoleText();
    EXPECT_EQ(Global("a"), "1");
    EXPECT_EQ(Global("b"), "1");
    EXPECT_EQ(Global("c"), "90");
    EXPECT_EQ(Global("d"), "45");
    EXPECT_EQ(Global("e"), "3");
    EXPECT_EQ(Global("f"), "1");
    EXPECT_EQ(Global("g"), "3elQ7");
    EXPECT_EQ(Global("h"), "2a-a");
}

TEST_F(ScriptCompatTest, RandomSharesTheProgramGenerator) {
    Start();
    ASSERT_EQ(Run("randomseed(42) a = random() b = random(10) c = random(5, 7)"), 0);
    CrtSeed(42);
    double r1 = (CrtRand() % 32767) / 32767.0;
    double r2 = (CrtRand() % 32767) / 32767.0;
    double r3 = (CrtRand() % 32767) / 32767.0;
    lua_getglobal(L, "a");
    EXPECT_DOUBLE_EQ(lua_tonumber(L, -1), r1);
    lua_getglobal(L, "b");
    EXPECT_EQ(lua_tonumber(L, -1), std::floor(r2 * 10) + 1);
    lua_getglobal(L, "c");
    EXPECT_EQ(lua_tonumber(L, -1), std::floor(r3 * 3) + 5);
    lua_pop(L, 3);
    EXPECT_EQ(Run("random(0)"), 1);
}

TEST_F(ScriptCompatTest, FiveOneEscapesAreGoneAndUnsafeFunctionsStubbed) {
    Start();
    for (const char* name : {"pcall", "xpcall", "coroutine", "load", "loadfile", "loadstring", "io", "os", "module",
                             "require"}) {
        EXPECT_EQ(Global(name), "nil") << name;
    }
    for (const char* name : {"execute", "tmpname", "setlocale", "newtag", "settag", "settagmethod", "gettagmethod",
                             "copytagmethods"}) {
        console->ClearOutput();
        EXPECT_EQ(Run(std::string(name) + "('x')"), 1) << name;
        EXPECT_NE(ConsoleText().find(std::string(name) + ": not available"), std::string::npos) << ConsoleText();
    }
    // Globals by name and the garbage collector interface.
    ASSERT_EQ(Run("setglobal('gx', 4) gy = getglobal('gx') kb, limit = gcinfo() collectgarbage()\n"
                  "gz = globals().gx"),
              0);
    EXPECT_EQ(Global("gy"), "4");
    EXPECT_EQ(Global("gz"), "4");
    lua_getglobal(L, "limit");
    EXPECT_TRUE(lua_isnumber(L, -1));
    lua_pop(L, 1);
}

TEST_F(ScriptCompatTest, FilesStayInsideTheRootsAndWritesInTheUserFolder) {
    data.Write("data\\Notes.txt", "first line\nsecond word\n");
    Start();
    const char* code = R"(
r1 = readfrom("data\\notes.TXT") and read()
w1, w2 = read("*w"), read("*w")
readfrom()
writeto("saved\\out.txt") write("a", 1) writeto()
appendto("saved\\out.txt") write("b") writeto()
f = openfile("saved\\out.txt", "r") r2 = read(f, "*a") closefile(f)
bad1, m1 = openfile("/etc/passwd", "r")
bad2, m2 = readfrom("..\\..\\secret")
bad3, m3 = writeto("C:\\x.txt")
bad4, m4 = openfile("saved\\out.txt", "r,ccs=UTF-8")
removed = remove("data\\notes.txt")
r3 = rename("saved\\out.txt", "saved\\moved.txt")
)";
    ASSERT_EQ(Run(code), 0) << ConsoleText();
    EXPECT_EQ(Global("r1"), "first line");
    EXPECT_EQ(Global("w1") + "|" + Global("w2"), "second|word");
    EXPECT_EQ(Global("r2"), "a1b");
    EXPECT_EQ(Global("bad1") + Global("bad2") + Global("bad3") + Global("bad4"), "nilnilnilnil");
    EXPECT_EQ(Global("m4"), "saved\\out.txt: invalid mode \"r,ccs=UTF-8\"");
    EXPECT_EQ(Global("m1"), "/etc/passwd: path not allowed");
    EXPECT_EQ(Global("m2"), "..\\..\\secret: path not allowed");
    // Removal only reaches the user's folder, where there is no such file.
    EXPECT_EQ(Global("removed"), "nil");
    EXPECT_TRUE(std::filesystem::exists(data.dir / "data" / "Notes.txt"));
    EXPECT_EQ(Global("r3"), "1");
    EXPECT_TRUE(std::filesystem::exists(userDir / "saved" / "moved.txt"));
    EXPECT_FALSE(std::filesystem::exists(data.dir / "saved"));
}

// The program has no console: standard input must never be read (it would wait for ever), and a
// FIFO or device among the data would block the C library's open just the same.
TEST_F(ScriptCompatTest, NoStandardInputAndOnlyRegularFiles) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(write(pipeEnds[1], "typed\n", 6), 6);
    close(pipeEnds[1]);
    const int savedInput = dup(0);
    ASSERT_EQ(dup2(pipeEnds[0], 0), 0);
    close(pipeEnds[0]);
    data.Write("data\\plain.txt", "x");
    ASSERT_EQ(mkfifo((data.dir / "data" / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(userDir / "out");
    ASSERT_EQ(mkfifo((userDir / "out" / "fifo").c_str(), 0600), 0);
    Start();
    const int status = Run(R"(
typed = read() or "nil"
typed2 = read(_STDIN) or "nil"
f1, m1 = openfile("data\\fifo", "r")
f2, m2 = readfrom("data\\fifo")
f3, m3 = writeto("out\\fifo")
)");
    dup2(savedInput, 0);
    close(savedInput);
    ASSERT_EQ(status, 0) << ConsoleText();
    EXPECT_EQ(Global("typed") + "|" + Global("typed2"), "nil|nil");
    EXPECT_EQ(Global("f1") + Global("f2") + Global("f3"), "nilnilnil");
    EXPECT_EQ(Global("m1"), "data\\fifo: not a regular file");
    EXPECT_EQ(Global("m2"), "data\\fifo: not a regular file");
    EXPECT_EQ(Global("m3"), "out\\fifo: not a regular file");
}

// A script that asks for too much memory gets Lua's memory error; the state and the program go on.
TEST_F(ScriptCompatTest, MemoryLimitFailsTheScriptNotTheProgram) {
    ScopedValue<size_t> limit{scriptMemoryLimit, size_t{8} << 20};
    Start();
    EXPECT_EQ(Run("s = strrep('x', 2000000000)"), 4);
    EXPECT_NE(ConsoleText().find("not enough memory"), std::string::npos) << ConsoleText();
    EXPECT_EQ(Run("t = {} for i = 1, 1000 do t[i] = strrep('y', 100) end ok = getn(t)"), 0);
    EXPECT_EQ(Global("ok"), "1000");
    // Run as a file (the main script), it stops the console instead of ending the program.
    data.Write("data\\greedy.lua", "big = strrep('x', 2000000000)\n");
    int status = -1;
    EXPECT_NO_THROW(status = RunScriptFile(L, "data\\greedy.lua"));
    EXPECT_EQ(status, 4);
    EXPECT_EQ(console->state, Console::ScriptError);
}

// Memory that runs out while the state is made, outside any protected call, gives no state (which
// the start tells as the program's lack of memory) rather than ending the program without a word.
TEST(ScriptStateTest, MemoryRunningOutWhileTheStateIsMadeGivesNoState) {
    int opened = 0;
    for (size_t limit = 1024; limit <= 48 * 1024; limit += 256) {
        ScopedValue<size_t> room{scriptMemoryLimit, limit};
        lua_State* L = OpenScriptState();
        if (!L) continue;
        ++opened;
        StopScriptWatch();
        lua_close(L);
    }
    EXPECT_GT(opened, 0);  // the largest limit holds a state
}

// A watch thread the system cannot make (no memory for its stack) gives no state, which the start
// tells as the lack of memory; once threads can be made again a state opens.
TEST(ScriptStateTest, AWatchThreadThatCannotBeMadeGivesNoState) {
    {
        ThreadsWithoutStacks threads;
        EXPECT_EQ(OpenScriptState(), nullptr);
        try {
            InitScripting();
            ADD_FAILURE() << "a state was made";
        } catch (const Exception& e) {
            EXPECT_EQ(e.code, Exception::OutOfMemory);
            EXPECT_STREQ(e.text, "Not enough memory!");
        }
    }
    lua_State* L = OpenScriptState();
    ASSERT_NE(L, nullptr);
    StopScriptWatch();
    lua_close(L);
}

// The program's start, with no thread to be had: it ends for the lack of memory, which the program
// tells as "Not enough memory!", rather than with an exception nothing catches.
class ScriptStartTest : public ShellTest {};

TEST_F(ScriptStartTest, AStartThatCannotMakeAThreadEndsForTheLackOfMemory) {
    data.Write("data\\lua_scripts\\_main.lua", "started = 1\n");
    ThreadsWithoutStacks threads;
    try {
        Start();
        ADD_FAILURE() << "the program started";
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, Exception::OutOfMemory);
        EXPECT_STREQ(e.text, "Not enough memory!");
    }
}

// Memory that runs out in the start's own calls into the new state, outside any protected call (its
// registrations and tags), is the program's lack of memory: at every limit where the state opens but
// the rest of the start does not fit, the start ends with "Not enough memory!".
TEST_F(ScriptCompatTest, MemoryRunningOutOutsideAProtectedCallIsTheLackOfMemory) {
    int reached = 0;  // limits at which the state opened and a later step ran out
    bool started = false;
    for (size_t limit = 16 * 1024; limit <= 4 * 1024 * 1024 && !started; limit += 4 * 1024) {
        ScopedValue<size_t> room{scriptMemoryLimit, limit};
        lua_State* opened = OpenScriptState();
        if (opened) {
            StopScriptWatch();
            lua_close(opened);
        }
        try {
            InitScripting();
            started = true;
        } catch (const Exception& e) {
            SCOPED_TRACE(limit);
            EXPECT_EQ(e.code, Exception::OutOfMemory) << e.text;
            EXPECT_STREQ(e.text, "Not enough memory!");
            if (opened) ++reached;
        }
        CloseScripting();
    }
    EXPECT_TRUE(started) << "no limit held the start";
    EXPECT_GT(reached, 0) << "no limit ran out after the state opened";
}

// A quit request ends a script that never returns: on the main state and in a task.
TEST_F(ScriptCompatTest, AQuitRequestInterruptsAnEndlessScript) {
    Start();
    ASSERT_EQ(Run("function Spin() while 1 do end end\nCreateTask('Spin')\n"), 0);
    quitState = 1;
    EXPECT_EQ(Run("while 1 do end"), 1);
    EXPECT_NE(ConsoleText().find("interrupted: the program is closing"), std::string::npos) << ConsoleText();
    EXPECT_NE(RunScriptTasks(), 0);
    quitState = 0;
    // The window system's request (a closed window, a signal) counts as well.
    static int asked;
    asked = 0;
    scriptQuitPending = [] { return ++asked > 1; };
    EXPECT_EQ(Run("while 1 do end"), 1);
    scriptQuitPending = nullptr;
    EXPECT_GE(asked, 2);
    EXPECT_EQ(Run("n = 0 for i = 1, 3000000 do n = n + 1 end"), 0);
}

// A loop of slow library calls runs few instructions between them: the quit request is still seen
// after a call or two, on the main state and in a task.
TEST_F(ScriptCompatTest, AQuitRequestInterruptsALoopOfSlowCalls) {
    Start();
    lua_register(L, "Slow", +[](lua_State*) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });
    ASSERT_EQ(Run("function Crawl() while 1 do Slow() end end\nCreateTask('Crawl')\n"), 0);
    quitState = 1;
    for (bool task : {false, true}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NE(task ? RunScriptTasks() : Run("while 1 do Slow() end"), 0) << task;
        // Checked by instruction count alone, each loop would run for half a minute.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << task;
    }
    quitState = 0;
    EXPECT_NE(ConsoleText().find("interrupted: the program is closing"), std::string::npos) << ConsoleText();
}

std::vector<void*>& Released() {
    static std::vector<void*> released;
    return released;
}

TEST_F(ScriptCompatTest, BoxesAreInternedAndCollected) {
    Start();
    Released().clear();
    SetScriptTagRelease(spriteTag, [](void* object) { Released().push_back(object); });
    SetScriptTagRelease(fontTag, [](void*) {});  // the font box below holds no real font
    int objects[2];
    PushScriptObject(L, &objects[0], spriteTag);
    PushScriptObject(L, &objects[0], spriteTag);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    PushScriptObject(L, &objects[0], fontTag);
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(ToScriptObject(L, -1, fontTag), &objects[0]);
    EXPECT_EQ(ToScriptObject(L, -1, spriteTag), nullptr);
    lua_pushnumber(L, 1);
    EXPECT_EQ(ToScriptObject(L, -1, spriteTag), nullptr);
    lua_settop(L, 0);

    // Boxes work as table keys and survive while referenced.
    PushScriptObject(L, &objects[1], spriteTag);
    lua_setglobal(L, "s");
    ASSERT_EQ(Run("t = {} t[s] = 1"), 0);
    PushScriptObject(L, &objects[1], spriteTag);
    lua_setglobal(L, "s2");
    ASSERT_EQ(Run("same = t[s2]"), 0);
    EXPECT_EQ(Global("same"), "1");

    // Scripts cannot reach the metatable and its __gc.
    ASSERT_EQ(Run("mt = getmetatable(s)"), 0);
    EXPECT_EQ(Global("mt"), "sprite");
    EXPECT_EQ(Run("setmetatable(s, {})"), 1);

    // Once collected, the address gets a new box and is released once.
    Run("s, s2, t = nil, nil, nil");
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    std::vector<void*> expected = {&objects[1], &objects[0]};
    std::sort(expected.begin(), expected.end());
    std::vector<void*> released = Released();
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, expected);
    PushScriptObject(L, &objects[1], spriteTag);
    EXPECT_EQ(ToScriptObject(L, -1, spriteTag), &objects[1]);
    lua_pop(L, 1);
    SetScriptTagRelease(spriteTag, nullptr);
    SetScriptTagRelease(fontTag, nullptr);
}

int SpriteProbe(lua_State* L) {
    lua_pushboolean(L, CheckScriptObject(L, 1, spriteTag, "SpriteProbe") != nullptr);
    return 1;
}

TEST_F(ScriptCompatTest, ObjectArgumentsMustHaveTheirTag) {
    Start();
    REGISTER_SCRIPT_FUNCTION(L, "SpriteProbe", SpriteProbe);
    // The boxes below hold no real sprite or font.
    SetScriptTagRelease(spriteTag, [](void*) {});
    SetScriptTagRelease(fontTag, [](void*) {});
    int object = 0;
    PushScriptObject(L, &object, spriteTag);
    lua_setglobal(L, "sprite");
    PushScriptObject(L, &object, fontTag);
    lua_setglobal(L, "font");
    EXPECT_EQ(Run("ok = SpriteProbe(sprite)"), 0);
    EXPECT_EQ(Global("ok"), "?");  // a boolean
    for (const char* code : {"SpriteProbe(font)", "SpriteProbe(1)", "SpriteProbe(RGBA)", "SpriteProbe()"}) {
        console->ClearOutput();
        EXPECT_EQ(Run(code), 1) << code;
        EXPECT_NE(ConsoleText().find("bad argument #1 to \"SpriteProbe\""), std::string::npos) << code;
    }
}

TEST_F(ScriptCompatTest, ColoursAndRefs) {
    Start();
    PushColour(L, 0xFFFF0000u);
    PushColour(L, 0xFFFF0000u);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(ToColour(L, -1), 0xFFFF0000u);
    PushColour(L, 0);
    EXPECT_TRUE(IsColour(L, -1));
    EXPECT_EQ(ToColour(L, -1), 0u);
    lua_settop(L, 0);

    lua_newtable(L);
    lua_pushnumber(L, 9);
    lua_setfield(L, -2, "v");
    int ref = Anchor(L, -1);
    lua_pop(L, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);
    GetRef40(L, ref);
    lua_getfield(L, -1, "v");
    EXPECT_EQ(lua_tonumber(L, -1), 9);
    lua_settop(L, 0);
    Unanchor(L, ref);
}

TEST_F(ScriptCompatTest, StatusMap) {
    EXPECT_EQ(MapStatus40(0), 0);
    EXPECT_EQ(MapStatus40(LUA_ERRRUN), 1);
    EXPECT_EQ(MapStatus40(6), 2);
    EXPECT_EQ(MapStatus40(LUA_ERRSYNTAX), 3);
    EXPECT_EQ(MapStatus40(LUA_ERRMEM), 4);
    EXPECT_EQ(MapStatus40(LUA_ERRERR), 5);
}

}  // namespace
