// The settings, high-score and mini-game functions through the game's table: the switches and the
// ident, the high-score and mini-game files byte for byte, and files a script may not reach.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/text/localisation.h"
#include "game/bindings/script_bindings.h"
#include "game/bindings/script_settings.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Checks the script's settings, score and mini-game functions by their printed results and by the
// exact bytes they leave on disk. The fixture resets the global switches, makes the saves folder
// and defines a Lua helper, Keys, that flattens a returned table into text. Bytes does the same
// for a file, as hex. The step tables work on files and switches that persist from row to row, so
// each expectation includes the effect of the rows above it.
class ScriptSettingsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // These globals outlive a test, so each test starts from known values. The switches test
        // reads them first: Difficulty() must give 2 and AutoSave() 1.
        localIdent.clear();
        localIdentNumber = 1;
        repairMode = 0;
        gcEditor = gcFullStart = gcFullBalance = 0;
        scriptDifficulty = 2;
        scriptAutoSave = 1;
        fs::create_directories(userDir / "saves");
        Start();
        RegisterScriptFunctions();
        // Keys returns 'none' for nil and an empty string for an empty table, so a test can tell
        // no result from a result with no entries.
        ASSERT_EQ(luaL_dostring(L,
                                "function Keys(t)\n"
                                "  if t == nil then return 'none' end\n"
                                "  local s = ''\n"
                                "  for k, v in pairs(t) do s = s .. k .. '=' .. v .. ';' end\n"
                                "  return s\n"
                                "end"),
                  0);
    }
    void TearDown() override {
        localIdent.clear();
        repairMode = 0;
        ScriptTest::TearDown();
    }

    // The file's bytes as hex, a space after every four; "missing" when there is no file.
    static std::string Bytes(const fs::path& path) {
        // Binary mode keeps the bytes as stored, without line-end conversion. An empty file gives
        // an empty string, which stays distinct from "missing".
        std::ifstream in(path, std::ios::binary);
        if (!in) return "missing";
        std::string text;
        int count = 0;
        for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
            if (count && count % 4 == 0) text += ' ';
            char hex[3];
            // Without the cast, a byte such as 0x80 would be negative where char is signed, print
            // as ffffff80 and be cut to "ff" by the three-character buffer.
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*it));
            text += hex;
            ++count;
        }
        return text;
    }
};

TEST_F(ScriptSettingsTest, SwitchesIdentAndItemModeWord) {
    // A number sets a switch and any non-zero value is kept as 1, while a string leaves GCEditor
    // as it was. Difficulty does convert a string, cutting '3.7' to 3. SetIdent keeps the first
    // nine letters and cuts 3.9 to 3, and the later failed SetIdent('x') changes neither.
    const EvalCase cases[] = {
        {"GCDemo()", "nil"},
        {"GCEditor()", "nil"},
        {"GCEditor(1)", "1"},
        {"GCEditor('0')", "1"},  // no number: unchanged
        {"GCEditor(0)", "nil"},
        {"GCFullStart(2)", "1"},
        {"GCFullBalance()", "nil"},
        {"SetBeginTrn('x')", "none"},
        {"Difficulty()", "2"},
        {"Difficulty('3.7')", "3"},
        {"AutoSave()", "1"},
        {"AutoSave(0)", "nil"},
        {"GetIdent()", "none"},
        {"SetIdent('abcdefghijkl', 3.9)", "none"},
        {"GetIdent()", "'abcdefghi' 3"},
        {"SetIdent('x')", "bad argument #2 to \"SetIdent\""},
        {"RepairMode()", "none"},
        {"RepairMode(5)", "1"},
        {"RepairMode(0)", "none"},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
    EXPECT_EQ(localIdent, "abcdefghi");
    EXPECT_EQ(gcFullStart, 1);

    // The item screens keep their own bits in the same word; the script sets the whole word.
    repairMode = 4;
    // With only the bit of value 4 set, the mode reads as off. Setting 1 then gives 1 and not 5,
    // so the other bits are lost.
    EXPECT_EQ(Eval(L, "RepairMode()"), "none");
    EXPECT_EQ(Eval(L, "RepairMode(1)"), "1");
    EXPECT_EQ(repairMode, 1u);
}

TEST_F(ScriptSettingsTest, HighScoreFilesByteForByte) {
    // A file is three little-endian entries of four bytes, best first, with -1 marking an empty
    // place: ffffffff as an integer, 000080bf as a float. The result is the place taken, or none.
    // A newcomer goes behind its equals, so the second 10 comes second, and one more finds no room
    // after 11, 10, 10. -5 is below even an empty place, while -0.5 beats -1 and takes the third.
    // A pair is packed with its first value in the high half, so (7, 4) is 0x00070004.
    const struct {
        const char* call;
        const char* result;
        const char* file;
        const char* bytes;
    } steps[] = {
        {"AddHighScore('hs', 10)", "1", "hs", "0a000000 ffffffff ffffffff"},
        {"AddHighScore('hs', 10)", "2", "hs", "0a000000 0a000000 ffffffff"},
        {"AddHighScore('hs', -5)", "none", "hs", "0a000000 0a000000 ffffffff"},
        {"AddHighScore('hs', 11.9)", "1", "hs", "0b000000 0a000000 0a000000"},
        {"AddHighScore('hs', 10)", "none", "hs", "0b000000 0a000000 0a000000"},
        {"AddHighScoreFloat('hf', 0)", "1", "hf", "00000000 000080bf 000080bf"},
        {"AddHighScoreFloat('hf', 2.5)", "1", "hf", "00002040 00000000 000080bf"},
        {"AddHighScoreFloat('hf', -0.5)", "3", "hf", "00002040 00000000 000000bf"},
        {"AddHighScore2('hp', 7, 4)", "1", "hp", "04000700 ffffffff ffffffff"},
        {"AddHighScore2('hp', 5, 1)", "1", "hp", "01000500 04000700 ffffffff"},  // 4 beats 3
        {"AddHighScore2('hp', 6, 2)", "1", "hp", "02000600 01000500 04000700"},  // equal: 6 beats 5
        {"AddHighScore2('hp', 3, 3)", "none", "hp", "02000600 01000500 04000700"},
        {"AddHighScore2('hp', 65541, 65537)", "3", "hp", "02000600 01000500 01000500"},  // (5, 1): behind its equal
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Eval(L, step.call), step.result) << step.call;
        EXPECT_EQ(Bytes(data.dir / step.file), step.bytes) << step.call;
    }
    EXPECT_EQ(Eval(L, "Keys(GetHighScores('hs'))"), "'1=11;2=10;3=10;'");
    // The -0.5 is in the file's third place but is not listed, so a negative score can be stored
    // without ever being reported here.
    EXPECT_EQ(Eval(L, "Keys(GetHighScoresFloat('hf'))"), "'1=2.5;2=0;'");
    EXPECT_EQ(Eval(L, "Keys(GetHighScores('nothing'))"), "''");
    // Reading scores must not create the file.
    EXPECT_EQ(Bytes(data.dir / "nothing"), "missing");
}

