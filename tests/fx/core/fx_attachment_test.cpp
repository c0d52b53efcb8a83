// Attachment definitions: the syntax definition files use, bones resolved at once or when spawned,
// clones, the "fxT" save chunks, and the shared name list.

#include "foundation/formats/parcon.h"
#include "fx/core/fx_attachment.h"
#include "fx/fx_instance_fixture.h"

namespace {

// Adds one loadable effect file and a small bone chain to the base fixture. Parse turns definition
// text into a list the way a definition file would.
class FxAttachmentTest : public FxListTest {
protected:
    void SetUp() override {
        FxListTest::SetUp();
        File("a.glow", "(size 4)\n");
    }

    // The definitions of a file holding text.
    FxAttachmentList Parse(const std::string& text, SkeletalModelInstance* model, uint8_t extraState = 0) {
        // The text goes through a real file, so the tests cover the same tokenising as game data.
        // With a model the bones are looked up at once. Without one, their names are kept for
        // ResolveBones or Clone. The bits in extraState are added to those the text sets.
        data.Write("data\\defs.txt", text + "\n");
        Parcon parcon;
        EXPECT_TRUE(parcon.Load("data\\defs.txt", true));
        // The Parcon is local to this function, so the returned definitions are used after it has
        // gone out of scope.
        ParconCursor cursor(parcon.root);
        FxAttachmentList out;
        FxAttachment::ParseList(cursor, out, model, extraState);
        return out;
    }

    // Five bones, bone_0 to bone_4. The tests use the end of the chain as an edge case.
    ChainModel chain{5};
};

std::string Name(CalBone* bone) { return bone ? BoneName(bone) : "-"; }

// A number after the first bone is a count that also picks the second bone that many places on:
// bone_0 with 2 gives bone_2. A bracketed bone adds orientation values, and a leading list carries
// name and state, where unknown keys and words in the wrong case are ignored.
TEST_F(FxAttachmentTest, DefinitionSyntax) {
    const struct {
        const char* text;
        bool withModel;
        const char* bones;  // "first second", "-" for none; kept names in braces
        int count;
        int rotationFlags;
        const char* name;
        int state;
    } cases[] = {
        {"[data\\fx\\a.glow]", true, "- -", 0, 0, "", 0},
        {"[data\\fx\\a.glow 40]", true, "- -", 40, 0, "", 0},
        {"(any data\\fx\\a.glow bone_1)", true, "bone_1 -", 0, 0, "", 0},
        {"[data\\fx\\a.glow bone_1 bone_3]", true, "bone_1 bone_3", 0, 0, "", 0},
        {"[data\\fx\\a.glow bone_0 2]", true, "bone_0 bone_2", 2, 0, "", 0},
        {"[data\\fx\\a.glow bone_4 2]", true, "bone_4 -", 2, 0, "", 0},  // nothing two places on
        {"[data\\fx\\a.glow bone_1 bone_3]", false, "{bone_1 bone_3}", 0, 0, "", 0},
        {"[data\\fx\\a.glow nobone]", false, "{nobone -}", 0, 0, "", 0},
        {"[data\\fx\\a.glow [bone_2]]", true, "bone_2 -", 0, 0, "", 0},
        {"[data\\fx\\a.glow [bone_2 1]]", true, "bone_2 -", 0, 1, "", 0},
        {"[data\\fx\\a.glow [bone_2 Y 0.5]]", true, "bone_2 -", 0, 3, "", 0},
        {"[(name torch) (state REMOVE_ON_DIE DONT_SAVE) (other 1) data\\fx\\a.glow]", true, "- -", 0, 0, "torch", 3},
        {"[(state remove_on_die) data\\fx\\a.glow]", true, "- -", 0, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FxAttachmentList list = Parse(c.text, c.withModel ? &chain.instance : nullptr);
        ASSERT_EQ(list.size(), 1u);
        const FxAttachment& d = *list[0];
        std::string bones = Name(d.bone1) + " " + Name(d.bone2);
        // When names were kept, they are compared instead of the bone pointers. The braces keep an
        // unresolved pair from passing as a resolved one.
        if (d.boneNames) bones = "{" + d.boneNames->first.value_or("-") + " " + d.boneNames->second.value_or("-") + "}";
        EXPECT_EQ(bones, c.bones);
        EXPECT_EQ(d.count, c.count);
        EXPECT_EQ(d.rotationFlags, c.rotationFlags);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.stateFlags, c.state);
        EXPECT_EQ(d.libraryEntry->name, "data\\fx\\a.glow");
    }
    FxAttachmentList turned = Parse("[data\\fx\\a.glow [bone_2 Y 0.5]]", &chain.instance);
    // Angles are given in half turns, so 0.5 about Y is a quarter turn.
    EXPECT_TRUE(Near(turned[0]->rotation, kQuarterAboutY));
}

// One list holds a loose word and four definitions that fail, each for its own reason: no file, a
// file that does not load, an unknown first bone and an unknown second bone. Parsing goes on past
// each of them to the good one at the end.
TEST_F(FxAttachmentTest, DefinitionsThatFailAreDropped) {
    FxAttachmentList list = Parse(
        "skipped [(name nofile)] [data\\fx\\missing.glow] [data\\fx\\a.glow nobone] [data\\fx\\a.glow bone_1 nobone] "
        "[data\\fx\\a.glow bone_1]",
        &chain.instance, kFxDontSave);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Name(list[0]->bone1), "bone_1");
    EXPECT_EQ(list[0]->stateFlags, kFxDontSave) << "the reader's own bits";
    // The missing file leaves no entry behind in the library.
    EXPECT_EQ(effectLibrary.entries.size(), 1u);
    EXPECT_EQ(effectLibrary.entries[0]->uses, 1) << "a dropped definition gives its use back";
}

