// A dialogue text file of any bytes: every entry the reader makes is found again by its name and
// number, keeps its variants sorted, and no line holds a tab, a line end or more than the cut length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "events/dialogue/notes_manager.h"
#include "fuzz_data_root.h"
#include "platform/path_resolver.h"

namespace fuzz_dialog_text {

namespace {

void CheckLines(const DialogueLines& lines) {
    for (const std::string& line : lines) {
        if (line.size() > NotesManager::kMaxLine) std::abort();
        if (line.find_first_of("\t\n") != std::string::npos) std::abort();
    }
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_dialog_text");
    PutFuzzFile(folder / "data" / "dialogs.txt", data, size);
    ClearPathCache();
    NotesManager notes;
    if (!notes.LoadNotes("data\\dialogs.txt")) return 0;
    for (Dialogue* dialogue : notes.general) {
        if (notes.GetOrAddNote(dialogue->name.c_str(), false) != dialogue) std::abort();
        for (size_t i = 0; i < dialogue->entries.size(); ++i) {
            DialogueEntry* entry = dialogue->entries[i].get();
            if (i > 0 && dialogue->entries[i - 1]->number >= entry->number) std::abort();
            if (dialogue->FindEntry(entry->number, false) != entry || entry->dialogue != dialogue) std::abort();
            CheckLines(entry->lines);
            for (size_t v = 0; v < entry->variants.size(); ++v) {
                if (v > 0 && entry->variants[v - 1]->tag >= entry->variants[v]->tag) std::abort();
                CheckLines(entry->variants[v]->lines);
            }
        }
    }
    notes.BuildIndexes();
    if (notes.allDialogues.size() != notes.general.size()) std::abort();  // nothing owned, no books
    return 0;
}

}  // namespace fuzz_dialog_text
