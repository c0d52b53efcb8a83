// The dialogue text files and the definition file, written by each test into a data folder of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/formats/chunk.h"
#include "foundation/logging/exception.h"
#include "platform/path_resolver.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

// Writes text into d.txt or d.def under a temporary data root, has a NotesManager parse it, and
// reads the result back through Lines or the dialogue itself. Loading adds to whatever the manager
// already holds, so a test can load the text first and its definitions second. The data root and
// globalFlags are process-wide and are put back in TearDown.
class DialogueFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataRoot(folder.path.string());
        // Each test uses the same relative names in a new folder, so a path resolved for an
        // earlier test must not be reused.
        ClearPathCache();
    }
    void TearDown() override {
        // The dialogues' flag lists hold pointers to global flags, so the dialogues go before the
        // flags do.
        notes.Destroy();
        globalFlags.Destroy();
        SetDataRoot("");
    }
    bool LoadText(const std::string& text) {
        folder.Write("data\\d.txt", text);
        return notes.LoadNotes("data\\d.txt");
    }
    bool LoadDefinitions(const std::string& text) {
        folder.Write("data\\d.def", text);
        return notes.LoadDialogues("data\\d.def");
    }
    // Looks up without creating, so asking for an entry cannot make it exist. A missing dialogue,
    // entry or variant gives the "<no entry>" marker, which tells it apart from an entry with no
    // lines. The reference points into the manager and must not outlive its entry.
    const DialogueLines& Lines(const char* name, int32_t number, const char* tag = nullptr) {
        static const DialogueLines none{"<no entry>"};
        Dialogue* dialogue = notes.GetOrAddNote(name, false);
        DialogueEntry* entry = dialogue ? dialogue->FindEntry(number, false) : nullptr;
        if (!entry) return none;
        if (!tag) return entry->lines;
        DialogueVariant* variant = entry->FindVariant(MakeTag(tag));
        return variant ? variant->lines : none;
    }

    TempFolder folder{"veltor_dialogues"};
    NotesManager notes;
};

TEST_F(DialogueFilesTest, EntriesVariantsCommentsAndTrimming) {
    ASSERT_TRUE(LoadText(
        "\xEF\xBB\xBF" "before any header: ignored\r\n"
        "@@ intro_@01\r\n"
        "\r\n"
        "  \r\n"
        "Hello <<a comment>> there.\r\n"
        "\r\n"
        "\tSecond << nested << pair >> still\n"
        "comment >> paragraph.\n"
        "\\\\ a developer's line with >> in it\n"
        "a < b > c\n"
        "\n"
        "@@ intro_@01.VELTOR\n"
        "Velt says.\n"
        "@@intro_@02\n"
        "ignored: no space after @@\n"
        "@@ intro_@01\n"
        "Appended.\n"
        "@@ book\n"
        "Page.\n"));
    // Blank lines right after the header and at the end of a block are gone, while those between
    // paragraphs stay. The tab became four spaces, the nested comment joined its two physical
    // lines into one, and the line starting with two backslashes left an empty line. Reopening
    // intro_@01 appended to it.
    EXPECT_EQ(Lines("intro", 1), (DialogueLines{"Hello  there.", "", "    Second  paragraph.", "", "a < b > c",
                                                "Appended."}));
    EXPECT_EQ(Lines("intro", 1, "VELT"), (DialogueLines{"Velt says."}));
    // The malformed header makes no entry, yet it ends the VELTOR block: the line after it reached
    // neither variant.
    EXPECT_EQ(Lines("intro", 2), (DialogueLines{"<no entry>"}));
    EXPECT_EQ(Lines("book", 0), (DialogueLines{"Page."}));
    EXPECT_EQ(notes.general.size(), 2u);
}

TEST_F(DialogueFilesTest, CommentsOnlyAndMissingFiles) {
    // A header inside a comment or behind two backslashes opens nothing, and a file without notes
    // still counts as loaded.
    EXPECT_TRUE(LoadText("<< a comment\n@@ over two lines >>\n\\\\ @@ x_@1\n"));
    EXPECT_TRUE(notes.general.empty());
    // A comment left open at the end of the file keeps the text before it.
    EXPECT_TRUE(LoadText("@@ open_@1\nkept <<never closed\nlost\n"));
    EXPECT_EQ(Lines("open", 1), (DialogueLines{"kept "}));
    EXPECT_FALSE(notes.LoadNotes("data\\missing.txt"));
    EXPECT_FALSE(notes.LoadDialogues("data\\missing.def"));
}

