// Dialogues and the notes manager: references and text keys, hero variants, speakers, flag tests,
// gifts, the indexes built after loading and the saved states.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/companions/hero_tag.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"
#include "support/chunk_tree.h"
#include "support/temp_folder.h"

namespace {

// The tree as text: tag, then "[children]" for a list, "\"text\"" for a string, numbers otherwise.
std::string Describe(Chunk& chunk) {
    // Builds the text depth first, so that a whole tree can be compared in one expectation and a
    // mismatch shows where it differs.
    std::string text;
    // The tag's first letter sits in its lowest byte. Zero bytes are skipped, so a tag of fewer
    // than four letters prints without padding, as in "id7".
    for (int i = 0; i < 4; ++i)
        if (const char c = static_cast<char>((chunk.tag >> (8 * i)) & 0xFF)) text += c;
    if (chunk.type == 'L') {
        text += '[';
        for (uint32_t i = 0; i < chunk.Count(); ++i) text += (i ? " " : "") + Describe(*chunk.Child(i));
        return text + ']';
    }
    if (chunk.type == 'C' && chunk.Count() > 1) return text + '"' + ChunkChars(&chunk, 0) + '"';
    // A single char is taken as a small number: the value 2 prints as "2" and not as a control
    // character.
    if (chunk.type == 'C') return text + std::to_string(int(*ChunkChars(&chunk, 0)));
    if (chunk.type == 'I') return text + std::to_string(*ChunkInts(&chunk, 0));
    // A chunk of another type still leaves a mark, so it cannot slip through a comparison unseen.
    return text + "?";
}

// The hero tag is global, so the destructor resets it even when a failed ASSERT leaves the test
// early. It sets 0 and not the previous tag, so scopes must follow one another and not nest.
struct HeroTagScope {
    explicit HeroTagScope(const char* tag) { SetHeroTag(MakeTag(tag)); }
    ~HeroTagScope() { SetHeroTag(0); }
};

TEST(DialogueRefTest, ReferencesAndHeadersSplitAsWritten) {
    struct Case {
        const char* text;
        const char* name;
        int32_t number;
    };
    // The last '@' splits the reference, and the character before it is dropped whatever it is:
    // "intro@12" loses its "o", while "a@b_@02" keeps the first '@' in the name. At most eight
    // digits are read, so 123456789 gives 12345678, and text without digits gives 0.
    for (const Case& c : {Case{"intro_@12", "intro", 12}, Case{"intro@12", "intr", 12}, Case{"intro", "intro", 0},
                          Case{"_@3", "", 3}, Case{"@7", "", 7}, Case{"a_@x", "a", 0}, Case{"a_@123456789", "a", 12345678},
                          Case{"a@b_@02", "a@b", 2}}) {
        std::string name;
        // Starts at a value no case expects, so a parser that left the number unwritten for
        // "intro" would fail.
        int32_t number = -1;
        ParseDialogueRef(c.text, name, number);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }

    struct Header {
        const char* text;
        const char* name;
        int32_t number;
        const char* tag;
    };
    // A header ends at a space, a tab or a byte outside ASCII, so "x\xC4y_@1" is just "x" with
    // number 0. The first '.' starts the tag, of which four characters count: VELTOR becomes VELT,
    // and in "a.b_@4" the would-be number is swallowed by the tag.
    for (const Header& h : {Header{"intro_@01", "intro", 1, ""}, Header{"intro_@01.KESH rest", "intro", 1, "KESH"},
                            Header{"intro_@2.VELTOR", "intro", 2, "VELT"}, Header{"book.MIRE", "book", 0, "MIRE"},
                            Header{"plain\tword", "plain", 0, ""}, Header{"a.b_@4", "a", 0, "b_@4"},
                            Header{"x\xC4y_@1", "x", 0, ""}}) {
        std::string name;
        int32_t number = -1;
        uint32_t tag = 1;
        ParseDialogueHeader(h.text, name, number, tag);
        EXPECT_EQ(name, h.name) << h.text;
        EXPECT_EQ(number, h.number) << h.text;
        EXPECT_EQ(tag, MakeTag(h.tag)) << h.text;
    }
}

class NotesTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Dialogues point at global flags through their flag lists, so they are destroyed first.
        notes.Destroy();
        globalFlags.Destroy();
    }
    // A dialogue of the manager with entries 0, 7 and 123; entry 7 has a VELT variant.
    Dialogue* MakeScene() {
        Dialogue* dialogue = notes.GetOrAddNote("intro", true);
        // Created out of numeric order on purpose: entry 7 comes last here, yet IsLastShown must
        // answer true for 123.
        for (int32_t number : {123, 0, 7}) dialogue->FindEntry(number, true)->AppendLine("line " + std::to_string(number));
        DialogueEntry* seven = dialogue->FindEntry(7, false);
        seven->SelectVariant(MakeTag("VELT"));
        seven->AppendLine("velt line");
        return dialogue;
    }
    NotesManager notes;
};

