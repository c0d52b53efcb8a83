// Saved quests of any shape read into a declared quest and a few dialogues, written and read again:
// the second reading restores the same quests, orders, completion and dialogues.
//
// Input: see fuzzed_chunk_list.h.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "events/dialogue/notes_manager.h"
#include "events/dialogue/quest_log.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzzed_chunk_list.h"

namespace fuzz_quest_save {

namespace {

const char* const kTags[] = {"ques", "name", "comp", "id", "dial", "xxxx"};

void Fill(QuestLog& log) {
    log.GetOrAdd("smith");
    log.GetOrAdd("well");
}

// The quests a save keeps: started or completed ones. Others, declared or named by the input,
// leave nothing, so the highest order counts only the kept ones.
std::string State(const QuestLog& log) {
    std::string text;
    int32_t highest = 0;
    for (const Quest* quest : log.quests) {
        if (quest->dialogues.count == 0 && !quest->completed) continue;
        text += quest->name + ':' + std::to_string(quest->order) + ':' + std::to_string(quest->completed) + ':';
        for (const Dialogue* dialogue : quest->dialogues) text += dialogue->name + ',';
        text += ';';
        if (quest->order > highest) highest = quest->order;
    }
    return text + std::to_string(highest);
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const bool dialogues = [] {
        for (const char* name : {"intro", "talk", "gate"}) notesManager.GetOrAddNote(name, true);
        notesManager.BuildIndexes();
        return true;
    }();
    (void)dialogues;
    ChunkWriter input;
    WriteFuzzedList(input, "ques", kTags, sizeof kTags / sizeof kTags[0], data, size);

    QuestLog log;
    Fill(log);
    log.ReadSave(input.openLists[0]);
    input.Destroy();

    ChunkWriter output;
    output.BeginList("ques", 0);
    log.WriteSave(output);
    output.EndList(false);
    QuestLog again;
    Fill(again);
    again.ReadSave(output.openLists[0]);
    output.Destroy();
    if (State(again) != State(log)) std::abort();
    return 0;
}

}  // namespace fuzz_quest_save
