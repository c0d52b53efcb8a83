// The location's note list: registration by actors, availability from START, REQUIRE and EXCLUDE
// flags, the lazy re-evaluation after flag changes and the removal of finished dialogues.

#include <gtest/gtest.h>

#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/note_list.h"

namespace {

// Counts how often the list asks it to sort its topics again.
class SortCountingActor : public Actor {
public:
    // Counts the call instead of sorting, so a test can see exactly how often the list notified
    // this actor.
    void SplitDialogues() override { ++dialogueSorts; }
    int dialogueSorts = 0;
};

class NoteListTest : public ::testing::Test {
protected:
    // The flags live in a global set, so they are destroyed here; a value left at 1 would
    // otherwise change the availability in the next test.
    void TearDown() override { globalFlags.Destroy(); }
    // Creates the flag with value 0 when it does not exist yet, so naming a flag in a test is
    // enough to have it.
    static Flag* FlagOf(const char* name) { return globalFlags.Find(name, true); }
    // Appends to whichever flag list kind selects, so it serves START and EXCLUDE as well as
    // REQUIRE. The dialogue holds the Flag pointer itself and therefore sees later changes to its
    // value.
    static void Require(Dialogue& dialogue, int kind, const char* flag) {
        dialogue.flagLists[kind].Append(FlagOf(flag));
    }

    NoteList list;
    SortCountingActor smith, anna;
};

TEST_F(NoteListTest, RegistrationFollowsTheFlags) {
    Dialogue free, locked, unoffered, finished;
    Require(locked, Dialogue::kRequire, "key");
    Require(unoffered, Dialogue::kStart, "met");
    finished.state = Dialogue::kFinished;
    // Set beforehand so that the refusal below can be seen to leave the state alone.
    unoffered.state = Dialogue::kAvailable;

    EXPECT_TRUE(list.RegisterDialogue(&free, &smith));
    EXPECT_EQ(free.state, Dialogue::kAvailable) << "no flag lists: available";
    // An unmet REQUIRE flag does not keep a dialogue out of the list as an unmet START flag does:
    // it is registered, but as not available.
    EXPECT_TRUE(list.RegisterDialogue(&locked, &smith));
    EXPECT_EQ(locked.state, Dialogue::kNotAvailable);
    EXPECT_FALSE(list.RegisterDialogue(&unoffered, &smith)) << "START flag 0";
    EXPECT_EQ(unoffered.state, Dialogue::kAvailable) << "a refused dialogue keeps its state";
    EXPECT_FALSE(list.RegisterDialogue(&finished, &smith));
    EXPECT_EQ(list.entries.count, 2);

    // A START flag that becomes 1 registers nothing by itself; the actor's next refresh does.
    FlagOf("met")->value = 1;
    list.RemoveFinished();
    EXPECT_EQ(list.FindEntry(&unoffered, false, nullptr), nullptr);
    EXPECT_TRUE(list.RegisterDialogue(&unoffered, &smith));
}

TEST_F(NoteListTest, FlagChangesReSortTheActorsOfChangedDialoguesOnly) {
    Dialogue guarded, plain;
    // EXCLUDE works the other way round from REQUIRE: with "angry" at 0 the dialogue is available,
    // with 1 it is not.
    Require(guarded, Dialogue::kExclude, "angry");
    smith.dialogues.Append(&guarded);
    smith.dialogues.Append(&plain);
    anna.dialogues.Append(&guarded);
    list.RegisterActor(&smith);
    list.RegisterActor(&anna);
    list.RegisterActor(&anna);  // no duplicate
    ASSERT_EQ(list.entries.count, 2);
    EXPECT_EQ(list.FindEntry(&guarded, false, nullptr)->actors.size(), 2u);
    EXPECT_EQ(guarded.state, Dialogue::kAvailable);
    // Registering leaves the list dirty. The first Update clears the mark and evaluates, but finds
    // the states already right and so sorts nothing.
    EXPECT_TRUE(list.dirty);
    list.Update();
    EXPECT_FALSE(list.dirty);
    EXPECT_EQ(smith.dialogueSorts + anna.dialogueSorts, 0) << "nothing changed";

    FlagOf("angry")->value = 1;
    list.Update();
    EXPECT_EQ(guarded.state, Dialogue::kAvailable) << "only a dirty list is evaluated";
    // Writing a flag's value directly does not mark the list, so the test does it by hand; without
    // this the change of "angry" would go unnoticed.
    list.dirty = 1;
    list.Update();
    EXPECT_EQ(guarded.state, Dialogue::kNotAvailable);
    // Both actors share the one entry for guarded, so its change to not available reaches each of
    // them once.
    EXPECT_EQ(smith.dialogueSorts, 1);
    EXPECT_EQ(anna.dialogueSorts, 1);
    EXPECT_EQ(plain.state, Dialogue::kAvailable);

    // Finishing drops the entry at the next pass, without telling its actors.
    guarded.state = Dialogue::kFinished;
    list.RemoveFinished();
    EXPECT_EQ(list.FindEntry(&guarded, false, nullptr), nullptr);
    EXPECT_EQ(smith.dialogueSorts, 1);
    EXPECT_FALSE(list.RegisterDialogue(&guarded, &smith)) << "a finished dialogue is refused";
}

TEST_F(NoteListTest, UnregisteringKeepsSharedEntriesUntilTheLastActor) {
    Dialogue shared, own;
    smith.dialogues.Append(&shared);
    smith.dialogues.Append(&own);
    anna.dialogues.Append(&shared);
    list.RegisterActor(&smith);
    list.RegisterActor(&anna);

    Actor stranger;
    // Removing an actor that was never registered must neither drop a real one nor delete the
    // entry.
    list.UnregisterDialogue(&shared, &stranger);
    EXPECT_EQ(list.FindEntry(&shared, false, nullptr)->actors.size(), 2u) << "an actor not in the entry changes nothing";
    list.UnregisterActor(&smith);
    // Smith was the sole actor of own, so that entry goes with him, while shared survives because
    // anna still holds it.
    EXPECT_EQ(list.FindEntry(&own, false, nullptr), nullptr);
    ASSERT_NE(list.FindEntry(&shared, false, nullptr), nullptr);
    EXPECT_EQ(list.FindEntry(&shared, false, nullptr)->actors[0].Get(), &anna);
    list.UnregisterActor(&anna);
    EXPECT_EQ(list.entries.count, 0);

    // Unregistering did not empty smith's own dialogue list, so registering him again brings back
    // both entries.
    list.RegisterActor(&smith);
    list.UnregisterDialogue(&shared, nullptr);
    EXPECT_EQ(list.FindEntry(&shared, false, nullptr), nullptr) << "no actor: the entry goes outright";
    // Cleared first, since the earlier calls may have left it set and the check after Clear would
    // then prove nothing.
    list.dirty = 0;
    list.Clear();
    EXPECT_EQ(list.entries.count, 0);
    EXPECT_TRUE(list.dirty);
}

}  // namespace
