// datatool dialogs: the dialogues a configuration's "dialogs" key loads, as one line of JSON; files
// that cannot be opened are reported and skipped.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datatool_fixture.h"
#include "platform/path_resolver.h"

namespace {

// Runs the dialogs subcommand on small configurations written for each test, and once on the
// repository's demo data. Dialogue texts and their definitions come from separate files and are
// joined by name, so the tests compare the merged JSON on standard output and the per-file reports
// on standard error. The data root and the path cache are shared by the whole process, so both are
// reset after each test.
class DialogsCommand : public DatatoolDataTest {
protected:
    DialogsCommand() : DatatoolDataTest("dialogs") {}
    void TearDown() override {
        SetDataRoot("");
        ClearPathCache();
    }
};

TEST_F(DialogsCommand, ListsGeneralBooksAndGroups) {
    // The missing text file is never written; the run must still exit 0 and load the files around
    // it.
    Write("config.txt", "(dialogs (data\\d\\a.txt data\\d\\missing.txt) data\\d\\defs.def)\n");
    // The VELTOR variant stands before its main entry, yet is listed under entry 2 with its tag
    // cut to VELT. The byte 0xC4 must come out as a UTF-8 Ä.
    Write("d/a.txt", "@@ talk_@02.VELTOR\nV\n@@ talk_@02\n\xC4y\n@@ book\nPage\n");
    // Ids follow the order of definition: talk 1, book 2, scene 3. Each dialogue lands in a
    // different list: talk has an owner and goes to that owner's group, book has the BOOK prop,
    // and scene has neither and is general.
    Write("d/defs.def", "(dialog talk (owner smith) (flags SET done) (item VE sword.item) (@2 (note 1)))\n"
                        "(dialog book (prop BOOK))\n(dialog scene (actor guard) (quest q))\n");
    std::string out, err;
    ASSERT_EQ(Run({"data\\config.txt"}, out, err), 0) << err;
    const std::string none = R"("flags":{"START":[],"REQUIRE":[],"EXCLUDE":[],"SET":[]},"gifts":[])";
    EXPECT_EQ(out, R"({"general":[{"name":"scene","id":3,"prop":0,"owner":null,"actor":"guard","quest":"q",)" + none +
                       R"(,"entries":[]}],"books":[{"name":"book","id":2,"prop":2,"owner":null,"actor":null,"quest":null,)" +
                       none +
                       R"(,"entries":[{"number":0,"note":false,"actor":null,"lines":["Page"],"variants":[]}]}],)"
                       R"("groups":[{"owner":"smith","dialogues":[{"name":"talk","id":1,"prop":0,"owner":"smith","actor":null,"quest":null,)"
                       R"("flags":{"START":[],"REQUIRE":[],"EXCLUDE":[],"SET":["done"]},"gifts":[{"tag":"VE","item":"sword.item"}],)"
                       R"("entries":[{"number":2,"note":true,"actor":null,"lines":["Äy"],"variants":[{"tag":"VELT","lines":["V"]}]}]}]}]})"
                       "\n");
    EXPECT_NE(err.find("missing.txt\"; skipped"), std::string::npos) << err;

    Write("nokey.txt", "(other 1)\n");
    // The first file exists but lacks the key; the second was never written.
    ExpectFailures({{"data\\nokey.txt", "no dialogs key"}, {"data\\none.txt", "cannot open"}});
}

TEST_F(DialogsCommand, TextFilesThatGiveNoEntrySaySoWithTheirFile) {
    const struct {
        const char* what;
        const char* text;
        bool empty;
    } cases[] = {
        {"empty", "", true},
        {"garbage", "\x01\x02 no marks\n(((\n", true},
        {"a mark without a name", "@@\n", true},
        {"one entry", "@@ talk\nHello\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("config.txt", "(dialogs (data\\d\\a.txt))\n");
        Write("d/a.txt", c.text);
        std::string out, err;
        ASSERT_EQ(Run({"data\\config.txt"}, out, err), 0) << err;
        // Checked both ways: the report must appear for a file without entries and must not appear
        // for the one that has an entry. The exit code is 0 in either case.
        EXPECT_EQ(err.find("datatool dialogs: \"data\\d\\a.txt\": 0 entries\n") != std::string::npos, c.empty) << err;
    }
}

TEST_F(DialogsCommand, TheDemoConfigurationListsTheDemoDialogues) {
    const std::string repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string();
    std::string out, err;
    // The dialogues are each language's: the language folder's own configuration names them.
    ASSERT_EQ(RunSubcommand(repository, "dialogs", {"data\\local\\config.txt"}, out, err), 0) << err;
    EXPECT_EQ(err, "");
    // Only the start of each list and one variant tag are matched, so the demo texts can change
    // without breaking this test.
    for (const char* part : {R"({"general":[{"name":"welcome")", R"("variants":[{"tag":"VELT")",
                             R"("books":[{"name":"old_chronicle")", R"("groups":[{"owner":"smith")"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
}

}  // namespace
