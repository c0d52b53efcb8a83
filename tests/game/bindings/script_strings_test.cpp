// The string functions of the game's script globals, in both text modes: searching, comparing,
// cutting, letter case with its cut, letters and lengths, path splitting, packing 16-bit halves and
// the name table.

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/utf8_text.h"
#include "game/script/to_table.h"
#include "game/bindings/script_bindings.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"

namespace {

// Runs the string functions and the name table through the script and compares the printed
// results. The global utf8Text selects whether text is handled as single bytes or as UTF-8
// characters, and the functions read it at each call. The name table is global too, so it is
// emptied before and after every test, and the text mode goes back to 0.
class ScriptStringsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        toTable.pairs.clear();
        Start();
        RegisterScriptFunctions();
    }
    void TearDown() override {
        toTable.pairs.clear();
        utf8Text = 0;
        ScriptTest::TearDown();
    }
};

struct TextModeCase {
    int utf8;  // -1: the same in both modes
    const char* expression;
    const char* expected;
};

// Some rows pin less obvious rules. strchr looks for the first character of its second argument
// alone, so 'xb' is not found in 'abc'. StrCutSubStr removes one occurrence: 'abcabc' becomes
// 'aabc'. ShortToInt takes the high half first and keeps 16 bits of each, so (1, 65538) is 1 *
// 65536 + 2. Changing case cuts the text to 1023 bytes in mode 0 but 1023 characters in mode 1.
TEST_F(ScriptStringsTest, StringFunctionsInBothTextModes) {
    // "\197\188" is ż (U+017C) and "\197\187" Ż in UTF-8; "\185" ą, "\165" Ą, "\154" š, "\138" Š,
    // "\233" é and "\201" É in Windows-1250.
    const TextModeCase cases[] = {
        {-1, "strchr('abcb', 'b')", "2"},
        {-1, "strchr('abc', 'xb')", "none"},
        {-1, "strchr('abc', 'cx')", "3"},
        {-1, "strchr('abc', '')", "none"},
        {-1, "StrCmp('a', 'b')", "-1"},
        {-1, "StrCmp('b', 'a')", "1"},
        {-1, "StrCmp('', '')", "0"},
        {-1, "StrCmp('ab', 'abc')", "-1"},
        {-1, "StrCmp('\\233', 'z')", "1"},
        {-1, "StrCutSubStr('abcabc', 'bc')", "'aabc'"},
        {-1, "StrCutSubStr('abc', 'x')", "nil"},
        {-1, "CutFileExt('data\\\\a.b\\\\c.txt')", "'data\\a.b\\c'"},
        {-1, "CutFileExt('a.b\\\\c')", "'a.b\\c'"},
        {-1, "ExtractFileExt('a\\\\b.tar.gz')", "'gz'"},
        {-1, "ExtractFileExt('abc')", "''"},
        {-1, "ExtractFileName('data\\\\x\\\\y.lua')", "'y.lua'"},
        {-1, "ExtractFileName('data\\\\x\\\\y.lua', 0)", "'y'"},
        {-1, "IntToShort(65537)", "1 1"},
        {-1, "IntToShort(-1)", "65535 65535"},
        {-1, "ShortToInt(65535, 65535)", "-1"},
        {-1, "ShortToInt(1, 65538)", "65538"},
        {-1, "GetLetter('abc', 2)", "'b' 1"},
        {-1, "GetLetter('abc', 9)", "none"},
        {-1, "GetLetter('abc', 0)", "'a' 1"},
        {-1, "GetLetter('abc')", "'a' 1"},
        {-1, "GetLetter('abc', 3.9)", "'c' 1"},
        {-1, "SLen(string.rep('a', 5000))", "5000"},
        {-1, "CharUpper('abc-XyZ')", "'ABC-XYZ'"},
        {-1, "StrCmp('a')", "bad argument #2 to \"StrCmp\""},
        {-1, "GetLetter()", "bad argument #1 to \"GetLetter\""},
        {0, "GetLetter('\\197\\188x', 1)", "'\xC5' 1"},
        {0, "SLen('\\197\\188a')", "3"},
        {0, "CharUpper('abc\\185\\154\\233')", "'ABC\xA5\x8A\xC9'"},
        {0, "CharLower('\\165\\138\\201\\215Q')", "'\xB9\x9A\xE9\xD7q'"},
        {0, "SLen(CharUpper(string.rep('a', 1100)))", "1023"},
        {1, "GetLetter('\\197\\188x', 1)", "'\xC5\xBC' 2"},
        {1, "GetLetter('\\197\\188x', 2)", "'\xBC' 1"},   // inside the character
        {1, "GetLetter('a\\226\\130', 2)", "'\xE2\x82' 2"},  // cut short by the end
        {1, "GetLetter('a\\226', 2)", "'\xE2' 1"},
        {1, "SLen('\\197\\188a')", "2"},
        {1, "SLen(string.rep('\\197\\188', 3000))", "3000"},
        {1, "CharUpper('a\\197\\188\\195\\169')", "'A\xC5\xBB\xC3\x89'"},
        {1, "CharLower('\\197\\187Q\\226\\130\\172')", "'\xC5\xBCq\xE2\x82\xAC'"},
        {1, "SLen(CharLower(string.rep('\\197\\187', 1100)))", "1023"},
    };
    for (const TextModeCase& c : cases) {
        for (int mode = 0; mode <= 1; ++mode) {
            // Rows marked -1 run in both modes, and the others are skipped in the mode they are
            // not written for.
            if (c.utf8 >= 0 && c.utf8 != mode) continue;
            utf8Text = mode;
            EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression << " in mode " << mode;
        }
    }
}

TEST_F(ScriptStringsTest, NameTableFindsSortedNamesWithoutRegardToCase) {
    // The number 3.7 is stored as 3, and TOAdd(9) without a name is stored under the empty one,
    // which is why finding '' gives 9. The sort comes after the last add and before the first
    // search.
    ASSERT_EQ(Run("TOAdd(5, 'Beta') TOAdd(3.7, 'alpha') TOAdd(9) TOSort()"), 0);
    EXPECT_EQ(Eval(L, "TOFind('ALPHA')"), "3");
    EXPECT_EQ(Eval(L, "TOFind('beta')"), "5");
    EXPECT_EQ(Eval(L, "TOFind('')"), "9");
    EXPECT_EQ(Eval(L, "TOFind('gamma')"), "none");
    EXPECT_EQ(Eval(L, "TOFind()"), "bad argument #1 to \"TOFind\"");
}

}  // namespace
