/*
 * Keeps the game's texts in one table sorted by key and answers lookups by binary search. A
 * strings file is first read line by line into a separate list, which Merge then joins to the
 * table in one pass. Lookups try the key with the current ident appended before the plain key, and
 * a miss that yields the not-found text is remembered once per key. LoadAll builds its paths from
 * languageFolder, so that folder must be set before it runs. A UTF-8 byte order mark in a strings
 * file switches the program-wide utf8Text on, and nothing here switches it off again.
 */
#include "foundation/text/localisation.h"

#include <algorithm>
#include <cstring>

#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/logging/missing_lookup.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/tokenizer.h"
#include "foundation/text/utf8_text.h"

Local localStrings;
std::string languageFolder = "data\\local\\";
std::string localIdent;
void (*setMainWindowTitle)(const char* title) = nullptr;

namespace {
const char kNotFound[] = "-- not found --: ";

// The C library's case-insensitive order: letters A to Z folded to lower case.
int CompareLocalKey(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Bytes are compared unsigned, so those from 0x80 up sort after the ASCII ones and are not
        // folded.
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        // Testing ca alone for the end is enough, because at that point both are equal. A key that
        // is the start of another sorts first: "ab" against "abc" gives 0 - 99.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

[[noreturn]] void FormatError(const char* path, int line, const char* data) {
    FatalError("File format error!\n  File: \"%s\"\n  Line number: %d\n  Data: \"%s\"", path, line, data);
}
}  // namespace

LocalEntry* Local::Find(const char* key) const {
    // lower_bound yields the first entry not below the key, so the equality test that follows
    // tells a hit from a mere neighbour. This works only while entries stays sorted by
    // CompareLocalKey.
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const auto& e, const char* k) { return CompareLocalKey(e->key.c_str(), k) < 0; });
    if (it != entries.end() && CompareLocalKey((*it)->key.c_str(), key) == 0) return it->get();
    return nullptr;
}

void Local::Set(const char* key, const char* text) {
    if (!key) return;
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const auto& e, const char* k) { return CompareLocalKey(e->key.c_str(), k) < 0; });
    if (it != entries.end() && CompareLocalKey((*it)->key.c_str(), key) == 0) {
        (*it)->key = key;
        (*it)->text = text ? text : "";
        return;
    }
    // Here it is the first entry above the key, or the end, so inserting before it keeps the table
    // sorted.
    entries.insert(it, std::make_unique<LocalEntry>(LocalEntry{key, text ? text : ""}));
}

// The calling source file's name without folder and extension, naming who asked for a text.
static std::string CallerName(const char* callerFile) {
    std::string file = callerFile ? callerFile : "";
    const size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos) file.erase(0, slash + 1);
    // A dot in first place is kept, so that a name such as ".cfg" does not become empty;
    // "src/ui/menu.cpp" ends as "menu".
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos && dot > 0) file.erase(dot);
    return file;
}

LocalEntry* Local::FindForIdent(const char* key) const {
    LocalEntry* entry = nullptr;
    if (!localIdent.empty()) {
        // Only the variant is built from a shortened key; the fallback uses the key in full. With
        // the ident "f", "greet" is tried as "greet.f" first.
        std::string variant(key, strnlen(key, kIdentKeyChars));
        variant += '.';
        variant += localIdent;
        entry = Find(variant.c_str());
    }
    return entry ? entry : Find(key);
}

const char* Local::Peek(const char* key) {
    LocalEntry* entry = key ? FindForIdent(key) : nullptr;
    return entry ? entry->text.c_str() : nullptr;
}

const char* Local::Get(const char* key, bool nullIfMissing, const char** found, const char* asker,
                       const char* callerFile) {
    // From here on a null key behaves like an empty one.
    if (!key) key = "";
    if (LocalEntry* entry = FindForIdent(key)) {
        if (found) *found = entry->key.c_str();
        return entry->text.c_str();
    }
    // An empty key asks for no text at all; with no strings loaded (a tool reading data files) every
    // key misses, which tells nothing of the data.
    if (*key && !entries.empty()) ReportMissing("text", key, asker ? asker : CallerName(callerFile).c_str());
    // Leaving here keeps the key out of missingKeys and the text of an earlier miss intact.
    if (nullIfMissing) return nullptr;
    if (std::none_of(missingKeys.begin(), missingKeys.end(),
                     [key](const std::string& missing) { return CompareLocalKey(missing.c_str(), key) == 0; }))
        missingKeys.emplace_back(key);
    // The result points into this member, so the next miss that builds a not-found text overwrites
    // it.
    notFoundText = kNotFound;
    if (std::strlen(key) <= kMaxNotFoundKey) notFoundText += key;
    if (found) *found = nullptr;
    return notFoundText.c_str();
}