TEST_F(DialogueFilesTest, OverlongLineIsCutWithAWarning) {
    LogCapture log;
    // Physical lines joined by an open comment make one logical line past the limit.
    const std::string half(5000, 'x');
    ASSERT_TRUE(LoadText("@@ long_@01\n" + half + "<<\n>>" + half + "\nshort\n"));
    const DialogueLines& lines = Lines("long", 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), NotesManager::kMaxLine);
    EXPECT_EQ(lines[1], "short");
    EXPECT_NE(LogCapture::Text().find("d.txt, line 3"), std::string::npos) << LogCapture::Text();
}

TEST_F(DialogueFilesTest, DefinitionKeys) {
    ASSERT_TRUE(LoadText("@@ talk_@01\none\n@@ talk_@02\ntwo\n"));
    ASSERT_TRUE(LoadDefinitions(
        "(dialog talk\n"
        "  (owner smith) (actor guard) (quest q1) (quest q2)\n"
        "  (prop ADD_TO_NOTE OTHER)\n"
        "  (note 1)\n"
        "  (flags REQUIRE a b) (flags SET done) (flags MAYBE s) (flags EXCLUDE (x) e)\n"
        "  (item VELTOR sword.item) (item \"\" ring.item)\n"
        "  (@2 (note 0) (actor clerk) (other 1))\n"
        "  (@5 (note 1))\n"
        "  plain (unknown 3))\n"
        "(other talk (owner nobody)) stray\n"  // a word between dialogues is passed by
        "(dialog lonely (note 1) (prop BOOK))\n"));
    // Found among the notes although it has an owner by now, because BuildIndexes, which moves
    // owned dialogues and books out of them, has not run.
    Dialogue* talk = notes.GetOrAddNote("talk", false);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->owner, "smith");
    EXPECT_EQ(talk->actor, "guard");
    EXPECT_EQ(talk->quest, "q2");
    EXPECT_EQ(talk->propFlags, uint32_t{Dialogue::kAddToNote});
    auto flagNames = [&](int kind) {
        std::string names;
        for (const Flag* flag : talk->flagLists[kind]) names += flag->name;
        return names;
    };
    // MAYBE is no known kind, and its flag lands in the start list.
    EXPECT_EQ(flagNames(Dialogue::kStart), "s");
    EXPECT_EQ(flagNames(Dialogue::kRequire), "ab");
    EXPECT_EQ(flagNames(Dialogue::kExclude), "e");
    EXPECT_EQ(flagNames(Dialogue::kSet), "done");
    EXPECT_EQ(globalFlags.Find("a")->value, 0);
    ASSERT_EQ(talk->gifts.size(), 2u);
    EXPECT_EQ(talk->gifts[0].tag, MakeTag("VELT"));
    EXPECT_EQ(talk->gifts[0].item, "sword.item");
    EXPECT_EQ(talk->gifts[1].tag, 0u);
    EXPECT_EQ(talk->FindEntry(1, false)->note, 1);
    // The block's own note value wins over the dialogue's (note 1), which entry 1 takes.
    EXPECT_EQ(talk->FindEntry(2, false)->note, 0);
    EXPECT_EQ(talk->FindEntry(2, false)->actor, "clerk");
    EXPECT_EQ(talk->FindEntry(5, false), nullptr) << "a block for an entry no text made is ignored";

    Dialogue* lonely = notes.GetOrAddNote("lonely", false);
    ASSERT_NE(lonely, nullptr);
    EXPECT_TRUE(lonely->entries.empty());
    EXPECT_EQ(lonely->propFlags, uint32_t{Dialogue::kBook});

    // A required value missing is the parser's fatal error, naming the file.
    try {
        LoadDefinitions("(dialog talk\n  (quest))\n");
        FAIL() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.text).find("d.def"), std::string::npos) << error.text;
    }
}

}  // namespace
