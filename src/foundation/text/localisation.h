#pragma once
// The localisation table: every text the player reads, looked up by key. Filled at start-up from
// the three strings files of the language folder; later files replace earlier entries.

#include <memory>
#include <string>
#include <vector>

// Kept here, set by higher layers: the language folder (lower case, ends with "\"; start-up chooses
// "data\local\" or "data\local\" + language + "\" before the string tables load) and the variant
// ident of keys (at most 9 characters, set by the script function SetIdent; empty until then).
extern std::string languageFolder;
extern std::string localIdent;

// Where the table sends the window title ("gameTitle"); set by the shell that owns the window.
extern void (*setMainWindowTitle)(const char* title);

struct LocalEntry {
    std::string key;
    std::string text;
};

class Local {
public:
    static constexpr size_t kMaxLine = 8191;       // characters of a line (and of a text)
    static constexpr size_t kMaxKey = 1023;
    static constexpr size_t kMaxNotFoundKey = 102;  // longest key the not-found text repeats
    static constexpr size_t kIdentKeyChars = 52;    // characters of a key tried with the ident

    // Stores copies; an existing entry (keys compare without regard to letter case) is replaced,
    // keeping this call's key.
    void Set(const char* key, const char* text);
    // The text for key (tried first as key + "." + localIdent). Missing: null with nullIfMissing,
    // else "-- not found --: " and the key. found receives the stored key, or null for the
    // not-found text; it is left alone when the result is null. A missing key is reported as a
    // missing lookup asked by asker, or by the calling source file when no asker is named; not while
    // the table is empty.
    const char* Get(const char* key, bool nullIfMissing = true, const char** found = nullptr,
                    const char* asker = nullptr, const char* callerFile = __builtin_FILE());
    // The text for key, or null, reporting nothing: for trying several keys where the last miss
    // alone is reported.
    const char* Peek(const char* key);
    // Loads one strings file; a missing file or a malformed line is fatal, and leaves the table as
    // it was.
    void Add(const char* path);
    void LoadAll();
    // Empties the table; the record of missing keys stays, as it tells what the run asked for.
    void Clear();

    size_t Count() const { return entries.size(); }
    // The keys that got the not-found text, each once (letter case aside), in the order first asked.
    const std::vector<std::string>& MissingKeys() const { return missingKeys; }

private:
    LocalEntry* Find(const char* key) const;
    // Find of key + "." + localIdent, then of key.
    LocalEntry* FindForIdent(const char* key) const;
    // Sets every entry of one file at once (later ones of a key replace earlier ones).
    void Merge(std::vector<std::unique_ptr<LocalEntry>> added);

    // Sorted by key without regard to letter case. Entries stay put, so texts handed out stay
    // valid while other keys are added.
    std::vector<std::unique_ptr<LocalEntry>> entries;
    std::string notFoundText;
    std::vector<std::string> missingKeys;
};

extern Local localStrings;

// languageFolder followed by name, in buffer.
const char* MakeLanguagePath(std::string& buffer, const char* name);
// A path under languageFolder as "LOCAL_PATH\" and the rest (valid until the next call); any other
// path is returned itself.
const char* ToLocalPath(const char* path);
