// Named flags: one small set through lookup, creation, the list operations, copies, saved games and
// the flag file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/dialogue/dialogue_flag.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/chunk.h"
#include "platform/path_resolver.h"
#include "support/chunk_tree.h"
#include "support/temp_folder.h"

namespace {

// Reads the flags in iteration order and copies their names into strings, so one comparison with
// an expected vector checks both which flags exist and how they are sorted.
std::vector<std::string> Names(const FlagSet& set) {
    std::vector<std::string> names;
    for (const Flag* flag : set) names.emplace_back(flag->name);
    return names;
}

// Four flags added out of sorted order. "B" is the one that starts at 0, so the tests can tell a
// stored 0 from a stored 1, and its capital letter tells byte order from alphabetical order.
class FlagSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        set.GetOrAdd("a", 1, nullptr);
        set.GetOrAdd("B", 0, nullptr);
        set.GetOrAdd("ab", 1, nullptr);
        set.GetOrAdd("\xC4ra", 1, nullptr);  // a byte above 0x7F sorts after every ASCII name
    }
    FlagSet set;
};

TEST_F(FlagSetTest, KeepsByteOrderAndCreatesOnlyWhenAsked) {
    // By bytes 'B' (0x42) comes before 'a' (0x61), and "a" comes before the longer "ab". Comparing
    // the names as signed chars would put 0xC4 first instead of last.
    EXPECT_EQ(Names(set), (std::vector<std::string>{"B", "a", "ab", "\xC4ra"}));

    // GetOrAdd overwrites an existing value; Find with create leaves it alone.
    set.GetOrAdd("ab", 0, nullptr);
    EXPECT_EQ(set.Lookup("ab", nullptr), 0);
    // This pointer is kept and compared again after "A" has been inserted in front of it.
    Flag* a = set.Find("a", true);
    EXPECT_EQ(a->value, 1);

    // A missing name: Lookup and Find without create add nothing; Find gives the insertion point.
    int32_t index = -1;
    // A missing name reads as 0, just like a flag that is off; the untouched index is what tells
    // the two apart.
    EXPECT_EQ(set.Lookup("A", &index), 0);
    EXPECT_EQ(index, -1) << "the index is written only for a flag that exists";
    EXPECT_EQ(set.Find("A", false, &index), nullptr);
    // 'A' (0x41) sorts before 'B' (0x42), so the insertion point is the very front, and the
    // created flag lands there too.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(set.Count(), 4);
    Flag* made = set.Find("A", true, &index);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->value, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(set.Count(), 5);
    EXPECT_EQ(set.Find("a"), a) << "flags never move when others are inserted";
}

TEST_F(FlagSetTest, ListOperations) {
    DynArray<Flag*> list;
    list.Append(set.Find("B"));
    list.Append(set.Find("a"));
    // "B" is 0, so the answer is false although true is passed. The second argument matters for an
    // empty list, as the checks on one below show.
    EXPECT_FALSE(FlagSet::AllSet(list, true));
    // One differing flag is enough to report a change: "B" goes from 0 to 1 while "a" was already
    // 1.
    EXPECT_TRUE(FlagSet::SetAllReportChange(list, 1));
    EXPECT_FALSE(FlagSet::SetAllReportChange(list, 1)) << "nothing differed";
    EXPECT_TRUE(FlagSet::AllSet(list, false));

    DynArray<Flag*> empty;
    EXPECT_TRUE(FlagSet::AllSet(empty, true));
    EXPECT_FALSE(FlagSet::AllSet(empty, false));

    FlagSet::SetAllValues(list, 0);
    EXPECT_EQ(set.Lookup("a", nullptr), 0);
    EXPECT_EQ(set.Lookup("ab", nullptr), 1) << "only the listed flags";

    set.ResetAll();
    for (const Flag* flag : set) EXPECT_EQ(flag->value, 0) << flag->name;
    EXPECT_EQ(set.Count(), 4) << "a reset keeps the flags";
}

