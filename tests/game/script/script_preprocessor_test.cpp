/*
 * Tests the macro step that script text passes through before Lua sees it. A definition file is
 * written to the data folder and built into a linked list of macros, and script text is then
 * loaded against that list with its calls expanded. Faults are reported through the log, so the
 * tests compare both the returned text and what was captured. Two scanners that split text into
 * tokens and arguments are also driven directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/data_folder.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/file_stream.h"
#include "foundation/text/utf8_text.h"
#include "game/script/script_preprocessor.h"
#include "game/script_fixture.h"

namespace {

constexpr const char* kDefPath = "data\\lua_scripts\\def.lua";

class ScriptPreprocessorTest : public ScriptTest {
protected:
    void TearDown() override {
        FreeScriptMacros(macros);
        ScriptTest::TearDown();
    }
    // May be called repeatedly in one test: the previous list is freed before the pointer is
    // overwritten, since the fixture is its only owner.
    void Define(const std::string& text) {
        data.Write(kDefPath, text);
        FreeScriptMacros(macros);
        macros = BuildScriptMacros(kDefPath);
    }
    // The script text is passed in directly; the path serves to name the script in reported
    // messages.
    std::string Load(const std::string& script, const char* path = "data\\s.lua") {
        return LoadLuaText(script, macros, path);
    }
    // Head of the owned list, newest definition first. It stays null in tests that never call
    // Define, so FreeScriptMacros must accept null.
    ScriptMacro* macros = nullptr;
};

const char kSay[] = "function SAY(who, what)\nprint(!who, !what)\nendf\n";

TEST_F(ScriptPreprocessorTest, ExpandsCallsAtTheStartOfALine) {
    Define(kSay);
    ASSERT_NE(macros, nullptr);
    EXPECT_EQ(macros->body, "do print(!who, !what)  end");
    // Arguments are matched to parameters by position: missing ones become nil and surplus ones
    // are dropped. In the quoted case the arguments are "a then b" then 2; the body's own comma
    // and space rejoin the first two, and the 2 is lost.
    struct Case {
        const char* line;
        const char* expanded;
    } cases[] = {
        {"SAY(x, 1)\n", "do print(x, 1)  end\n"},
        {"  \tSAY(x)   -- trailing text is lost\n", "do print(x, nil)  end\n"},
        {"SAY()\n", "do print(nil, nil)  end\n"},
        {"SAY(f(1,2), 3)\n", "do print(f(1,2), 3)  end\n"},
        {"SAY(\"a,b\", 2)\n", "do print(\"a, b\")  end\n"},  // quotes do not protect commas
        {"SAY(a, b, c, d)\n", "do print(a, b)  end\n"},
        {"SAY(x, )\n", "do print(x, nil)  end\n"},
        {"y = SAY(x, 1)\n", "y = SAY(x, 1)\n"},
        {"SAY(x 1\n", "SAY(x 1\n"},          // unclosed call stays as written
        {"SAY(, 1)\n", "SAY(, 1)\n"},        // a comma where an argument belongs
        {"SAYING(1)\n", "SAYING(1)\n"},
        {"-- SAY(1)\n", "-- SAY(1)\n"},
        {"print(1)\r\n", "print(1)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.line), c.expanded) << c.line;
}

TEST_F(ScriptPreprocessorTest, BodySyntax) {
    Define("// a comment before\n"
           "function BANG(a)\n"
           "  -- a comment line is not part of the body\n"
           "x = \"!!\" if !a != 2 then y = !b end !\n"
           "endf\n"
           "function TAIL()\n"
           "print(1) -- note\n"
           "endf\n"
           "function BANG(z)\n"
           "z = !z\n"
           "endf\n");
    EXPECT_EQ(Load("TAIL()\n"), "do print(1) -- note  end\n");
    // The later BANG hides the earlier one.
    EXPECT_EQ(Load("BANG(3)\n"), "do z = 3  end\n");
    // The list runs BANG(z), TAIL, BANG(a), so the hidden first definition is two links on.
    ASSERT_NE(macros->next->next, nullptr);
    ScriptMacro& first = *macros->next->next;
    // A script call would reach the later BANG, so the argument is set by hand and the macro
    // expanded directly.
    first.params[0].argument = "v";
    std::string out;
    ExpandScriptMacros(first, out);
    // A doubled ! gives one, != stays whole, the unknown !b expands to nothing, and the lone ! at
    // the end disappears.
    EXPECT_EQ(out, "do x = \"!\" if v != 2 then y =  end   end");
}

TEST_F(ScriptPreprocessorTest, MacroNameWithoutParenthesisEndsTheScriptAndIsReported) {
    Define(kSay);
    // Unlike an unclosed call, which is kept as written, this drops the macro's line and
    // everything after it.
    EXPECT_EQ(Load("a = 1\nSAY x\nb = 2\n", "data\\cut.lua"), "a = 1\n");
    EXPECT_NE(LogCapture::Text().find("data\\cut.lua, line 2: macro SAY used without \"(\""), std::string::npos)
        << LogCapture::Text();
}

TEST_F(ScriptPreprocessorTest, MalformedMacroFilesStopAndReport) {
    struct Case {
        const char* file;
        const char* names;  // newest first
        // Line the report must name, counted from 1.
        int line;
    } cases[] = {
        {"function A()\nendf\nnot a header\nfunction B()\nendf\n", "A", 3},
        {"function A()\nendf\nfunction B x\nendf\n", "B A", 3},
        {"function A(p q)\nendf\n", "A", 1},
        {"function A(p,,q)\nendf\n", "A", 1},
        {"function A(\nendf\n", "A", 1},
        {"function A()\nfunction B()\nendf\n", "A", 2},
        {"function\n", "", 1},
    };
    for (const Case& c : cases) {
        // Several cases expect the same line number, so an earlier report left in the log could
        // satisfy a later case.
        LogCapture::Text().clear();
        Define(c.file);
        std::string names;
        for (ScriptMacro* m = macros; m; m = m->next) names += (names.empty() ? "" : " ") + m->name;
        EXPECT_EQ(names, c.names) << c.file;
        std::string where = std::string(kDefPath) + ", line " + std::to_string(c.line) + ":";
        EXPECT_NE(LogCapture::Text().find(where), std::string::npos) << c.file << LogCapture::Text();
    }
    // A well-formed file reports nothing; a missing one gives no macros.
    LogCapture::Text().clear();
    Define("\n-- comment\nfunction A(p, q)\nendf\n");
    EXPECT_EQ(macros->params.size(), 2u);
    EXPECT_EQ(LogCapture::Text(), "");
    EXPECT_EQ(BuildScriptMacros("data\\lua_scripts\\none.lua"), nullptr);
}

TEST_F(ScriptPreprocessorTest, Utf8MarkIsDroppedAndLoggedOnce) {
    data.Write("data\\u.lua", "\xEF\xBB\xBFx = 1\n");
    std::string text;
    ASSERT_TRUE(LoadScriptFile("data\\u.lua", nullptr, text));
    EXPECT_EQ(text, "x = 1\n");
    EXPECT_EQ(utf8Text, 1);
    ASSERT_TRUE(LoadScriptFile("data\\u.lua", nullptr, text));
    // Exact equality after two loads shows that the second added no message; utf8Text must return
    // to 0 before another is logged.
    EXPECT_EQ(LogCapture::Text(), "UTF8 (LoadLuaFile on loading file \"data\\u.lua\")\n");
    EXPECT_FALSE(LoadScriptFile("data\\missing.lua", nullptr, text));

    // The same through a memory stream, without a name; the host runs such a script.
    utf8Text = 0;
    LogCapture::Text().clear();
    FileStream stream;
    std::string bytes = "\xEF\xBB\xBFy = 2";
    stream.OpenMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(LoadLuaFile(stream, nullptr, nullptr), "y = 2");
    EXPECT_EQ(LogCapture::Text(), "UTF8 (LoadLuaFile)\n");

    Start();
    EXPECT_EQ(RunScriptFile(L, "data\\u.lua"), 0);
    EXPECT_EQ(Global("x"), "1");
}

TEST_F(ScriptPreprocessorTest, LongLinesStayWhole) {
    Define(kSay);
    std::string argument(6000, 'a');
    EXPECT_EQ(Load("SAY(" + argument + ")\n"), "do print(" + argument + ", nil)  end\n");
    std::string plain = "x = '" + std::string(9000, 'b') + "'\n";
    // Two long lines in a row also check that the second starts exactly where the first ended.
    EXPECT_EQ(Load(plain + plain), plain + plain);
}

TEST_F(ScriptPreprocessorTest, Tokens) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"  function SAY(a, b)", {"function", "SAY", "(", "a", ",", "b", ")"}},
        {"x.y{}", {"x", ".", "y", "{", "}"}},
        {"\"say \"\"hi\"\"\" rest", {"\"say \"hi\"\"", "rest"}},
        {"\"open", {"\"open"}},
        {"a // comment\nb", {"a", "b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        std::string token;
        // Each call returns the position to resume from, and null once no token is left, which
        // ends the loop.
        for (const char* p = c.text; (p = NextMacroToken(token, p));) got.push_back(token);
        EXPECT_EQ(got, c.tokens) << c.text;
    }
    std::vector<std::string> args;
    std::string token;
    for (const char* p = " f(1, (2)) , \"x,y\" )"; (p = NextMacroArgument(token, p));) args.push_back(token);
    // Commas inside nested parentheses do not split, but those inside quotes do. Leading spaces
    // are skipped while trailing ones stay in the argument.
    EXPECT_EQ(args, (std::vector<std::string>{"f(1, (2)) ", ",", "\"x", ",", "y\" ", ")"}));
}

}  // namespace
