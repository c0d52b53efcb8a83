/*
 * Drives the script host from opening a state to closing it, and checks what scripts and their
 * errors leave behind. Most tests write their files, call Start, run code through Run or
 * RunScriptFile, and then read globals, the console's text or the error log. Script errors pass
 * through _ERRORMESSAGE and _ALERT to the console and the log, while C++ exceptions thrown in
 * registered functions must leave Lua unchanged. Small probe functions expose the argument readers
 * to script code. A macro file has to exist before Start, because it is read there.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "foundation/math/vector.h"
#include "game/script/script_host.h"
#include "game/bindings/script_bindings.h"
#include "gui/manager/gui_manager.h"
#include "game/script_fixture.h"
#include "support/fatal_text.h"

namespace {

using ScriptHostTest = ScriptTest;

// Stands for a registered function that fails in the program itself. It needs no return value
// because FatalError leaves by an exception.
int ThrowFatal(lua_State*) { FatalError("cannot load %s", "bitmap.tga"); }
int ThrowBadAlloc(lua_State*) { throw std::bad_alloc(); }

TEST_F(ScriptHostTest, MainScriptPrintsToTheConsole) {
    // The counter starts from nothing with "or 0", so its value after one call shows that Update
    // ran exactly once.
    data.Write("data\\lua_scripts\\_main.lua",
               "function Update() frames = (frames or 0) + 1 end\nfunction Render() end\nprint(\"start\", 1)\n");
    Start();
    EXPECT_EQ(RunScriptFile(L, "data\\lua_scripts\\_main.lua"), 0);
    // The arguments are printed one after another without a separator, and one line break ends the
    // call.
    EXPECT_EQ(ConsoleText(), "start1\n");
    lua_getglobal(L, "Update");
    EXPECT_EQ(ProtectedCall(L, 0, 0), 0);
    EXPECT_EQ(Global("frames"), "1");
    EXPECT_EQ(console->state, Console::Closed);

    // A missing file is silent.
    EXPECT_EQ(RunScriptFile(L, "data\\lua_scripts\\missing.lua"), 0);
    // The text is still that of the first script, so the missing file added no line. Its status
    // was 0, as for a script that ran.
    EXPECT_EQ(ConsoleText(), "start1\n");
    EXPECT_EQ(console->state, Console::Closed);
}

TEST_F(ScriptHostTest, ScriptErrorsReachLogAndConsoleAndStopTheConsole) {
    data.Write("data\\bad.lua", "x = 1\nfunction f() return nil + 1 end\nf()\n");
    data.Write("data\\syntax.lua", "x = = 2\n");
    Start();
    // The results are Lua's own status codes: 1 for a run-time error, and 3 further down for a
    // syntax error.
    EXPECT_EQ(RunScriptFile(L, "data\\bad.lua"), 1);
    EXPECT_EQ(console->state, Console::ScriptError);
    std::string shown = ConsoleText();
    EXPECT_NE(shown.find("error: data\\bad.lua:2: attempt to perform arithmetic"), std::string::npos) << shown;
    EXPECT_NE(shown.find("stack traceback:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("function `f' at line 2 [data\\bad.lua]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("main of data\\bad.lua at line 3"), std::string::npos) << shown;

    std::string log = ErrorLog();
    // The checks below cut pieces at fixed places, so the log must be longer than its first line:
    // 64 dashes and a line break, 65 characters.
    ASSERT_GT(log.size(), 65u);
    EXPECT_EQ(log.substr(0, 65), std::string(64, '-') + "\n");
    EXPECT_EQ(log.compare(65, 6, "Date: "), 0);
    // The date follows the six characters of "Date: " that start at 65, so it begins at 71. Two
    // digits of the month put the first slash at 73.
    EXPECT_EQ(log[73], '/');  // MM/DD/YY
    EXPECT_NE(log.find(" Time: "), std::string::npos);
    EXPECT_NE(log.find("error: data\\bad.lua:2:"), std::string::npos);

    // The state is set back by hand, so the syntax error has to put the console into its error
    // state by itself.
    console->state = Console::Closed;
    EXPECT_EQ(RunScriptFile(L, "data\\syntax.lua"), 3);
    EXPECT_EQ(console->state, Console::ScriptError);
    EXPECT_NE(ConsoleText().find("error: data\\syntax.lua:1:"), std::string::npos);
}

TEST_F(ScriptHostTest, AlertKeepsWholeMessagesAndDropsOneLineBreakOnTheConsole) {
    Start();
    // Longer than any fixed message buffer: every line arrives whole.
    std::string line(900, 'z');
    // The doubled backslash leaves a \n for Lua to read inside its string, so the message arrives
    // with real line breaks: three lines of 900 and two breaks, 2702 characters.
    std::string longText = line + "\\n" + line + "\\n" + line;
    Run("_ALERT(\"first\\n\") _ALERT(\"" + longText + "\")");
    std::string log = ErrorLog();
    // The separator comes right after the message's own line break, so the log adds no second one.
    EXPECT_NE(log.find("first\n" + std::string(64, '-')), std::string::npos);
    EXPECT_NE(log.find(line + "\n" + line + "\n" + line), std::string::npos);
    // The console splits at the inner breaks, and the break at the end of "first" leaves no empty
    // line.
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"first", line, line, line}));
}

TEST_F(ScriptHostTest, ReplacedAlertAndErrorMessageKeepWorking) {
    Start();
    // A replaced _ALERT receives the finished text with the "error: " prefix and the traceback. A
    // replaced _ERRORMESSAGE gets the bare message instead, as the next case shows.
    EXPECT_EQ(Run("_ALERT = function(m) caught = m end\nerror(\"boom\")"), 1);
    EXPECT_EQ(Global("caught").rfind("error: test.lua:2: boom\nstack traceback:\n", 0), 0u) << Global("caught");
    EXPECT_EQ(Run("_ERRORMESSAGE = function(m) got = m end\nerror(\"two\")"), 1);
    EXPECT_EQ(Global("got"), "test.lua:2: two");
    // The script's own _ALERT took the first message and its _ERRORMESSAGE the second, so nothing
    // reached the console.
    EXPECT_TRUE(ConsoleLines().empty());
    // An error inside the error handler cannot be handled again. Lua reports it as status 5, and
    // dostring turns that into a text of its own.
    EXPECT_EQ(Run("_ERRORMESSAGE = function(m) error('again') end\nerror('three')"), 5);
    EXPECT_EQ(Run("s, t = dostring('error(1)')"), 0);
    EXPECT_EQ(Global("t"), "error in error handling");
}

TEST_F(ScriptHostTest, CheckRaisesArgumentErrorOnlyForNil) {
    data.Write("data\\check.lua", "CHECK()\nCHECK(0)\nCHECK(nil)\nreached = 1\n");
    Start();
    EXPECT_EQ(RunScriptFile(L, "data\\check.lua"), 1);
    EXPECT_EQ(Global("reached"), "nil");
    EXPECT_NE(ConsoleText().find("error: bad argument #1 to \"CHECK\""), std::string::npos);
    EXPECT_NE(ConsoleText().find("file data\\check.lua, line 3"), std::string::npos) << ConsoleText();
}

TEST_F(ScriptHostTest, DostringResults) {
    Start();
    // A chunk that returns nothing still gives a result, a null light userdata. The caller can
    // thus tell success from failure, where the first result is nil.
    EXPECT_EQ(Run("r = dostring(\"a=1\\tb=2\")"), 0);
    EXPECT_EQ(Global("a"), "1");
    EXPECT_EQ(Global("b"), "2");
    lua_getglobal(L, "r");
    EXPECT_TRUE(lua_islightuserdata(L, -1));
    EXPECT_EQ(lua_touserdata(L, -1), nullptr);
    lua_pop(L, 1);

    EXPECT_EQ(Run("p, q = dostring(\"return 4, 5\")"), 0);
    EXPECT_EQ(Global("p") + Global("q"), "45");
    // A failing chunk does not stop the script that called it: Run still gives 0, and the caller
    // gets nil and a short text for the kind of error.
    EXPECT_EQ(Run("s, t = dostring(\"x = = 1\")"), 0);
    EXPECT_EQ(Global("s"), "nil");
    EXPECT_EQ(Global("t"), "syntax error");
    EXPECT_EQ(Run("s, t = dostring(\"error('e')\")"), 0);
    EXPECT_EQ(Global("t"), "run-time error");
    // An argument error in a string chunk names no file.
    EXPECT_EQ(Run("dostring(\"CHECK(nil)\")"), 0);
    EXPECT_NE(ConsoleText().find("bad argument #1 to \"CHECK\"\nfile ?, line 1"), std::string::npos) << ConsoleText();
}

TEST_F(ScriptHostTest, PrecompiledChunksAreRefused) {
    // Lua marks precompiled chunks with an escape character and its name at the start. That is
    // enough to have the file refused, and with the status of a syntax error.
    std::string binary = "\x1bLua\x51";
    data.Write("data\\compiled.lua", binary + std::string(40, '\0'));
    Start();
    EXPECT_EQ(RunScriptFile(L, "data\\compiled.lua"), 3);
    EXPECT_NE(ConsoleText().find("data\\compiled.lua: precompiled chunks are not accepted"), std::string::npos);
    // dostring of a dumped function: the string library's dump is still reachable.
    EXPECT_EQ(Run("s, t = dostring(string.dump(function() x = 1 end))"), 0);
    EXPECT_EQ(Global("t"), "syntax error");
    // The dumped function would have set x, so nil proves that the chunk did not run.
    EXPECT_EQ(Global("x"), "nil");
    EXPECT_NE(ConsoleText().find("error: (string): precompiled chunks are not accepted"), std::string::npos);
}

TEST_F(ScriptHostTest, PrintCutsceneAndChoice) {
    Start();
    Run("print(1, \"a\", nil)");
    EXPECT_EQ(ConsoleText(), "1anil\n");
    console->ClearOutput();
    std::string line(1000, 'p');
    // The first two texts bring their own line break and print adds the last, so three arguments
    // of 1000 characters make three whole lines.
    Run("print(\"" + line + "\\n\", \"" + line + "\\n\", \"" + line + "\")");
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{line, line, line}));

    // Any number switches the flag on, including 0, and so does a string that reads as a number.
    // Other text, nil and no argument switch it off. The flag holds 1 even for Cutscene(2).
    struct Case {
        const char* code;
        int cutscene;
    } cases[] = {{"Cutscene(0)", 1}, {"Cutscene()", 0}, {"Cutscene(\"3\")", 1}, {"Cutscene(nil)", 0},
                 {"Cutscene(2)", 1}, {"Cutscene(\"x\")", 0}};
    for (const Case& c : cases) {
        Run(c.code);
        EXPECT_EQ(cutsceneActive, c.cutscene) << c.code;
    }
    Run("Choice(1)");
    EXPECT_EQ(choiceOpen, 1);
    Run("Choice()");
    EXPECT_EQ(choiceOpen, 0);
}

TEST_F(ScriptHostTest, ProgramExceptionsCrossDofileAndUpdateUnchanged) {
    // The failure happens two levels down: Update calls dofile, and the inner file calls the C++
    // function. The exception has to cross both levels of Lua.
    data.Write("data\\inner.lua", "LoadBitmap(\"bitmap.tga\")\n");
    Start();
    REGISTER_SCRIPT_FUNCTION(L, "LoadBitmap", ThrowFatal);
    REGISTER_SCRIPT_FUNCTION(L, "Grab", ThrowBadAlloc);
    Run("function Update() dofile(\"data\\\\inner.lua\") after = 1 end");
    lua_getglobal(L, "Update");
    int code = 0;
    EXPECT_EQ(FatalText([&] { ProtectedCall(L, 0, 0); }, &code), "cannot load bitmap.tga");
    EXPECT_EQ(code, Exception::Error);
    // The rest of Update was left out, and the checks below show that the exception was not also
    // treated as a script error: no console line, no log, and nothing kept pending.
    EXPECT_EQ(Global("after"), "nil");
    EXPECT_TRUE(ConsoleLines().empty());
    EXPECT_EQ(ErrorLog(), "");
    EXPECT_EQ(console->state, Console::Closed);
    EXPECT_FALSE(ScriptExceptionPending());

    // An exhausted allocator comes out as the program's own out-of-memory failure.
    EXPECT_EQ(FatalText([&] { Run("call(Grab, {}, \"x\")"); }, &code), "Not enough memory!");
    // The C++ allocation failure does not come out as std::bad_alloc but as the program's
    // exception with its own code.
    EXPECT_EQ(code, Exception::OutOfMemory);
    EXPECT_TRUE(ConsoleLines().empty());
    // The state stays usable.
    EXPECT_EQ(Run("ok = 1"), 0);
    EXPECT_EQ(Global("ok"), "1");
}

TEST_F(ScriptHostTest, ExitIsTheQuitRequest) {
    Start();
    // The quit request leaves the script as an exception as well, so no statement after exit would
    // run, and it prints no error.
    EXPECT_THROW(Run("exit()"), Exception);
    EXPECT_EQ(quitState, 2);
    EXPECT_TRUE(ConsoleLines().empty());
}

// The argument count is taken before anything is pushed. The vector is read from argument 1 on,
// either as a table or as three numbers, and goes back as a new table.
int VectorProbe(lua_State* L) {
    int count = lua_gettop(L);
    double v[3] = {};
    if (!ReadScriptVector(L, v, 1, count)) ScriptArgError(L, "VectorProbe", 1);
    lua_newtable(L);
    SetVectorFields(L, v[0], v[1], v[2]);
    return 1;
}

// Hands the position reader's result straight back, so the cases can show where it is more lenient
// than the vector reader.
int PositionProbe(lua_State* L) {
    Vec3 p;
    ReadPositionArg(L, p, 1, "PositionProbe");
    PushVec3(L, p);
    return 1;
}

// Reads its second argument, which is why the cases pass a 0 in front of the value under test.
int NumberProbe(lua_State* L) {
    lua_pushnumber(L, ScriptCheckNumber(L, "NumberProbe", 2, lua_gettop(L)));
    return 1;
}

TEST_F(ScriptHostTest, VectorAndNumberArguments) {
    Start();
    REGISTER_SCRIPT_FUNCTION(L, "VectorProbe", VectorProbe);
    REGISTER_SCRIPT_FUNCTION(L, "PositionProbe", PositionProbe);
    REGISTER_SCRIPT_FUNCTION(L, "NumberProbe", NumberProbe);
    // The two readers differ on incomplete input. The vector reader refuses a table without z,
    // while the position reader gives 0 0 0 for it and for a plain number, and fails on nil and on
    // a table with x alone.
    struct Case {
        const char* code;
        const char* result;  // "x y z", or "error"
    } cases[] = {
        {"v = VectorProbe({x = 1, y = \"2\", z = 0})", "1 2 0"},
        {"v = VectorProbe(4, 5, 6)", "4 5 6"},
        {"v = VectorProbe(4, 5)", "error"},
        {"v = VectorProbe({x = 1, y = 2})", "error"},
        {"v = VectorProbe({x = 1, y = \"a\", z = 3})", "error"},
        {"v = PositionProbe({x = 1, y = 2, z = 3})", "1 2 3"},
        {"v = PositionProbe({x = 1, y = 2})", "0 0 0"},
        {"v = PositionProbe(7)", "0 0 0"},
        {"v = PositionProbe(nil)", "error"},
        {"v = PositionProbe({x = 1})", "error"},
        {"v = {x = NumberProbe(0, 0), y = NumberProbe(0, \"2.5\"), z = 0}", "0 2.5 0"},
        {"v = {x = NumberProbe(0, \"q\"), y = 0, z = 0}", "error"},
        {"v = {x = NumberProbe(0), y = 0, z = 0}", "error"},
    };
    for (const Case& c : cases) {
        // The result is cleared before each case, so a value from the one before cannot pass for
        // this one's.
        Run("v = nil");
        int status = Run(c.code);
        std::string got = "error";
        if (status == 0) got = Global("v") == "nil" ? "nil" : "";
        if (status == 0) {
            Run("s = v.x .. ' ' .. v.y .. ' ' .. v.z");
            got = Global("s");
        }
        EXPECT_EQ(got, c.result) << c.code;
    }
    // Vector results hold exactly three fields.
    Run("v = PositionProbe({x = 1, y = 2, z = 3, w = 4}) n = 0 for k in pairs(v) do n = n + 1 end");
    // The additional field w is not carried over to the result.
    EXPECT_EQ(Global("n"), "3");
}

TEST_F(ScriptHostTest, MacroFileProblemsReachAlert) {
    // The fourth line belongs to no macro. It is reported with its number while SAY, defined
    // before it, stays usable, as the last check of this test shows.
    data.Write("data\\lua_scripts\\def.lua", "function SAY(who)\nprint(!who)\nendf\nthis line ends it\n");
    data.Write("data\\cut.lua", "first = 1\nSAY \"x\"\nsecond = 1\n");
    Start();
    std::string shown = ConsoleText();
    EXPECT_NE(shown.find("data\\lua_scripts\\def.lua, line 4:"), std::string::npos) << shown;
    EXPECT_EQ(RunScriptFile(L, "data\\cut.lua"), 0);
    // The file runs up to the faulty macro call and is cut there: first is set, second is not, and
    // the status is still 0.
    EXPECT_EQ(Global("first"), "1");
    EXPECT_EQ(Global("second"), "nil");
    EXPECT_NE(ConsoleText().find("data\\cut.lua, line 2: macro SAY used without \"(\""), std::string::npos)
        << ConsoleText();
    EXPECT_NE(LogCapture::Text().find("data\\cut.lua, line 2:"), std::string::npos);
    Run("SAY_result = 0");
    // Macros work in strings given to dostring too: the argument 7 takes the place of !who.
    EXPECT_EQ(Run("dostring(\"SAY(7)\")"), 0);
    EXPECT_EQ(ConsoleLines().back(), "7");
}

TEST_F(ScriptHostTest, ClosingTwiceAndRestarting) {
    Start();
    Run("kept = 1");
    InitScripting();  // closes the first state
    // The fixture's pointer still refers to the closed state and must be taken anew before Global
    // can be used.
    L = scriptState;
    EXPECT_EQ(Global("kept"), "nil");
    CloseScripting();
    // The second close finds no state and must do nothing. The sprite tag belongs to a state, so
    // it is 0 again afterwards.
    CloseScripting();
    EXPECT_EQ(scriptState, nullptr);
    EXPECT_EQ(spriteTag, 0);
}

}  // namespace

namespace {

// Reads a source file unchanged, in binary, from two directories above the test data. A file that
// cannot be read gives an empty string.
std::string ReadSource(const char* relative) {
    std::ifstream in(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / relative,
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ScriptHostTest, DemoMainScriptStarts) {
    // Only the two scripts are copied and none of the images, so the test also covers the demo's
    // start without its font.
    data.Write("data\\lua_scripts\\def.lua", ReadSource("data/lua_scripts/def.lua"));
    data.Write("data\\lua_scripts\\_main.lua", ReadSource("data/lua_scripts/_main.lua"));
    Start();
    RegisterScriptFunctions();  // the title's texts go through the game's GUI functions
    ASSERT_NE(scriptMacros, nullptr);
    // Standard error is captured only around the main script, and the capture is ended before any
    // check can print to it.
    testing::internal::CaptureStderr();
    const int status = RunScriptFile(L, "data\\lua_scripts\\_main.lua");
    const std::string logged = testing::internal::GetCapturedStderr();
    guiManager.Clear();  // the title window
    EXPECT_EQ(status, 0) << ConsoleText();
    // Nothing on the console, which would draw over the title screen; its notes go to standard error.
    EXPECT_EQ(ConsoleText(), "");
    EXPECT_NE(logged.find("Veltor: main script started\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("data\\fonts\\default.tga is missing"), std::string::npos) << logged;
    // Both functions must also run without the images. Update is called once, which the counter
    // below confirms.
    for (const char* name : {"Update", "Render"}) {
        lua_getglobal(L, name);
        EXPECT_EQ(ProtectedCall(L, 0, 0), 0) << name;
    }
    EXPECT_EQ(Global("updates"), "1");
    EXPECT_EQ(Global("demoStarted"), "1");
}

}  // namespace