TEST_F(FlagSetTest, CloneCopiesIndependentFlags) {
    FlagSet empty;
    // With true an empty set clones to null; with false the caller gets an empty set. Either way a
    // returned set belongs to the caller, hence the deletes.
    EXPECT_EQ(empty.Clone(true), nullptr);
    FlagSet* none = empty.Clone(false);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
    delete none;

    FlagSet* copy = set.Clone(true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Names(*copy), Names(set));
    EXPECT_EQ(copy->Lookup("a", nullptr), 1);
    copy->GetOrAdd("a", 0, nullptr);
    EXPECT_EQ(set.Lookup("a", nullptr), 1);
    // Compares the name pointers, not their text: the copy must hold its own storage for the
    // names.
    EXPECT_NE(copy->Find("a")->name, set.Find("a")->name);
    delete copy;

    FlagSet filled;
    filled.CopyFrom(set);
    EXPECT_EQ(Names(filled), Names(set));
    EXPECT_EQ(filled.Lookup("\xC4ra", nullptr), 1);
}

TEST_F(FlagSetTest, SavedGameRoundTrip) {
    TestChunkWriter writer;
    writer.BeginList("root", 0);
    FlagSet empty;
    EXPECT_FALSE(empty.WriteSave(writer));
    EXPECT_FALSE(empty.WriteSaveList(writer, "flgs"));
    EXPECT_EQ(WrittenChildren(writer), 0) << "an empty set writes nothing";
    EXPECT_TRUE(set.WriteSaveList(writer, "flgs"));
    writer.EndList();
    ChunkTree root = writer.Take();
    ASSERT_EQ(root->Count(), 1u);
    Chunk* list = root->Child(0);
    EXPECT_EQ(list->tag, MakeTag("flgs"));
    ASSERT_EQ(list->Count(), 4u);
    // The children follow the set's order, so "B" is child 0 and "a" is child 1.
    EXPECT_EQ(list->Child(1)->tag, MakeTag("flag"));
    // The payload is the value byte, the name and a closing zero: 01 61 00. The literal is split
    // because "\x01a" would be read as the single byte 0x1A.
    EXPECT_EQ(std::string(ChunkChars(list->Child(1), 0), 3), std::string("\x01" "a", 3));

    ChunkChars(list->Child(0), 0)[0] = 2;  // any value but 0 reads as 1
    FlagSet read;
    // A flag from before the read shows that reading merges into the set instead of replacing it.
    read.GetOrAdd("other", 1, nullptr);
    EXPECT_TRUE(read.ReadSave(list));
    EXPECT_EQ(Names(read), (std::vector<std::string>{"B", "a", "ab", "other", "\xC4ra"}));
    EXPECT_EQ(read.Find("B")->value, 1);
    EXPECT_EQ(read.Find("ab")->value, 1);
    EXPECT_EQ(read.Find("other")->value, 1) << "flags not in the save are left alone";
}

TEST(FlagFile, SwitchesOnTopLevelWordsAndSkipsLists) {
    TempFolder folder("veltor_flags");
    SetDataRoot(folder.path.string());
    ClearPathCache();
    // Each bare or quoted word outside a list becomes a flag with value 1; the quotes let a name
    // contain a space. Neither "sub" nor the words after it may turn up in the set.
    folder.Write("data/flags.txt", "(sub x y)\nmetTheGuard \"gate open\"\n");
    FlagSet set;
    set.GetOrAdd("kept", 0, nullptr);
    EXPECT_TRUE(set.LoadFile("data\\flags.txt"));
    EXPECT_EQ(Names(set), (std::vector<std::string>{"gate open", "kept", "metTheGuard"}));
    EXPECT_EQ(set.Lookup("metTheGuard", nullptr), 1);
    EXPECT_EQ(set.Lookup("kept", nullptr), 0);
    // A failed load returns false and leaves the three flags as they were.
    EXPECT_FALSE(set.LoadFile("data\\missing.txt"));
    EXPECT_EQ(set.Count(), 3);
    SetDataRoot("");
    ClearPathCache();
}

TEST(DialogFlagName, UpperCasesTheWholeName) {
    std::string name;
    DialogFlagName("guard_Talk2", name);
    EXPECT_EQ(name, "__DIAL_GUARD_TALK2");
    // The same string is passed again to show that the old text is replaced, not appended to; an
    // empty name leaves just the prefix.
    DialogFlagName("", name);
    EXPECT_EQ(name, "__DIAL_");
}

}  // namespace
