// The quest log: the quest file, quests started by finished dialogues, completion as flags change,
// the order the game lists show and the saved "ques" list.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "events/dialogue/quest_log.h"
#include "foundation/formats/chunk.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/text/timed_text_queue.h"
#include "platform/path_resolver.h"
#include "support/chunk_tree.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {

class QuestLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataRoot(folder.path.string());
        ClearPathCache();
        folder.Write("data\\quests.txt",
                     "(quest smith (flags REQUIRE ore coal) (flags SET smith_done))\n"
                     "(quest empty) stray\n"  // a word between quests is passed by
                     "(quest well (flags OTHER water) (flags SET) (title ignored))\n"
                     "(notaquest x (flags REQUIRE ore))\n");
        ASSERT_TRUE(log.LoadFile("data\\quests.txt"));
    }
    void TearDown() override {
        log.Destroy();
        notes.Destroy();
        globalFlags.Destroy();
        SetDataRoot("");
    }
    // A dialogue of the quest, with a note entry unless told otherwise.
    Dialogue* Note(const char* name, const char* quest, bool noteEntry = true) {
        Dialogue* dialogue = notes.GetOrAddNote(name, true);
        dialogue->quest = quest;
        dialogue->FindEntry(1, true)->note = noteEntry ? 1 : 0;
        return dialogue;
    }
    std::string Names(const DynArray<Quest*>& list) {
        std::string text;
        for (const Quest* quest : list) text += (text.empty() ? "" : " ") + quest->name;
        return text;
    }

    TempFolder folder{"veltor_quests"};
    QuestLog log;
    NotesManager& notes = notesManager;  // saved games name dialogues in the one manager
};

TEST_F(QuestLogTest, TheFileDeclaresQuestsAndTheirFlags) {
    EXPECT_EQ(Names(log.quests), "empty smith well");
    EXPECT_EQ(log.Find("smith")->required.count, 2);
    EXPECT_EQ(log.Find("smith")->setFlags.count, 1);
    EXPECT_EQ(log.Find("well")->required.count, 1) << "an unknown kind word counts as REQUIRE";
    EXPECT_EQ(log.Find("x"), nullptr);
    EXPECT_NE(globalFlags.Find("coal"), nullptr);
    EXPECT_FALSE(log.LoadFile("data\\missing.txt"));
}

TEST_F(QuestLogTest, FlagChangesCompleteQuestsOnce) {
    // Each step sets one flag to a value and runs the check: the quests completed after it, in name
    // order, and the flag smith's completion sets.
    struct Step {
        const char* flag;
        int value;
        const char* completed;
        int smithDone;
    };
    for (const Step& step : {Step{"ore", 1, "", 0}, Step{"water", 1, "well", 0}, Step{"coal", 1, "smith well", 1},
                             Step{"smith_done", 0, "smith well", 0}, Step{"ore", 0, "smith well", 0}}) {
        globalFlags.Find(step.flag, true)->value = static_cast<uint8_t>(step.value);
        log.Update();
        std::string completed;
        for (const Quest* quest : log.quests)
            if (quest->completed) completed += (completed.empty() ? "" : " ") + quest->name;
        EXPECT_EQ(completed, step.completed) << step.flag << "=" << step.value;
        EXPECT_EQ(globalFlags.Find("smith_done")->value, step.smithDone) << step.flag << "=" << step.value;
    }
    EXPECT_FALSE(log.Find("empty")->completed) << "an empty REQUIRE list never completes";
    EXPECT_EQ(log.Find("smith")->order, 0) << "a quest completes without ever starting";
}

// A completing quest shows its localised message ("questComplete." and its name) among the big
// messages of the current location, once; a quest without a message shows nothing, and without a
// location nothing is shown.
TEST_F(QuestLogTest, ACompletedQuestShowsItsMessageOnce) {
    localStrings.Set("questComplete.smith", "The smith's blade is mended");
    Location location;
    const struct {
        const char* flag;
        std::vector<std::string> shown;  // the big messages' texts afterwards
    } steps[] = {
        {"ore", {}},
        {"water", {}},  // the well completes, but has no message
        {"coal", {"The smith's blade is mended"}},
        {"smith_done", {"The smith's blade is mended"}},  // completed quests stay quiet
    };
    ScopedValue<Location*> here{gameSession.currentLocation, &location};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.flag);
        globalFlags.Find(step.flag, true)->value = 1;
        log.Update();
        std::vector<std::string> shown;
        for (const auto& message : location.bigText->bigMessages) {
            shown.push_back(message->text);
            EXPECT_EQ(message->key, std::optional<std::string>("questComplete.smith"));
        }
        EXPECT_EQ(shown, step.shown);
        EXPECT_TRUE(location.bigText->smallMessages.empty());
    }
    // Without a location the completion still happens, silently.
    log.Clear();
    ScopedValue<Location*> nowhere{gameSession.currentLocation, nullptr};
    log.Update();
    EXPECT_TRUE(log.Find("smith")->completed);
    localStrings.Clear();
}