TEST_F(NotesTest, TextKeysFollowTheActiveHeroVariant) {
    Dialogue* intro = MakeScene();
    DialogueEntry* zero = intro->FindEntry(0, false);
    DialogueEntry* seven = intro->FindEntry(7, false);
    // Entry 0 is keyed by the bare name. Other numbers are padded to two digits, so 7 gives
    // "_@07", while 123 keeps all three.
    EXPECT_EQ(zero->BuildTextKey(), "intro");
    EXPECT_EQ(seven->BuildTextKey(), "intro_@07");
    EXPECT_EQ(intro->FindEntry(123, false)->BuildTextKey(), "intro_@123");
    EXPECT_EQ(notes.FindDialogue("intro_@07"), seven);
    // A reference without a number parses as number 0 and so finds entry 0.
    EXPECT_EQ(notes.FindDialogue("intro"), zero);
    EXPECT_EQ(notes.FindDialogue("intro@07"), nullptr) << "names the dialogue intr";
    EXPECT_EQ(notes.FindDialogue("intro_@08"), nullptr);
    EXPECT_TRUE(intro->FindEntry(123, false)->IsLastShown());
    EXPECT_FALSE(seven->IsLastShown());
    {
        // This hero has no variant of entry 7, so both the text and the key fall back to the
        // default. The braces end this scope before the next tag is set.
        HeroTagScope hero("MIRE");
        EXPECT_EQ(seven->TextForHero(), (DialogueLines{"line 7"}));
        EXPECT_EQ(seven->BuildTextKey(), "intro_@07");
    }
    HeroTagScope hero("VELT");
    EXPECT_EQ(seven->TextForHero(), (DialogueLines{"velt line"}));
    EXPECT_EQ(seven->BuildTextKey(), "intro_@07.VELT");
    EXPECT_EQ(zero->BuildTextKey(), "intro") << "no variant: no suffix";
}

TEST_F(NotesTest, SpeakersAndTellers) {
    Dialogue* intro = MakeScene();
    DialogueEntry* seven = intro->FindEntry(7, false);
    // The fields are filled from the weakest to the strongest: the owner gives way to the
    // dialogue's actor, and that to the entry's own actor.
    EXPECT_EQ(seven->PickSpeaker(), "");
    intro->owner = "smith";
    EXPECT_EQ(seven->PickSpeaker(), "smith");
    intro->actor = "guard";
    EXPECT_EQ(seven->PickSpeaker(), "guard");
    seven->actor = "clerk";
    EXPECT_EQ(seven->PickSpeaker(), "clerk");

    // A speaker on a note entry tells the dialogue too, once; an empty one clears only the speaker.
    seven->note = 1;
    seven->SetSpeaker("anna");
    EXPECT_EQ(intro->toldBy, "anna");
    seven->SetSpeaker("");
    EXPECT_EQ(seven->speaker, "");
    EXPECT_EQ(intro->toldBy, "anna");
    // The teller is already "anna", so a later speaker changes the entry but not the dialogue.
    seven->SetSpeaker("bert");
    EXPECT_EQ(intro->toldBy, "anna");
    // The teller comes before the dialogue's actor "guard" and its owner "smith".
    EXPECT_EQ(intro->PickSpeaker(), "anna");

    // With true the name is handed down to the entries as well, replacing "bert" on entry 7.
    intro->SetToldBy("carl", true);
    for (auto& entry : intro->entries) EXPECT_EQ(entry->speaker, "carl");
    // Gives ResetState a state to undo, next to the teller and the speakers set above.
    intro->state = Dialogue::kFinished;
    intro->ResetState();
    EXPECT_EQ(intro->state, Dialogue::kNotAvailable);
    EXPECT_EQ(intro->toldBy, "");
    for (auto& entry : intro->entries) EXPECT_EQ(entry->speaker, "");
}

