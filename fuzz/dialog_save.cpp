// Saved dialogue states of any shape read into a fixed set of dialogues, written and read again:
// the second reading restores the same states, tellers and speakers.
//
// Input: records of a tag byte, a type letter, a length byte and that many content bytes; the tag
// byte picks one of the save's tags, and a list record opens a list that the next 'L'-ended record
// closes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "events/dialogue/notes_manager.h"
#include "foundation/chunk.h"
#include "foundation/chunk_writer.h"

namespace {

const char* const kTags[] = {"dial", "diaS", "par", "name", "stat", "actN", "id", "acto", "own", "xxxx"};

void Fill(NotesManager& notes) {
    for (const char* name : {"intro", "talk", "book", "gate"}) {
        Dialogue* dialogue = notes.GetOrAddNote(name, true);
        for (int32_t number : {0, 1, 2}) dialogue->FindEntry(number, true);
    }
    notes.GetOrAddNote("talk", false)->owner = "smith";
    notes.GetOrAddNote("book", false)->propFlags = Dialogue::kBook;
    notes.BuildIndexes();
}

std::string State(const NotesManager& notes) {
    std::string text;
    for (const Dialogue* dialogue : notes.allDialogues) {
        text += dialogue->name + ':' + std::to_string(dialogue->state) + ':' + dialogue->toldBy + ':';
        for (const auto& entry : dialogue->entries) text += entry->speaker + ',';
        text += ';';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ChunkWriter input;
    input.BeginList("dial", 0);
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

    NotesManager notes;
    Fill(notes);
    notes.ReadSave(input.openLists[0]);
    input.Destroy();

    ChunkWriter output;
    output.BeginList("dial", 0);
    notes.WriteDialogueSave(output);
    output.EndList(false);
    NotesManager again;
    Fill(again);
    again.ReadSave(output.openLists[0]);
    output.Destroy();
    // Books are never saved, and an untouched dialogue (state 0, no teller) leaves no chunk, its
    // entries' speakers with it.
    for (Dialogue* dialogue : notes.allDialogues)
        if ((dialogue->propFlags & Dialogue::kBook) || (dialogue->state == 0 && dialogue->toldBy.empty()))
            dialogue->ResetState();
    if (State(again) != State(notes)) std::abort();
    return 0;
}