TEST_F(QuestLogTest, FinishedNotesStartAndContinueQuests) {
    Dialogue* first = Note("smith_1", "smith");
    Dialogue* second = Note("smith_2", "smith");
    Dialogue* spoken = Note("smith_3", "smith", false);
    Dialogue* loose = Note("loose", "");
    Dialogue* other = Note("well_1", "well");
    Dialogue* stray = Note("stray_1", "stray");

    EXPECT_EQ(log.StartQuestFromNote(spoken), nullptr) << "no note entry";
    EXPECT_EQ(log.StartQuestFromNote(loose), nullptr) << "no quest";
    EXPECT_EQ(log.Find("smith")->order, 0);
    EXPECT_EQ(log.StartQuestFromNote(first), log.Find("smith"));
    EXPECT_EQ(log.StartQuestFromNote(other), log.Find("well"));
    EXPECT_EQ(log.StartQuestFromNote(second), log.Find("smith"));
    EXPECT_EQ(log.StartQuestFromNote(first), nullptr) << "the same dialogue adds nothing";
    Quest* made = log.StartQuestFromNote(stray);
    ASSERT_NE(made, nullptr) << "a quest named only by a dialogue is made";
    EXPECT_EQ(made->required.count, 0);

    const Quest* smith = log.Find("smith");
    ASSERT_EQ(smith->dialogues.count, 2);
    EXPECT_EQ(smith->dialogues[1], second);
    EXPECT_EQ(smith->order, 1);
    EXPECT_EQ(log.Find("well")->order, 2);
    EXPECT_EQ(log.lastOrder, 3);

    DynArray<Quest*> list;
    list.Append(made);  // emptied first
    log.FillList(list);
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(Names(list).substr(0, 17), "stray well smith ") << "most recently started first";
    EXPECT_EQ(list[3]->name, "empty");

    log.Clear();
    EXPECT_EQ(log.lastOrder, 0);
    EXPECT_EQ(smith->order, 0);
    EXPECT_EQ(smith->dialogues.count, 0);
    EXPECT_EQ(smith->required.count, 2) << "declared quests keep their flags";
}

TEST_F(QuestLogTest, SavesKeepOrdersAboveOneByte) {
    TestChunkWriter empty;
    QuestLog none;
    EXPECT_FALSE(none.WriteSave(empty)) << "an empty log writes nothing";

    Dialogue* first = Note("smith_1", "smith");
    notes.BuildIndexes();
    log.StartQuestFromNote(first);
    log.Find("smith")->order = 200;
    log.lastOrder = 200;
    log.Find("well")->completed = 1;

    TestChunkWriter writer;
    writer.BeginList("ques", 0);
    ASSERT_TRUE(log.WriteSave(writer));
    // An old save: the order in one byte, a quest the file does not declare, an unknown dialogue.
    writer.BeginList("ques", 0);
    writer.AddString("name", "old");
    writer.AddChar("id", 5);
    writer.AddString("dial", "nobody");
    writer.EndList(false);
    writer.EndList(false);
    ChunkTree root = writer.Take();
    ASSERT_EQ(root->Count(), 3u) << "the unstarted, open quest \"empty\" writes nothing";

    log.Find("empty")->completed = 1;  // reading clears first
    log.ReadSave(root.get());
    const Quest* smith = log.Find("smith");
    EXPECT_EQ(smith->order, 200);
    ASSERT_EQ(smith->dialogues.count, 1);
    EXPECT_EQ(smith->dialogues[0], first);
    EXPECT_TRUE(log.Find("well")->completed);
    EXPECT_FALSE(log.Find("empty")->completed);
    const Quest* old = log.Find("old");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->order, 5);
    EXPECT_EQ(old->dialogues.count, 0);
    EXPECT_EQ(log.lastOrder, 200);
    EXPECT_EQ(log.StartQuestFromNote(Note("old_1", "old")), old);
    EXPECT_EQ(old->order, 5) << "a started quest keeps its order";
}

}  // namespace