TEST_F(NotesTest, FlagListTests) {
    Dialogue dialogue;
    // Empty lists: nothing required holds, nothing excludes.
    EXPECT_TRUE(dialogue.TestFlags(Dialogue::kRequire, 1));
    EXPECT_FALSE(dialogue.TestFlags(Dialogue::kExclude, 0));
    Flag* a = globalFlags.Find("a", true);
    Flag* b = globalFlags.Find("b", true);
    // The list keeps the pointer and not a copy of the value, so the writes to a->value and
    // b->value below are seen by TestFlags.
    dialogue.flagLists[Dialogue::kRequire].Append(a);
    dialogue.flagLists[Dialogue::kRequire].Append(b);
    struct Case {
        uint8_t a, b;
        bool all, any;
    };
    // A second argument of 1 asks for all flags and 0 for at least one. The two mixed rows tell
    // these apart, since both give the same answer when the flags are equal.
    for (const Case& c : {Case{0, 0, false, false}, Case{1, 0, false, true}, Case{0, 1, false, true}, Case{1, 1, true, true}}) {
        a->value = c.a;
        b->value = c.b;
        EXPECT_EQ(dialogue.TestFlags(Dialogue::kRequire, 1), c.all) << int(c.a) << int(c.b);
        EXPECT_EQ(dialogue.TestFlags(Dialogue::kRequire, 0), c.any) << int(c.a) << int(c.b);
    }
}

TEST_F(NotesTest, IndexesSeparateOwnedDialoguesAndBooks) {
    for (const char* name : {"m", "b", "z", "a", "k"}) notes.GetOrAddNote(name, true);
    // The third dialogue created has id 3, so ids start at 1.
    EXPECT_EQ(notes.GetOrAddNote("z", false)->id, 3) << "ids count creation";
    notes.GetOrAddNote("b", false)->owner = "smith";
    notes.GetOrAddNote("m", false)->owner = "smith";
    notes.GetOrAddNote("k", false)->owner = "anna";
    notes.GetOrAddNote("a", false)->propFlags = Dialogue::kBook;
    // Must run after owners and book flags are set, since it sorts the dialogues by them. Until
    // then all five are found as notes, which the lookups above rely on.
    notes.BuildIndexes();

    auto names = [](const std::vector<Dialogue*>& list) {
        std::string text;
        for (const Dialogue* d : list) text += d->name;
        return text;
    };
    // Descending by name, regardless of the order of creation.
    EXPECT_EQ(names(notes.allDialogues), "zmkba");
    EXPECT_EQ(names(notes.general), "z");
    EXPECT_EQ(names(notes.books), "a");
    ASSERT_EQ(notes.groups.size(), 2u);
    // Groups are in ascending order of owner: "anna" comes first although both of smith's
    // dialogues were created earlier.
    EXPECT_STREQ(notes.groups[0]->owner, "anna");
    EXPECT_EQ(names(notes.FindGroup("smith")->dialogues), "mb");
    EXPECT_EQ(notes.GetOrAddNote("m", false), nullptr) << "owned dialogues are not notes";
    EXPECT_EQ(notes.GetOrAddNote("a", false), nullptr) << "nor are books";
    EXPECT_EQ(notes.FindAnyDialogue("m")->owner, "smith");
    std::vector<Dialogue*> list{notes.general[0]};
    notes.AppendOwnerDialogues("smith", list);
    notes.AppendOwnerDialogues("nobody", list);
    // The entries already in the list stay in front, smith's group "mb" is added back to front,
    // and the unknown owner adds nothing.
    EXPECT_EQ(names(list), "zbm");
}