TEST_F(FxAttachmentTest, CountGivesTheSameSecondBoneWithOrWithoutAModelAtParseTime) {
    FxAttachmentList resolved = Parse("[data\\fx\\a.glow bone_1 2]", &chain.instance);
    FxAttachmentList kept = Parse("[data\\fx\\a.glow bone_1 2]", nullptr);
    CalBone* first = nullptr;
    CalBone* second = nullptr;
    // No default bones are passed, so an answer can come only from the kept name and the count:
    // bone_1 plus 2 is bone_3.
    ASSERT_TRUE(kept[0]->ResolveBones(&chain.instance, &first, &second, nullptr, nullptr));
    EXPECT_EQ(first, resolved[0]->bone1);
    EXPECT_EQ(second, resolved[0]->bone2);
    EXPECT_EQ(Name(second), "bone_3");
}

TEST_F(FxAttachmentTest, ResolveBonesFallsBackToTheCallersBones) {
    // The defaults differ from the bone_3 preset in both outputs. In the results, bone_0 or bone_4
    // therefore means a default was used, and bone_3 means the output was not written.
    CalBone* hand = chain.Bone("bone_0");
    CalBone* foot = chain.Bone("bone_4");
    const struct {
        const char* text;
        bool withModel;
        bool answer;
        const char* bones;
    } cases[] = {
        {"[data\\fx\\a.glow nobone]", true, true, "bone_0 bone_3"},  // second left as the caller set it
        {"[data\\fx\\a.glow bone_2]", true, true, "bone_2 bone_3"},
        {"[data\\fx\\a.glow nobone bone_1]", true, true, "bone_0 bone_1"},
        {"[data\\fx\\a.glow bone_1 noother]", true, true, "bone_1 bone_4"},
        {"[data\\fx\\a.glow nobone 1]", true, true, "- -"},  // with a count, no default
        {"[data\\fx\\a.glow bone_2]", false, false, "bone_3 bone_3"},
        {"[data\\fx\\a.glow 3]", false, true, "- -"},  // no names: its own (none)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Parsed without a model on purpose, so that even names no bone has are kept and reach
        // ResolveBones instead of dropping the definition.
        FxAttachmentList list = Parse(c.text, nullptr);
        ASSERT_EQ(list.size(), 1u);
        CalBone* first = chain.Bone("bone_3");
        CalBone* second = chain.Bone("bone_3");
        // The answer is false only when there are names but no model to look them up in, and both
        // outputs are then untouched. A definition without names answers true even without a model
        // and sets both to null.
        EXPECT_EQ(list[0]->ResolveBones(c.withModel ? &chain.instance : nullptr, &first, &second, hand, foot), c.answer);
        EXPECT_EQ(Name(first) + " " + Name(second), c.bones);
    }
}

