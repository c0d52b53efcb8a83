// Saved dialogue states of any shape read into a fixed set of dialogues, written and read again:
// the second reading restores the same states, tellers and speakers.
//
// Input: see fuzzed_chunk_list.h.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "events/dialogue/notes_manager.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzzed_chunk_list.h"

namespace fuzz_dialog_save {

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

int TestOneInput(const uint8_t* data, size_t size) {
    ChunkWriter input;
    WriteFuzzedList(input, "dial", kTags, sizeof kTags / sizeof kTags[0], data, size);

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

}  // namespace fuzz_dialog_save
