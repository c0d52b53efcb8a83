// A dialogue definition file of any bytes over a small text file: the definitions load or stop with
// the parser's error, and the indexes built afterwards hold every dialogue exactly once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/logging/exception.h"
#include "fuzz_data_root.h"
#include "platform/path_resolver.h"

namespace fuzz_dialog_def {

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = [] {
        std::filesystem::path root = MakeFuzzDataRoot("veltor_fuzz_dialog_def");
        const char text[] = "@@ intro_@01\nHello.\n@@ intro_@02.VELT\nAgain.\n@@ talk_@03\nWell.\n";
        PutFuzzFile(root / "data" / "dialogs.txt", reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
        return root;
    }();
    PutFuzzFile(folder / "data" / "dialogs.def", data, size);
    ClearPathCache();
    NotesManager notes;
    notes.LoadNotes("data\\dialogs.txt");
    try {
        notes.LoadDialogues("data\\dialogs.def");
    } catch (const Exception&) {
    }
    const size_t total = notes.general.size();
    notes.BuildIndexes();
    size_t grouped = 0;
    for (const auto& group : notes.groups)
        for (Dialogue* dialogue : group->dialogues) {
            if (dialogue->owner != group->owner || notes.FindAnyDialogue(dialogue->name.c_str()) != dialogue) std::abort();
            ++grouped;
        }
    if (notes.general.size() + notes.books.size() + grouped != total || notes.allDialogues.size() != total) std::abort();
    globalFlags.Destroy();
    return 0;
}

}  // namespace fuzz_dialog_def