TEST_F(FxAttachmentTest, ClonesShareTheEntryAndFindTheirBonesAgain) {
    // A shorter chain with bone_0 to bone_2, which is enough for every name used below.
    ChainModel other(3);
    FxAttachmentList kept = Parse("[(name arc) (state DONT_SAVE) data\\fx\\a.glow [bone_1 Z 1]]", nullptr);
    FxAttachmentList resolved = Parse("[data\\fx\\a.glow bone_0 bone_2]", &chain.instance);
    const struct {
        FxAttachment* source;
        SkeletalModelInstance* model;
        const char* bones;
    } cases[] = {
        {kept[0].get(), &other.instance, "bone_1 -"},
        {kept[0].get(), nullptr, "{bone_1 -}"},
        {resolved[0].get(), &other.instance, "bone_0 bone_2"},
        {resolved[0].get(), nullptr, "- -"},
    };
    for (const auto& c : cases) {
        // Bones are found again by name in the model given. Without a model, kept names are
        // carried over, while bones that were already resolved are dropped, since they belong to
        // the model of the source.
        std::unique_ptr<FxAttachment> copy = c.source->Clone(c.model);
        std::string bones = Name(copy->bone1) + " " + Name(copy->bone2);
        if (copy->boneNames) bones = "{" + copy->boneNames->first.value_or("-") + " " + copy->boneNames->second.value_or("-") + "}";
        EXPECT_EQ(bones, c.bones);
        if (c.model) {
            // The pointers are compared because both chains use the same names, so a matching name
            // would not show whose bone it is.
            EXPECT_EQ(copy->bone1, other.Bone(BoneName(copy->bone1).c_str())) << "a bone of the model given";
        }
        EXPECT_EQ(copy->libraryEntry, c.source->libraryEntry);
        EXPECT_EQ(copy->name, c.source->name);
        EXPECT_EQ(copy->stateFlags, c.source->stateFlags);
        EXPECT_EQ(copy->rotationFlags, c.source->rotationFlags);
    }
    FxAttachmentList copies;
    FxAttachment::CopyList(copies, kept, nullptr);
    ASSERT_EQ(copies.size(), 1u);
    // The clones made in the loop were destroyed at the end of each pass and gave back their uses.
    EXPECT_EQ(kept[0]->libraryEntry->uses, 3) << "two definitions and their copy";
}

TEST_F(FxAttachmentTest, StateWords) {
    EXPECT_EQ(FxStateFromName("REMOVE_ON_DIE"), kFxRemoveOnDie);
    EXPECT_EQ(FxStateFromName("DONT_SAVE"), kFxDontSave);
    EXPECT_EQ(FxStateFromName("Dont_Save"), 0);
    EXPECT_EQ(FxStateFromName(nullptr), 0);
}

// Writes each list, reads it back and writes it again. The field checks show which value was lost,
// and the byte comparison covers whatever they leave out.
TEST_F(FxAttachmentTest, SavedDefinitionsReadBackAndSaveTheSame) {
    FxAttachmentList kept = Parse(
        "[(name arc) (state REMOVE_ON_DIE) data\\fx\\a.glow [bone_1 Y 0.5 X 0.25]] [data\\fx\\a.glow 15] "
        "[(name second) data\\fx\\a.glow bone_1 bone_2]",
        nullptr);
    FxAttachmentList resolved = Parse("[data\\fx\\a.glow bone_0 2] [data\\fx\\a.glow [bone_3 1]]", &chain.instance);
    for (FxAttachmentList* source : {&kept, &resolved}) {
        TreeWriter first;
        FxAttachment::WriteList(first, *source, "fxl");
        FxAttachmentList read;
        // The resolved list is read with the model it was made from, so its bone pointers can be
        // compared directly. The kept list has null bones on both sides.
        FxAttachment::ReadList(first.Root()->Child(0), read, source == &resolved ? &chain.instance : nullptr);
        ASSERT_EQ(read.size(), source->size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i]->name, (*source)[i]->name);
            EXPECT_EQ(read[i]->count, (*source)[i]->count);
            EXPECT_EQ(read[i]->stateFlags, (*source)[i]->stateFlags);
            EXPECT_EQ(read[i]->bone2, (*source)[i]->bone2);
            EXPECT_TRUE(Near(read[i]->rotation, (*source)[i]->rotation));
        }
        TreeWriter second;
        FxAttachment::WriteList(second, read, "fxl");
        EXPECT_EQ(Bytes(first.Root()), Bytes(second.Root()));
    }
    // Shows that the count really was 15 in the source. Otherwise the comparison above would also
    // pass with zeros on both sides.
    EXPECT_EQ(kept[1]->count, 15);

    TreeWriter empty;
    FxAttachment::WriteList(empty, {}, "fxl");
    // An empty list writes no chunk at all, not an empty "fxl".
    EXPECT_EQ(empty.Root()->Count(), 0u);
}

