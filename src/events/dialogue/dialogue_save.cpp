// Dialogue states in saved games and in the new game's binary data file: "dial" lists of a name,
// the state, the teller and "par" lists of entry speakers; owned dialogues inside one "diaS" list
// per owner.
#include <cstring>

#include "events/dialogue/dialogue.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"

namespace {

// These must stay equal to the strings the two write methods pass to the writer. The readers
// compare with these constants only, so a tag changed on one side is skipped on loading without an
// error.
const uint32_t kDialTag = MakeTag("dial"), kGroupTag = MakeTag("diaS"), kSpeakerTag = MakeTag("par"),
               kIdTag = MakeTag("id"), kSpeakerNameTag = MakeTag("acto"), kTellerTag = MakeTag("actN"),
               kStateTag = MakeTag("stat");

// The string of a child list's first value; null when the list is empty or it is no text.
const char* FirstString(ChunkReader& reader) { return reader.AtEnd() ? nullptr : reader.GetString(nullptr, false); }

}  // namespace

// Writes nothing for a dialogue that is not available and has no teller. NotesManager::ReadSave
// resets the dialogues before it reads, so whatever is left out here keeps its reset value after
// loading.
bool Dialogue::WriteSave(ChunkWriter& writer, const char* tag) const {
    if (state == kNotAvailable && toldBy.empty()) return false;
    writer.BeginList(tag, 0);
    // The name has to come first: NotesManager::ReadSave takes the first value of the list as the
    // name, without looking at its tag, and then steps past it.
    writer.AddString("name", name.c_str());
    if (state != kNotAvailable) writer.AddChar("stat", state);
    if (!toldBy.empty()) writer.AddString("actN", toldBy.c_str());
    for (const auto& entry : entries) {
        if (entry->speaker.empty()) continue;
        writer.BeginList("par", 0);
        writer.AddInt("id", entry->number);
        writer.AddString("acto", entry->speaker.c_str());
        writer.EndList();
    }
    writer.EndList();
    return true;
}

// Expects the reader to stand behind the name. The remaining children may come in any order, and
// unknown tags are passed over.
void Dialogue::ReadSave(ChunkReader& reader) {
    for (; !reader.AtEnd(); reader.Next()) {
        if (reader.tag == kSpeakerTag) {
            Chunk* list = reader.Current();
            if (list->type != 'L') continue;
            int32_t number = 0;
            bool haveNumber = false;
            const char* speaker = nullptr;
            for (ChunkReader part(list); !part.AtEnd(); part.Next()) {
                if (part.tag == kIdTag) {
                    number = part.GetInt(0, false);
                    haveNumber = true;
                } else if (part.tag == kSpeakerNameTag) {
                    speaker = part.GetString(nullptr, false);
                }
            }
            // Looked up only after the whole list is read, because the number may follow the
            // speaker. A list without a number is dropped instead of being taken for entry 0,
            // which is a valid number, and an entry the dialogue does not have is not created.
            DialogueEntry* entry = haveNumber ? FindEntry(number, false) : nullptr;
            if (entry) entry->speaker = speaker ? speaker : "";
        } else if (reader.tag == kTellerTag) {
            const char* teller = reader.GetString(nullptr, false);
            toldBy = teller ? teller : "";
        } else if (reader.tag == kStateTag) {
            const int value = reader.GetInt(0, false);
            state = static_cast<uint8_t>(value);
        }
    }
}

// Books are not written. A group's list begins with its owner for the same reason a dialogue's
// begins with its name, and it is written even when none of its dialogues has anything to save.
void NotesManager::WriteDialogueSave(ChunkWriter& writer) const {
    for (const Dialogue* dialogue : general) dialogue->WriteSave(writer, "dial");
    for (const auto& group : groups) {
        writer.BeginList("diaS", 0);
        writer.AddString("own", group->owner);
        for (const Dialogue* dialogue : group->dialogues) dialogue->WriteSave(writer, "dial");
        writer.EndList();
    }
}

void NotesManager::ReadSave(Chunk* list) {
    // Done before the list is checked, so a null or wrong list still leaves every dialogue here in
    // its reset state and nothing of an earlier game stays.
    ResetDialogueStates();
    if (!list || list->type != 'L') return;
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        Chunk* child = reader.Current();
        if (child->type != 'L') continue;
        ChunkReader inner(child);
        if (reader.tag == kDialTag) {
            // Saved names that general does not hold are skipped, not created. An empty list gives
            // a null name and ends here too, before the reader is moved.
            Dialogue* dialogue = GetOrAddNote(FirstString(inner), false);
            if (!dialogue) continue;
            inner.Next();
            dialogue->ReadSave(inner);
        } else if (reader.tag == kGroupTag) {
            // Owned dialogues are found through their group because BuildIndexes has moved them
            // out of general, so the indexes must be built before a save is read.
            DialogueGroup* group = FindGroup(FirstString(inner));
            if (!group) continue;
            for (inner.Next(); !inner.AtEnd(); inner.Next()) {
                Chunk* saved = inner.Current();
                if (inner.tag != kDialTag || saved->type != 'L') continue;
                ChunkReader fields(saved);
                Dialogue* dialogue = group->Find(FirstString(fields));
                if (!dialogue) continue;
                fields.Next();
                dialogue->ReadSave(fields);
            }
        }
    }
}

bool NotesManager::LoadBinFile(const char* path) {
    if (!path) return false;
    Chunk root;
    const bool loaded = BinFile::Load(&root, path);
    // The reset happens inside ReadSave, so a file that does not load leaves the present states
    // untouched.
    if (loaded) ReadSave(&root);
    root.Free();
    return loaded;
}
