// The dialogue text files (entries under "@@ name_@NN" headers, comments in "<<" ">>" pairs,
// lines starting with "\\" left out) and the definition file (Parcon "dialog" blocks).
#include <cstring>
#include <string>

#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/key_table.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/parcon.h"

namespace {

// The number after an entry word's '@': up to eight decimal digits.
int32_t EntryNumber(const char* text) {
    // Stops at the first character that is no digit, so "05" gives 5 and a text without leading
    // digits gives 0. The limit of eight digits keeps the value within int32_t.
    int32_t value = 0;
    for (int i = 0; i < 8 && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// The keys of a dialogue's definition and the words they take.
constexpr auto kDialogueKeys = MakeKeyTable("dialogue", "config/dialogs/*.def", "dialog", "flags", "REQUIRE",
    "EXCLUDE", "SET", "quest", "prop", "ADD_TO_NOTE", "BOOK", "owner", "actor", "note", "item");
const KeyTableRegistration kDialogueKeysRegistered(kDialogueKeys);
// The keys of one entry's "@NN" list.
constexpr auto kDialogueEntryKeys = MakeKeyTable("dialogue entry", "config/dialogs/*.def", "note", "actor");
const KeyTableRegistration kDialogueEntryKeysRegistered(kDialogueEntryKeys);

}  // namespace

// --- text files ---

void NotesManager::AddTextLine(std::string& line, char c) {
    // Characters past kMaxLine are dropped while reading goes on. cutReported limits the warning
    // to one for each joined line; ReadTextLine resets it.
    if (line.size() < kMaxLine) {
        line += c;
        return;
    }
    if (!cutReported)
        debugLog->Warning(path.c_str(), lineNumber, "text line longer than %zu bytes; the rest is cut", kMaxLine);
    cutReported = true;
}

// Gives one text line with its comments removed. A comment that spans raw lines joins the text
// around it: "a <<x" followed by "y>> b" gives "a  b" as one line. depth counts nested comments
// and must be 0 before a line is handed over.
bool NotesManager::ReadTextLine(std::string& line) {
    line.clear();
    cutReported = false;
    while (true) {
        char* raw = stream->ReadLine(rawLine.data(), static_cast<int32_t>(rawLine.size()));
        // A comment left open at the end still gives the text before it.
        if (!raw) return !line.empty();
        ++lineNumber;
        const size_t length = std::strlen(raw);
        // A full buffer that ends in a newline held the whole line, so only one without it is
        // reported.
        if (length == static_cast<size_t>(kMaxRawLine) && raw[length - 1] != '\n')
            debugLog->Warning(path.c_str(), lineNumber, "line longer than %d bytes; the rest is cut", kMaxRawLine);
        const char* at = raw;
        // A UTF-8 signature is no text; the bytes after it stay as they are.
        if (lineNumber == 1 && std::strncmp(at, "\xEF\xBB\xBF", 3) == 0) at += 3;
        // Comment marks on a line that starts with two backslashes are not looked at, so such a
        // line can neither open nor close a comment. Outside a comment it still gives an empty
        // line.
        if (at[0] != '\\' || at[1] != '\\') {
            for (; *at != '\0' && *at != '\n'; ++at) {
                if (at[0] == '<' && at[1] == '<') {
                    ++depth;
                    ++at;
                } else if (at[0] == '>' && at[1] == '>') {
                    // A ">>" without an opening mark is dropped from the text and must not take
                    // depth below 0, or the text after it would be lost.
                    if (depth > 0) --depth;
                    ++at;
                } else if (depth == 0) {
                    if (*at == '\t') {
                        // Each of the four spaces goes through AddTextLine, so a tab obeys the
                        // length limit as well.
                        for (int i = 0; i < 4; ++i) AddTextLine(line, ' ');
                    } else {
                        AddTextLine(line, *at);
                    }
                }
            }
        }
        if (depth == 0) return true;
    }
}

// Reads a text file into entries: a header line chooses the entry and the line list, and the lines
// after it are appended there until the next header. False means the file could not be opened; the
// reading state is then untouched.
bool NotesManager::LoadNotes(const char* filePath) {
    if (!filePath) return false;
    auto file = std::make_unique<PakStream>();
    file->Open(filePath, 'r');
    if (file->status != 0) return false;
    stream = file.get();
    path = filePath;
    // One byte more than the longest raw line, for the terminator.
    rawLine.assign(static_cast<size_t>(kMaxRawLine) + 1, '\0');
    lineNumber = 0;
    depth = 0;

    DialogueEntry* open = nullptr;
    std::string line, name;
    while (ReadTextLine(line)) {
        if (line.compare(0, 2, "@@") != 0) {
            if (open) open->AppendLine(line);
            continue;
        }
        // The entry is finished before the next header can select another list, because
        // TrimCurrent works on the list chosen last.
        if (open) open->TrimCurrent();
        open = nullptr;
        // A line of "@@" without a space after it closes the entry; the text below it belongs to
        // nothing and is skipped until a proper header.
        if (line.size() < 3 || line[2] != ' ') continue;
        int32_t number = 0;
        uint32_t tag = 0;
        ParseDialogueHeader(line.c_str() + 3, name, number, tag);
        // A header met again for the same entry and tag finds the existing list, so its lines are
        // added after the earlier ones.
        open = GetOrAddNote(name.c_str(), true)->FindEntry(number, true);
        open->SelectVariant(tag);
    }
    // No header follows the last entry, so it is trimmed here.
    if (open) open->TrimCurrent();

    rawLine.clear();
    rawLine.shrink_to_fit();
    // The PakStream belongs to this call, so the member must not keep pointing at it.
    stream = nullptr;
    file->Close();
    return true;
}

// --- the definition file ---

bool NotesManager::LoadDialogues(const char* filePath) {
    Parcon parcon;
    if (!filePath || !parcon.Load(filePath, false) || !parcon.root) return false;
    ParconCursor cursor(parcon.root);
    ReadDialogueBlocks(cursor);
    return true;
}

// Lists with another name are passed over, so a file may hold other blocks between the dialogues.
void NotesManager::ReadDialogueBlocks(ParconCursor& cursor) {
    while (SkipToNextList(cursor)) {
        ParconList* block = cursor.CurrentList();
        if (!IsKey(block->Name(), kDialogueKeys("dialog"))) continue;
        ParconCursor item(block);
        const char* name = item.NextString(true, nullptr);
        // The cursor has already consumed the name, so ReadBlock starts at the first key.
        if (Dialogue* dialogue = GetOrAddNote(name, true)) dialogue->ReadBlock(item);
    }
}

// Loose words between the keys are skipped. The result of ReadKey is not used, so an unknown key
// does not stop the rest. ReadKey is virtual, which lets a derived dialogue take keys of its own
// from the same block.
void Dialogue::ReadBlock(ParconCursor& cursor) {
    while (cursor.Next()) {
        ParconList* key = cursor.CurrentList();
        if (!key) continue;
        ParconCursor item(key);
        ReadKey(item);
    }
}

bool Dialogue::ReadKey(ParconCursor& cursor) {
    const char* key = cursor.list->Name();
    if (!key) return false;
    if (key[0] == '@') {
        // "@05" means entry 5. Entries are not created here, so the text file that makes them has
        // to be loaded first; otherwise the list is ignored.
        if (DialogueEntry* entry = FindEntry(EntryNumber(key + 1), false)) entry->ReadKeys(cursor);
    } else if (IsKey(key, kDialogueKeys("flags"))) {
        const char* kind = cursor.NextString(true, nullptr);
        // The first word chooses the list and the rest are flag names: "(flags REQUIRE a b)" adds
        // a and b to kRequire. Any word other than the three known ones selects kStart and is
        // itself consumed.
        int list = kStart;
        if (IsKey(kind, kDialogueKeys("REQUIRE"))) list = kRequire;
        else if (IsKey(kind, kDialogueKeys("EXCLUDE"))) list = kExclude;
        else if (IsKey(kind, kDialogueKeys("SET"))) list = kSet;
        while (cursor.Next())
            if (const char* flag = cursor.CurrentText()) flagLists[list].Append(globalFlags.Find(flag, true));
    } else if (IsKey(key, kDialogueKeys("quest"))) {
        quest = cursor.NextString(true, "");
    } else if (IsKey(key, kDialogueKeys("prop"))) {
        while (cursor.Next()) {
            // The words add up: each sets its own bit, and unknown words change nothing.
            const char* word = cursor.CurrentText();
            if (IsKey(word, kDialogueKeys("ADD_TO_NOTE"))) propFlags |= kAddToNote;
            else if (IsKey(word, kDialogueKeys("BOOK"))) propFlags |= kBook;
        }
    } else if (IsKey(key, kDialogueKeys("owner"))) {
        owner = cursor.NextString(true, "");
    } else if (IsKey(key, kDialogueKeys("actor"))) {
        actor = cursor.NextString(true, "");
    } else if (IsKey(key, kDialogueKeys("note"))) {
        const uint8_t value = cursor.NextInt(true, 0) != 0 ? 1 : 0;
        // Reaches only the entries that exist now and overwrites what they had. An "@NN" list with
        // its own note must therefore come after this key to make an exception.
        for (auto& entry : entries) entry->note = value;
    } else if (IsKey(key, kDialogueKeys("item"))) {
        const char* tag = cursor.NextString(true, "");
        const char* item = cursor.NextString(true, "");
        char packed[5] = {};
        // Copies at most four characters, so the fifth byte stays zero and ends the tag even when
        // the word is longer.
        std::strncpy(packed, tag ? tag : "", 4);
        AddGift(MakeTag(packed), item);
    } else {
        return false;
    }
    return true;
}

// Reads the sub-lists of one "@NN" key. They change only this entry: its actor is preferred to the
// dialogue's speaker in PickSpeaker, and its note flag lets SetSpeaker name the dialogue's teller.
// Unknown sub-lists are ignored.
void DialogueEntry::ReadKeys(ParconCursor& cursor) {
    while (cursor.Next()) {
        ParconList* key = cursor.CurrentList();
        if (!key) continue;
        ParconCursor item(key);
        if (IsKey(key->Name(), kDialogueEntryKeys("note"))) note = item.NextInt(true, 0) != 0 ? 1 : 0;
        else if (IsKey(key->Name(), kDialogueEntryKeys("actor"))) actor = item.NextString(true, "");
    }
}