TEST_F(NotesTest, SavedStatesRoundTrip) {
    Dialogue* intro = MakeScene();
    Dialogue* quiet = notes.GetOrAddNote("quiet", true);
    Dialogue* done = notes.GetOrAddNote("done", true);
    Dialogue* talk = notes.GetOrAddNote("talk", true);
    Dialogue* book = notes.GetOrAddNote("book", true);
    talk->owner = "smith";
    // An owner whose dialogue is never touched, to show that its group is still written, with
    // nothing but the name.
    notes.GetOrAddNote("idle", true)->owner = "anna";
    book->propFlags = Dialogue::kBook;
    talk->FindEntry(1, true);
    // Owners and the book flag are set by now, which decides whether a dialogue is saved at the
    // top level, in a group or not at all.
    notes.BuildIndexes();
    done->state = Dialogue::kFinished;
    intro->state = Dialogue::kAvailable;
    // Of intro's three entries this is the one with a speaker, so it alone appears as a "par" in
    // the saved tree.
    intro->FindEntry(7, false)->speaker = "anna";
    intro->toldBy = "bert";
    talk->state = Dialogue::kFinished;
    talk->FindEntry(1, false)->speaker = "smith";
    book->state = Dialogue::kFinished;

    TestChunkWriter writer;
    writer.BeginList("dial", 0);
    notes.WriteDialogueSave(writer);
    writer.EndList(false);
    ChunkTree root = writer.Take();
    // Only borrowed: root owns the tree and must live until the file is written.
    Chunk* saved = root.get();
    // Untouched dialogues leave nothing; a finished one only its name and state; books nothing;
    // every group its "diaS" list.
    EXPECT_EQ(Describe(*saved),
              "dial[dial[name\"intro\" stat1 actN\"bert\" par[id7 acto\"anna\"]] dial[name\"done\" stat2] "
              "diaS[own\"anna\"] diaS[own\"smith\" dial[name\"talk\" stat2 par[id1 acto\"smith\"]]]]");
    (void)quiet;

    TempFolder folder("veltor_dialogue_save");
    SetDataRoot(folder.path.string());
    std::filesystem::create_directories(folder / "data");
    // Saving takes the full path, while LoadBinFile below is given a relative one that is resolved
    // against the data root. Both must lead to the same file.
    ASSERT_TRUE(SaveBinFile(saved, (folder / "data/dial.bin").string().c_str()));

    quiet->state = Dialogue::kFinished;  // reading resets before it restores
    // The save has no "par" for entry 0, so this name can disappear only through the reset and not
    // by being overwritten.
    intro->FindEntry(0, false)->speaker = "nobody";
    ASSERT_TRUE(notes.LoadBinFile("data\\dial.bin"));
    EXPECT_EQ(quiet->state, Dialogue::kNotAvailable);
    EXPECT_EQ(intro->state, Dialogue::kAvailable);
    EXPECT_EQ(intro->toldBy, "bert");
    EXPECT_EQ(intro->FindEntry(7, false)->speaker, "anna");
    EXPECT_EQ(intro->FindEntry(0, false)->speaker, "");
    EXPECT_EQ(done->state, Dialogue::kFinished);
    EXPECT_EQ(talk->state, Dialogue::kFinished);
    EXPECT_EQ(talk->FindEntry(1, false)->speaker, "smith");
    EXPECT_EQ(book->state, Dialogue::kFinished) << "books are neither reset nor saved";
    EXPECT_FALSE(notes.LoadBinFile("data\\missing.bin"));
    SetDataRoot("");
}

// A hero that takes the items it is offered while it has room.
class TakingHero : public Actor {
public:
    // True means the item now belongs to the hero, who frees it through taken. On false it stays
    // with the caller, who must dispose of it.
    bool TakeItem(Item* item, bool /*allowDrop*/) override {
        if (room == 0) return false;
        --room;
        taken.emplace_back(item);
        return true;
    }
    int room = 0;
    std::vector<std::unique_ptr<Item>> taken;
};

TEST_F(NotesTest, GiftsGoToTheirHeroOrAreDropped) {
    TempFolder folder("veltor_dialogue_gifts");
    SetDataRoot(folder.path.string());
    // Lets the .giftitem files below be created as plain items. The cast makes the lambda return
    // the base pointer and not an Item pointer.
    DynamicObjectManager::RegisterKind("GIFTITEM", [] { return static_cast<DynamicObject*>(new Item); });
    folder.Write("data\\items\\ring.giftitem", "(weight 1)\n");
    HeroTagScope tag("VELT");

    Dialogue dialogue;
    dialogue.AddGift(0, "data\\items\\ring.giftitem");
    dialogue.AddGift(MakeTag("MIRE"), "data\\items\\ring.giftitem");  // another hero's: skipped
    dialogue.AddGift(MakeTag("VELT"), "data\\items\\ring.giftitem");
    dialogue.AddGift(0, "data\\items\\missing.giftitem");              // nothing made: skipped

    TakingHero hero;
    hero.room = 2;
    // Tag 0 suits whichever hero is active, so the first and third gifts are handed over, and two
    // places are just enough for them.
    EXPECT_EQ(dialogue.GiveItems(&hero), 2);
    EXPECT_EQ(hero.taken.size(), 2u);
    hero.room = 0;
    // Taken by nobody and no location to drop into: destroyed, not counted.
    EXPECT_EQ(dialogue.GiveItems(&hero), 0);
    EXPECT_EQ(dialogue.GiveItems(nullptr), 0);
    // The fixture's TearDown does not touch the data root, so a test that sets it also puts it
    // back before its folder goes.
    SetDataRoot("");
}

}  // namespace