void Local::Add(const char* path) {
    PakStream stream;
    if (stream.Open(path, 'r') != 0 || stream.status != 0) FatalError("Could not open \"%s\".", path);
    if (stream.Size() > 2) {
        unsigned char head[3] = {};
        stream.Read(head, 3);
        if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
            if (utf8Text != 1) {
                debugLog->Printf("UTF8 (Local.Add on loading file \"%s\")\n", path);
                utf8Text = 1;
            }
        } else {
            // Without the mark, the three bytes read belong to the first line and must be read
            // again.
            stream.Seek(0);
        }
    }
    std::vector<char> line(kMaxLine + 1);
    std::string key, equals, text;
    int lineNumber = 0;
    std::vector<std::unique_ptr<LocalEntry>> added;
    while (stream.ReadLine(line.data(), static_cast<int32_t>(line.size()))) {
        ++lineNumber;
        const char* next = TokenizeConfig(key, line.data());
        // A line without a first token is skipped but has been counted, so the number in a later
        // error still matches the file.
        if (!next) continue;
        next = TokenizeConfig(equals, next);
        if (!next || equals != "=" || key.size() > kMaxKey) FormatError(path, lineNumber, line.data());
        if (!TokenizeConfig(text, next)) FormatError(path, lineNumber, line.data());
        // "<>" stands for the voice file named after the key: with key "hello" it becomes
        // "<voices\hello.wav>". Only the first one in a text is replaced.
        size_t voice = text.find("<>");
        if (voice != std::string::npos) {
            text.replace(voice, 2, "<voices\\" + key + ".wav>");
            if (text.size() > kMaxLine) text.resize(kMaxLine);
        }
        added.push_back(std::make_unique<LocalEntry>(LocalEntry{key, text}));
    }
    stream.Close();
    Merge(std::move(added));
}

void Local::Merge(std::vector<std::unique_ptr<LocalEntry>> added) {
    // One sort and one pass over the table: inserting each key at its place moved the whole table
    // for every key, which made a large file take seconds. The stable sort keeps the file's order
    // among equal keys, so the last of them wins, as it did line by line.
    auto less = [](const std::unique_ptr<LocalEntry>& a, const std::unique_ptr<LocalEntry>& b) {
        return CompareLocalKey(a->key.c_str(), b->key.c_str()) < 0;
    };
    std::stable_sort(added.begin(), added.end(), less);
    std::vector<std::unique_ptr<LocalEntry>> merged;
    merged.reserve(entries.size() + added.size());
    auto old = entries.begin();
    for (size_t i = 0; i < added.size(); ++i) {
        // After the sort, less is false for two neighbours only when their keys are equal, so just
        // the last of a run gets through. With "A" = 1 and then "a" = 2 in the file, 2 is kept.
        if (i + 1 < added.size() && !less(added[i], added[i + 1])) continue;  // a later line has this key
        LocalEntry& entry = *added[i];
        // With b and d in the table and a, d and e in the file, a is taken over, b is moved
        // across, d is updated in its old entry and e goes to the end.
        while (old != entries.end() && CompareLocalKey((*old)->key.c_str(), entry.key.c_str()) < 0)
            merged.push_back(std::move(*old++));
        if (old != entries.end() && CompareLocalKey((*old)->key.c_str(), entry.key.c_str()) == 0) {
            // The entry stays where it is, so texts handed out stay valid; it takes this file's key
            // and text.
            (*old)->key = std::move(entry.key);
            (*old)->text = std::move(entry.text);
            merged.push_back(std::move(*old++));
        } else {
            merged.push_back(std::move(added[i]));
        }
    }
    while (old != entries.end()) merged.push_back(std::move(*old++));
    // Until this assignment entries holds emptied pointers, so no lookup may run during the merge.
    entries = std::move(merged);
}

void Local::LoadAll() {
    std::string path;
    // The order matters: a later file replaces equal keys, so strings.txt wins over the other two.
    Add(MakeLanguagePath(path, "strings_errors.txt"));
    Add(MakeLanguagePath(path, "strings_edit.txt"));
    Add(MakeLanguagePath(path, "strings.txt"));
    // Asking for null on a miss keeps the not-found text out of the window title.
    const char* title = Get("gameTitle", true);
    if (title && setMainWindowTitle) setMainWindowTitle(title);
}

// This frees the entries, so texts handed out by Get or Peek must no longer be used.
void Local::Clear() { entries.clear(); }

const char* MakeLanguagePath(std::string& buffer, const char* name) {
    // The result points into buffer and lasts until buffer changes; a null name gives the folder
    // alone.
    buffer = languageFolder;
    if (name) buffer += name;
    return buffer.c_str();
}

const char* ToLocalPath(const char* path) {
    static std::string pathText;
    if (!path || languageFolder.empty() || std::strncmp(path, languageFolder.c_str(), languageFolder.size()) != 0)
        return path;
    pathText = "LOCAL_PATH\\";
    pathText += path + languageFolder.size();
    return pathText.c_str();
}
