#pragma once
// The one owner of every dialogue: loads the dialogue text files and the definition file at
// start-up, sorts the dialogues into scene dialogues, books and owner groups, finds them by name or
// by entry reference, and saves their states. Lists sorted by name compare bytes unsigned.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "events/dialogue/dialogue.h"

class ChunkWriter;
class ParconCursor;
class PakStream;
struct Chunk;

// The dialogues one actor name owns.
struct DialogueGroup {
    ~DialogueGroup();
    // The group's dialogue of that name, or null.
    Dialogue* Find(const char* name) const;

    const char* owner = nullptr;       // borrowed from the first dialogue that named it
    std::vector<Dialogue*> dialogues;  // owned; descending by name
};

class NotesManager {
public:
    // A logical line of a text file is cut at this many bytes.
    static constexpr size_t kMaxLine = 8195;
    static constexpr int32_t kMaxRawLine = 8192;

    NotesManager() = default;
    ~NotesManager() { Destroy(); }
    NotesManager(const NotesManager&) = delete;
    NotesManager& operator=(const NotesManager&) = delete;

    // A dialogue text file; false when it cannot be opened.
    bool LoadNotes(const char* path);
    // The definition file; false when it cannot be read.
    bool LoadDialogues(const char* path);
    void ReadDialogueBlocks(ParconCursor& cursor);
    // Once after every file is read: titles are looked up, owned dialogues go to their groups,
    // books to books.
    void BuildIndexes();

    // Searches general only; with create a missing dialogue is made at its sorted place.
    Dialogue* GetOrAddNote(const char* name, bool create);
    Dialogue* FindAnyDialogue(const char* name) const;
    DialogueEntry* FindEntry(const char* name, int32_t number);
    // "name_@12" names entry 12 of name; "name" names entry 0.
    DialogueEntry* FindDialogue(const char* reference);
    DialogueGroup* FindGroup(const char* owner) const;
    // Appends the owner's dialogues from the group's last to its first; nothing without a group.
    void AppendOwnerDialogues(const char* owner, std::vector<Dialogue*>& list) const;
    // Every dialogue but the books goes back to state 0 without teller and speakers.
    void ResetDialogueStates();
    void ResetForLoad() { ResetDialogueStates(); }

    // The "dial" list of a saved game: the general dialogues, then one "diaS" list per group.
    void WriteDialogueSave(ChunkWriter& writer) const;
    void ReadSave(Chunk* list);
    // A binary data file of dialogue states; false when it does not load.
    bool LoadBinFile(const char* path);

    void Destroy();

    std::vector<Dialogue*> general;       // owned; descending by name
    std::vector<Dialogue*> books;         // owned
    std::vector<Dialogue*> allDialogues;  // not owned; descending by name
    std::vector<std::unique_ptr<DialogueGroup>> groups;  // ascending by owner

private:
    // The next logical line of the open text file into line: comments removed, tabs expanded.
    // False at the end of the file.
    bool ReadTextLine(std::string& line);
    void AddTextLine(std::string& line, char c);

    PakStream* stream = nullptr;  // the text file being read
    std::string path;             // its name, for warnings
    std::vector<char> rawLine;    // allocated only while a file is read
    int32_t lineNumber = 0;       // physical lines read so far
    int32_t depth = 0;            // comment nesting
    bool cutReported = false;     // the current logical line was cut
};

extern NotesManager notesManager;