TEST_F(ScriptSettingsTest, ShortHighScoreFilesGiveTheEntriesTheyHold) {
    // The lengths are given because the text contains zero bytes, at which a plain C string would
    // end. "five" holds one whole entry and one stray byte, "emptyfirst" an empty entry and a
    // partial one, and "long" one entry more than is read.
    data.Write("five", std::string("\x07\x00\x00\x00\x09", 5));
    data.Write("emptyfirst", std::string("\xff\xff\xff\xff\x05\x00\x00", 7));
    data.Write("long", std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00", 16));
    EXPECT_EQ(Eval(L, "Keys(GetHighScores('five'))"), "'1=7;'");
    EXPECT_EQ(Eval(L, "Keys(GetHighScores('emptyfirst'))"), "''");
    EXPECT_EQ(Eval(L, "Keys(GetHighScores('long'))"), "'1=1;2=2;3=3;'");
    // Written back whole, as three entries.
    EXPECT_EQ(Eval(L, "AddHighScore('five', 8)"), "1");
    // The new 8 goes before the 7 that was read, the stray fifth byte is gone, and the unused
    // place is filled with -1.
    EXPECT_EQ(Bytes(data.dir / "five"), "08000000 07000000 ffffffff");
    EXPECT_EQ(Eval(L, "GetHighScores()"), "bad argument #1 to \"GetHighScores\"");
    EXPECT_EQ(Eval(L, "AddHighScore('five')"), "bad argument #2 to \"AddHighScore\"");
}

TEST_F(ScriptSettingsTest, ScoresKeptInTheUsersFolderLoadAgain) {
    // An absolute path is accepted here because it lies in the user's saves folder.
    const std::string file = (userDir / "saves" / "best").string();
    EXPECT_EQ(Eval(L, "AddHighScore('" + file + "', 42)"), "1");
    EXPECT_EQ(Bytes(file), "2a000000 ffffffff ffffffff");
    EXPECT_EQ(Eval(L, "Keys(GetHighScores('" + file + "'))"), "'1=42;'");
}

TEST_F(ScriptSettingsTest, FilesOutsideTheAllowedPlacesAreRefused) {
    TempFolder outside("veltor_outside");
    const std::string file = (fs::path(outside.path) / "scores").string();
    const std::string calls[] = {"AddHighScore('" + file + "', 1)", "AddHighScoreFloat('" + file + "', 1)",
                                 "AddHighScore2('" + file + "', 1, 0)", "GetHighScores('" + file + "')",
                                 "GetHighScoresFloat('" + file + "')", "AddHighScore('../up', 1)"};
    // Typed on the console, each is refused there as well as in the log, naming the function and the path.
    for (const std::string& call : calls) {
        // The function's name is cut from the call itself, up to the bracket, so the expected
        // message follows whichever function the row calls.
        const std::string function = call.substr(0, call.find('('));
        const std::string path = call.find("../up") != std::string::npos ? "../up" : file;
        ExpectToldOnConsoleAndInLog(call, function + ": \"" + path + "\" is refused: scripts keep their files only");
    }
    // The refused writes must leave no file behind, neither in the outside folder nor one level
    // above the data folder.
    EXPECT_EQ(Bytes(file), "missing");
    EXPECT_EQ(Bytes(data.dir / ".." / "up"), "missing");
    // A refused file reads as a missing one: the scores come back as an empty table.
    for (const char* function : {"GetHighScores", "GetHighScoresFloat"})
        EXPECT_EQ(Eval(L, std::string("Keys(") + function + "('" + file + "'))"), "''") << function;
}

TEST_F(ScriptSettingsTest, MiniGameFileByteForByte) {
    const fs::path file = userDir / "saves" / "mg_av";
    // Without the saved-games folder there is nowhere to keep it: no game is available.
    LogCapture::Text().clear();
    EXPECT_EQ(Eval(L, "Keys(GetMiniGamesAvailable())"), "''");
    EXPECT_EQ(Eval(L, "SetMiniGameAvailable(1)"), "none");
    EXPECT_NE(LogCapture::Text().find("refused"), std::string::npos);

    // The functions find their folder through this Lua global. Until it is set, the write is
    // refused, even though the folder itself exists.
    ASSERT_EQ(luaL_dostring(L, "gc_savedGamesDir = 'saves'"), 0);
    EXPECT_EQ(Eval(L, "Keys(GetMiniGamesAvailable())"), "''");
    // The file has one byte for each of games 1 to 5. Leaving the value out stores 1, as does 'x',
    // while nil stores 0. Numbers are cut to a whole byte: 7.8 becomes 7, and 258 becomes 2, which
    // is 258 - 256. Games 0 and 6 are ignored without an error.
    const struct {
        const char* call;
        const char* bytes;
    } steps[] = {
        {"SetMiniGameAvailable(3)", "00000100 00"},
        {"SetMiniGameAvailable(3, nil)", "00000000 00"},
        {"SetMiniGameAvailable(6, 1)", "00000000 00"},
        {"SetMiniGameAvailable(0, 1)", "00000000 00"},
        {"SetMiniGameAvailable(2, 7.8)", "00070000 00"},
        {"SetMiniGameAvailable(5, 258)", "00070000 02"},
        {"SetMiniGameAvailable(1, 'x')", "01070000 02"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Eval(L, step.call), "none") << step.call;
        EXPECT_EQ(Bytes(file), step.bytes) << step.call;
    }
    // Games whose byte is 0 are left out, so the keys have gaps.
    EXPECT_EQ(Eval(L, "Keys(GetMiniGamesAvailable())"), "'1=1;2=7;5=2;'");
    EXPECT_EQ(Eval(L, "SetMiniGameAvailable()"), "bad argument #1 to \"SetMiniGameAvailable\"");

    // A short file gives the bytes it holds; the next write makes it whole.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string("\x00\x04", 2);
    EXPECT_EQ(Eval(L, "Keys(GetMiniGamesAvailable())"), "'2=4;'");
    EXPECT_EQ(Eval(L, "SetMiniGameAvailable(4, 9)"), "none");
    // The 4 that was read for game 2 is kept, game 4 gets its 9, and the bytes the short file
    // lacked become 0.
    EXPECT_EQ(Bytes(file), "00040009 00");
}

TEST(CompareScorePairTest, DifferenceFirstThenFirstValue) {
    const auto pair = [](uint32_t first, uint32_t second) { return first << 16 | second; };
    // The difference decides first: 5 - 1 is 4 and beats 7 - 4, which is 3, although 7 is the
    // larger first value. On equal differences the larger first value wins, as in the next line.
    EXPECT_GT(CompareScorePair(pair(5, 1), pair(7, 4)), 0);
    EXPECT_GT(CompareScorePair(pair(6, 2), pair(5, 1)), 0);
    EXPECT_EQ(CompareScorePair(pair(5, 1), pair(5, 1)), 0);
    // The difference is signed: 0 - 65535 is far below 1, where unsigned arithmetic would make it
    // huge and turn the order round.
    EXPECT_LT(CompareScorePair(pair(0, 65535), pair(1, 0)), 0);
}

}  // namespace
