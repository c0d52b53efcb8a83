/*
 * Checks the table that maps keys to texts: how its files are parsed, how a later file overrides
 * an earlier one, what a lookup does with an identifier or a miss, and how a language's folder is
 * loaded. Most tests write their input through the fixture's data folder, load it, and then
 * compare the texts, the fatal text or the captured log. Loading also changes global state, so the
 * fixture resets the identifier, the UTF-8 flag and the shared strings after each test.
 */
#include "foundation/text/localisation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/data_folder.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/logging/missing_lookup.h"
#include "support/missing_lookups.h"
#include "foundation/text/utf8_text.h"
#include "support/fatal_text.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace {
class LocalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A byte order mark in a loaded file sets this global, so a test that expects 0 has to
        // start from 0.
        utf8Text = 0;
    }
    void TearDown() override {
        localIdent.clear();
        utf8Text = 0;
        localStrings.Clear();
    }
    // Gives the fatal text of loading body, or kNoFatalError if it loads. Keys from a body that
    // loads stay in the table for the rest of the test.
    std::string AddError(const std::string& body) {
        data.Write("data\\bad.txt", body);
        return FatalText([&] { table.Add("data\\bad.txt"); });
    }

    DataFolder data;
    Local table;
    CaptureLog log;
    // Declared after log, so it is built later and destroyed earlier than the object it points
    // debugLog at.
    ScopedValue<Log*> logInUse{debugLog, &log};
    ScopedValue<std::string> folder{languageFolder, "data\\local\\pl\\"};
};

TEST_F(LocalTest, ReadsKeysAndTexts) {
    // Comments, empty lines and lines of blanks are skipped, text after the closing quote is
    // ignored, and the last line needs no line break.
    data.Write("data\\s.txt",
               "// comment line\n"
               "\n"
               "   \t\n"
               "msg.hello = \"Hello, world\" trailing ignored\r\n"
               "a.b = <>Hi\n"
               "c = \"x<>y<>z\" // the first <> only\n"
               "quoted = \"say \"\"yes\"\"\"\n"
               "dup = first\n"
               "DUP = second");
    table.Add("data\\s.txt");
    EXPECT_STREQ(table.Get("MSG.HELLO"), "Hello, world");
    // The first <> becomes a voice tag made from the key, so a.b gives <voices\a.b.wav>; a second
    // <> stays as written.
    EXPECT_STREQ(table.Get("a.b"), "<voices\\a.b.wav>Hi");
    EXPECT_STREQ(table.Get("c"), "x<voices\\c.wav>y<>z");
    EXPECT_STREQ(table.Get("quoted"), "say \"yes\"");
    const char* found = nullptr;
    // Letter case does not tell keys apart, so DUP replaces dup and five keys remain: msg.hello,
    // a.b, c, quoted and dup.
    EXPECT_STREQ(table.Get("dup", true, &found), "second");
    EXPECT_STREQ(found, "DUP");  // the key as last set
    EXPECT_EQ(table.Count(), 5u);
    EXPECT_EQ(utf8Text, 0);
}

TEST_F(LocalTest, MalformedLinesAreFatal) {
    // Lines are counted from 1, and the data shown is the raw line with its line break.
    EXPECT_EQ(AddError("ok = 1\nkey text\n"),
              "File format error!\n  File: \"data\\bad.txt\"\n  Line number: 2\n  Data: \"key text\n\"");
    EXPECT_EQ(AddError("key =   // no text\n"),
              "File format error!\n  File: \"data\\bad.txt\"\n  Line number: 1\n  Data: \"key =   // no text\n\"");
    EXPECT_EQ(AddError("lonely"), "File format error!\n  File: \"data\\bad.txt\"\n  Line number: 1\n  Data: \"lonely\"");
    // These two lines pin the longest key: 1024 characters are refused, 1023 are taken.
    EXPECT_NE(AddError(std::string(1024, 'k') + " = x").find("Line number: 1"), std::string::npos);
    EXPECT_EQ(AddError(std::string(1023, 'k') + " = x"), kNoFatalError);
    EXPECT_EQ(FatalText([&] { table.Add("data\\missing.txt"); }), "Could not open \"data\\missing.txt\".");
}

TEST_F(LocalTest, LaterFilesReplaceKeysAndAFailedFileChangesNothing) {
    data.Write("data\\first.txt", "b = 1\nd = 2\n");
    table.Add("data\\first.txt");
    const char* kept = table.Get("d");
    // The keys come unsorted, and b comes twice in different letter case. The new a, c and e join
    // b and d, which makes 5.
    data.Write("data\\second.txt", "e = 5\nB = 3\na = 0\nc = 4\nb = 6\n");
    table.Add("data\\second.txt");
    EXPECT_EQ(table.Count(), 5u);
    const char* found = nullptr;
    EXPECT_STREQ(table.Get("b", true, &found), "6");  // the file's last line of the key
    EXPECT_STREQ(found, "b");
    // Compares addresses, not characters: loading the second file must not have moved or rebuilt
    // the text of d.
    EXPECT_EQ(table.Get("d"), kept);  // texts handed out stay valid
    for (const char* key : {"a", "c", "e"}) EXPECT_NE(table.Get(key), nullptr) << key;

    // Two good lines stand before the broken one. Neither may take effect, so a file counts as a
    // whole or not at all.
    EXPECT_NE(AddError("a = changed\nz = new\nbroken line\n"), "(no error)");
    EXPECT_EQ(table.Count(), 5u);
    EXPECT_STREQ(table.Get("a"), "0");
    EXPECT_EQ(table.Get("z"), nullptr);
}