TEST_F(FxAttachmentTest, SavedRotationTakesTheMatrixOnlyFromAWholeChunk) {
    const Mat3 turned = {{0, 0, 1, 0, 1, 0, -1, 0, 0}};
    // The chunk is one flag byte followed by nine 4-byte floats: 1 + 9 * 4 = 37 bytes. The floats
    // start at odd offsets, hence the memcpy.
    uint8_t whole[37] = {3};
    for (int i = 0; i < 9; ++i) std::memcpy(whole + 1 + i * 4, &turned.m[i], 4);
    const struct {
        int size;
        int flags;
        bool turned;
    } cases[] = {{37, 3, true}, {1, 3, false}, {20, 3, false}, {38, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        uint8_t bytes[38] = {};
        // Never reads past the 37 source bytes. In the 38-byte case the last byte stays zero.
        std::memcpy(bytes, whole, std::min(c.size, 37));
        TreeWriter writer;
        writer.BeginList("fxT", 0);
        writer.AddString("file", "data\\fx\\a.glow");
        writer.AddRaw(c.size, "rot", bytes);
        writer.EndList();
        std::unique_ptr<FxAttachment> read = FxAttachment::ReadSave(writer.Root()->Child(0), nullptr);
        ASSERT_NE(read, nullptr);
        // The flags come from the first byte whatever the size. Only the matrix needs the exact
        // length, and otherwise it stays the identity.
        EXPECT_EQ(read->rotationFlags, c.flags);
        EXPECT_TRUE(Near(read->rotation, c.turned ? turned : kIdentity));
    }
}

TEST_F(FxAttachmentTest, ASavedDefinitionNeedsALoadableFileInsideTheData) {
    for (const char* file : {"data\\fx\\missing.glow", "/data/fx/a.glow", "..\\data\\fx\\a.glow", ""}) {
        SCOPED_TRACE(file);
        TreeWriter writer;
        writer.BeginList("fxT", 0);
        writer.AddString("file", file);
        writer.AddInt("par", 15);
        writer.EndList();
        EXPECT_EQ(FxAttachment::ReadSave(writer.Root()->Child(0), nullptr), nullptr);
    }
    TreeWriter writer;
    writer.BeginList("fxT", 0);
    writer.AddInt("par", 15);
    writer.AddString("file", "data\\fx\\a.glow");
    writer.EndList();
    EXPECT_EQ(FxAttachment::ReadSave(writer.Root()->Child(0), nullptr), nullptr) << "\"file\" must come first";
    // None of the refused definitions, including the one with its chunks in the wrong order,
    // leaves an entry in the library.
    EXPECT_TRUE(effectLibrary.entries.empty());
}

TEST(SharedNameList, UsesAreCountedAndTheLastFreesIt) {
    // Create hands out the first use, so one AddRef makes two and two releases free the list.
    SharedNameList* names = SharedNameList::Create({"alpha", "beta"});
    EXPECT_EQ(SharedNameList::AddRef(names), names);
    EXPECT_EQ(names->uses, 2);
    EXPECT_EQ(SharedNameList::AddRef(nullptr), nullptr);
    SharedNameList::Release(names);
    EXPECT_EQ(names->names[1], "beta");
    SharedNameList::Release(names);  // the leak checker sees it freed
}

}  // namespace
