// Saved quests of any shape read into a declared quest and a few dialogues, written and read again:
// the second reading restores the same quests, orders, completion and dialogues.
//
// Input: records of a tag byte, a type letter, a length byte and that many content bytes; the tag
// byte picks one of the save's tags, and a list record opens a list that the next 'E' record closes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "events/dialogue/notes_manager.h"
#include "events/dialogue/quest_log.h"
#include "foundation/chunk.h"
#include "foundation/chunk_writer.h"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool dialogues = [] {
        for (const char* name : {"intro", "talk", "gate"}) notesManager.GetOrAddNote(name, true);
        notesManager.BuildIndexes();
        return true;
    }();
    (void)dialogues;
    ChunkWriter input;
    input.BeginList("ques", 0);
    int depth = 0;
    for (size_t at = 0; at + 3 <= size;) {
        const char* tag = kTags[data[at] % (sizeof kTags / sizeof kTags[0])];
        const char type = static_cast<char>(data[at + 1]);
        size_t length = data[at + 2];
        at += 3;
        if (length > size - at) length = size - at;
        const int count = static_cast<int>(length);
        switch (type) {
            case 'I': input.AddIntArray(count / 4, tag, reinterpret_cast<const int32_t*>(data + at)); break;
            case 'c': input.AddByteArray(count, tag, data + at); break;
            case 'L':
                if (depth < 8) {
                    input.BeginList(tag, 0);
                    ++depth;
                }
                break;
            case 'E':
                if (depth > 0) {
                    input.EndList(false);
                    --depth;
                }
                break;
            default: input.AddCharArray(count, tag, reinterpret_cast<const char*>(data + at)); break;
        }
        at += length;
    }
    for (; depth > 0; --depth) input.EndList(false);
    input.EndList(false);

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