TEST_F(LocalTest, LookupWithIdentAndMisses) {
    table.Set("k", "plain");
    table.Set("k.x", "variant");
    std::string longKey(60, 'q');
    // With an identifier set, key.identifier is tried first. Here the key of 60 characters is cut
    // to 52 before .x is added, so this entry is the one found.
    table.Set((longKey.substr(0, 52) + ".x").c_str(), "cut variant");
    localIdent = "x";
    EXPECT_STREQ(table.Get("k"), "variant");
    EXPECT_STREQ(table.Get(longKey.c_str()), "cut variant");
    // There is no k.y, so the lookup falls back to the bare key.
    localIdent = "y";
    EXPECT_STREQ(table.Get("K"), "plain");

    EXPECT_EQ(table.Get("nope"), nullptr);
    // A miss with null allowed leaves found alone, while a miss that returns the not-found text
    // sets it to null.
    const char* found = "untouched";
    EXPECT_EQ(table.Get("nope", true, &found), nullptr);
    EXPECT_STREQ(found, "untouched");
    EXPECT_STREQ(table.Get("nope", false, &found), "-- not found --: nope");
    EXPECT_EQ(found, nullptr);
    // A key of 102 characters still appears whole after the prefix; with 103 the key is left out
    // altogether, not cut.
    std::string key102(102, 'z'), key103(103, 'z');
    EXPECT_EQ(std::string(table.Get(key102.c_str(), false)), "-- not found --: " + key102);
    EXPECT_STREQ(table.Get(key103.c_str(), false), "-- not found --: ");

    // Each key that got the not-found text is reported once, whatever its letter case; a key asked
    // for with null allowed, or found, is not; emptying the table keeps the report.
    EXPECT_STREQ(table.Get("NOPE", false), "-- not found --: NOPE");
    EXPECT_EQ(table.Get("absent"), nullptr);
    table.Clear();
    EXPECT_EQ(table.MissingKeys(), (std::vector<std::string>{"nope", key102, key103}));

    // Texts handed out stay where they are while other keys are added.
    table.Set("m", "short");
    const char* kept = table.Get("m");
    // Enough additions that a table which moved its texts while growing would leave kept dangling.
    for (int i = 0; i < 200; ++i) table.Set(("a" + std::to_string(i)).c_str(), "t");
    EXPECT_STREQ(kept, "short");
}

// Every miss, null allowed or not, is a missing lookup named by who asked (the calling file when
// nobody is named); a found key, an empty key and a silent try are not.
TEST_F(LocalTest, AMissingKeyIsLoggedOnceAsAMissingTextOfItsAsker) {
    ClearMissingLookups();
    table.Get("before.any");  // no strings loaded: every key misses, and none is a gap
    table.Set("here", "found");
    localIdent = "x";
    // here.x is missing, but the fallback to here succeeds, so nothing is logged.
    table.Get("here");
    table.Get("");
    EXPECT_EQ(table.Peek("quiet"), nullptr);
    EXPECT_STREQ(table.Peek("here"), "found");
    table.Get("obj.goblin");
    // The second miss raises the count to 2 without a new line, so the log keeps naming the first
    // asker.
    table.Get("obj.goblin", false, nullptr, "the info line");
    table.Get("msg.pause", true, nullptr, "the pause");
    EXPECT_EQ(log.lines,
              "missing text \"obj.goblin\", asked by localisation_test\n"
              "missing text \"msg.pause\", asked by the pause\n");
    ASSERT_EQ(MissingLookups().size(), 2u);
    EXPECT_EQ(MissingLookups()[0].count, 2);
    ClearMissingLookups();
}

TEST_F(LocalTest, LoadAllOrderSignatureAndTitle) {
    // c stands in all three files, b in two and a in one, so the surviving texts reveal the order:
    // errors, edit, main.
    data.Write("data\\local\\pl\\strings_errors.txt", "a = errors\nb = errors\nc = errors\n");
    data.Write("data\\local\\pl\\strings_edit.txt", "\xEF\xBB\xBF" "b = edit\nc = edit\ngameTitle = \"Gra\"\n");
    data.Write("data\\local\\pl\\strings.txt", "\xEF\xBB\xBF" "c = main\n");
    // Static, so that the lambda can reach it without a capture.
    static std::string title;
    setMainWindowTitle = [](const char* t) { title = t; };
    localStrings.LoadAll();
    setMainWindowTitle = nullptr;
    EXPECT_STREQ(localStrings.Get("a"), "errors");
    EXPECT_STREQ(localStrings.Get("b"), "edit");
    EXPECT_STREQ(localStrings.Get("c"), "main");
    EXPECT_EQ(title, "Gra");
    EXPECT_EQ(utf8Text, 1);
    // Two of the files start with a byte order mark, but the switch to UTF-8 is logged only for
    // the first one loaded.
    EXPECT_EQ(log.lines, "UTF8 (Local.Add on loading file \"data\\local\\pl\\strings_edit.txt\")\n");
}

TEST(LocalPaths, LanguageFolderBothWays) {
    ScopedValue<std::string> folder{languageFolder, "data\\local\\pl\\"};
    std::string buffer;
    EXPECT_STREQ(MakeLanguagePath(buffer, "faces\\a.tga"), "data\\local\\pl\\faces\\a.tga");
    EXPECT_STREQ(ToLocalPath(buffer.c_str()), "LOCAL_PATH\\faces\\a.tga");
    // Differs from the language folder only in the letter case of PL. The prefix is compared
    // exactly, and a path that does not match comes back as the same pointer.
    const char* other = "data\\local\\PL\\faces\\a.tga";
    EXPECT_EQ(ToLocalPath(other), other);
}

}  // namespace
