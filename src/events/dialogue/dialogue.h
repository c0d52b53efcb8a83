#pragma once
// Dialogues: named texts with numbered entries, each entry with default lines and optional lines
// for particular heroes. The notes manager allocates every dialogue, entry and variant once and never
// moves them; it deletes them when the game's services stop, after the actors, note lists and quests
// that keep plain pointers to them have gone. A window that shows one keeps it as a WeakRef: the GUI's
// windows go after them.
//
// Texts are 8-bit, as the files give them. A name or speaker that is empty counts as not set.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"

class ChunkReader;
class ChunkWriter;
class ParconCursor;
class Actor;
struct Chunk;
struct Flag;
class Dialogue;

using DialogueLines = std::vector<std::string>;

// The lines one hero says instead of the default ones.
struct DialogueVariant {
    uint32_t tag = 0;  // four characters packed by MakeTag
    DialogueLines lines;
};

// An item the hero gets when the dialogue closes.
struct DialogueGift {
    uint32_t tag = 0;  // 0: any hero
    std::string item;  // item definition name
};

class DialogueEntry : public Referable {
public:
    // The lines to show: the active hero's variant when there is one, else the default lines.
    const DialogueLines& TextForHero() const;
    // The voice file and caption key: name, then "_@NN" for a number other than 0, then ".TAG"
    // when the active hero has a variant.
    std::string BuildTextKey() const;
    // speaker, else actor, else the dialogue's speaker; empty when none is set.
    const std::string& PickSpeaker() const;
    // Empty clears the speaker. A note entry's speaker also becomes its dialogue's teller when the
    // dialogue has none.
    void SetSpeaker(const char* name);
    void ClearSpeaker() { speaker.clear(); }
    bool IsLastShown() const;
    DialogueVariant* FindVariant(uint32_t tag) const;

    // Loading: choose the default lines (tag 0) or a hero's variant (made when missing), append a
    // line to the chosen list, drop blank lines from both ends of it.
    void SelectVariant(uint32_t tag);
    void AppendLine(std::string line);
    void TrimCurrent();
    // An entry's sub-lists of the definition file ("note", "actor").
    void ReadKeys(ParconCursor& cursor);

    int32_t number = 0;
    DialogueLines lines;
    std::vector<std::unique_ptr<DialogueVariant>> variants;  // ascending by tag
    DialogueLines* current = nullptr;                        // the list loading appends to; null: lines
    uint8_t note = 0;
    std::string actor;    // speaker from the definition
    std::string speaker;  // speaker set while playing; saved
    Dialogue* dialogue = nullptr;
};

class Dialogue : public Referable {
public:
    enum PropFlag : uint32_t { kAddToNote = 1, kBook = 2 };
    enum FlagKind { kStart = 0, kRequire = 1, kExclude = 2, kSet = 3, kFlagKinds = 4 };
    enum State : uint8_t { kNotAvailable = 0, kAvailable = 1, kFinished = 2 };

    Dialogue() = default;
    virtual ~Dialogue() = default;
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;

    void SetName(const char* text) { name = text ? text : ""; }
    // The localised "dialog.NAME" text, or null.
    void LookupTitle();
    DialogueEntry* FindEntry(int32_t entryNumber, bool create);
    // value 1: every flag of the list is exactly 1 (true when empty); value 0: some flag is not 0
    // (false when empty).
    bool TestFlags(int kind, int value) const;
    bool HasNoteEntry() const;
    void SetToldBy(const char* teller, bool toEntries);
    // toldBy, else actor, else owner; empty when none is set.
    const std::string& PickSpeaker() const;
    void AddGift(uint32_t tag, const char* item);
    // Gives the gifts meant for the active hero to hero; the number of items taken or dropped.
    int32_t GiveItems(Actor* hero);
    void ResetState();

    // Nothing is written (false) while the dialogue is untouched: state 0 and no teller.
    bool WriteSave(ChunkWriter& writer, const char* tag) const;
    // The children of a saved dialogue after its name.
    void ReadSave(ChunkReader& reader);

    // The definition file: every list after the name is one key.
    virtual void ReadBlock(ParconCursor& cursor);
    // False for a key it does not know.
    virtual bool ReadKey(ParconCursor& cursor);

    int32_t id = 0;
    uint32_t propFlags = 0;
    uint8_t state = kNotAvailable;
    std::string owner;
    std::string toldBy;
    std::string actor;
    std::string name;
    const char* title = nullptr;  // not owned
    std::string quest;
    std::vector<std::unique_ptr<DialogueEntry>> entries;  // ascending by number
    DynArray<Flag*> flagLists[kFlagKinds];                // flags of globalFlags
    std::vector<DialogueGift> gifts;
};

// Splits "name_@12" at its last '@': the name without the character in front of the '@' and the
// number of up to 8 digits after it. Without '@' the whole reference is the name and the number 0.
void ParseDialogueRef(const char* reference, std::string& nameOut, int32_t& numberOut);
// A text file's header word: name, "_@", number, optionally '.' and a hero tag.
void ParseDialogueHeader(const char* text, std::string& nameOut, int32_t& numberOut, uint32_t& tagOut);
