#pragma once
// Parcon: the parenthesised text format of the definition files. A Parcon reads one file, with
// everything it includes, into a tree of lists; a ParconCursor walks a list with typed getters.
//
//   Parcon parcon;
//   parcon.Load("data\\models\\tree.mdl", true);
//   ParconCursor c(parcon.root);
//   while (SkipToNextList(c)) { ParconCursor item(c.CurrentList()); ... }

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PakStream;
struct ParconList;

// The current hero's four-character tag (first character in the low byte) that conditional
// includes compare with; 0 until the characters subsystem sets it through SetHeroTag.
extern uint32_t activeHeroTag;

struct ParconNode {
    enum : int32_t { Empty = 0, List = 1, String = 2 };

    int32_t type = Empty;
    // The line (from 1) of sourceFile the item was read on; 0 for items made by ParconParseString.
    int32_t line = 0;
    // List: the ParconList. String: the text, or null for the name of an unnamed list.
    void* value = nullptr;
    // The file the item was read from, as the parser was asked to open it; null for items made by
    // ParconParseString.
    const char* sourceFile = nullptr;

    bool IsList() const { return type == List; }
    bool IsString() const { return type == String; }
    ParconList* AsList() const { return type == List ? static_cast<ParconList*>(value) : nullptr; }
    const char* Text() const { return type == String ? static_cast<const char*>(value) : nullptr; }

    // Frees the value of a node of a ParconParseString tree (a list recursively, or the text).
    // Nodes of a Parcon's tree are freed with the Parcon.
    void Free();
};

// Item 0 is the list's name: the first token of a "(" list, a string node with a null value for a
// "[" list, "__root__" for the root. The items proper start at index 1. A "(" closed at once has
// no items at all.
struct ParconList {
    ParconNode* items = nullptr;
    int32_t count = 0;
    // The line (from 1) of sourceFile on which the list was opened, so that readers can point at
    // it; 0 for ParconParseString lists.
    int32_t line = 0;
    // The file in which the list was opened (null for ParconParseString lists).
    const char* sourceFile = nullptr;

    int32_t Count() const { return count; }
    ParconNode& operator[](int32_t i) const { return items[i]; }
    // The text of the name item; null for an unnamed list or one without a string name item.
    const char* Name() const { return count > 0 ? items[0].Text() : nullptr; }
};

// Frees every node of a ParconParseString list, then the list.
void ParconFreeNodeList(ParconList* list);

// Parses one list from text starting at position (updated to where reading stopped). A line end,
// the end of the text or a "#" where a token would begin ends the input. With isNamed the first
// token is the list's name. No includes, no "'" literals. Null when the text holds no token.
// The caller frees the result with ParconFreeNodeList.
ParconList* ParconParseString(bool isNamed, const char* text, size_t* position, std::string& tokenBuffer);

class Parcon {
public:
    static constexpr int kMaxFiles = 6;        // the loaded file and 5 nested includes
    static constexpr size_t kMaxPath = 159;    // longest path a file slot takes
    static constexpr size_t kMaxLine = 1019;   // characters of a line kept; the rest is skipped
    static constexpr int kMaxNotes = 8;

    Parcon();
    ~Parcon();
    Parcon(const Parcon&) = delete;
    Parcon& operator=(const Parcon&) = delete;

    // Parses the file with its includes into root and closes every file. A file that cannot be
    // opened raises the missing-file error with reportMissing, otherwise returns false; an include
    // that cannot be opened, or one nested too deep, raises its error naming the including file and
    // the line of the include. The irregularities the parser tolerates (a list left open at the
    // end, a closer without a list, a quote not closed on its line, a line cut at kMaxLine, a NUL
    // byte) are noted in the debug log with the file and line, at most kMaxNotes a load.
    bool Load(const char* path, bool reportMissing);
    // Load for a file on the host that the program chose itself (a file a designer picked in the
    // editor's dialogs, in the user's folder): the path is opened as given, outside the data roots.
    // Its includes are game paths as always.
    bool LoadHostFile(const char* hostPath, bool reportMissing);
    void FreeTree();

    ParconList* root = nullptr;
    int32_t currentSlot = -1;

private:
    struct Slot;
    class Arena;

    bool PushFile(const std::string& path);
    bool PopFile();
    bool hostFile = false;  // the next file pushed is a host path
    // The next token of the open files into token (false when the current file has none left).
    bool ReadToken();
    bool ReadLine(Slot& slot);
    void ParseList();
    void Include(const std::string& token);
    const char* CopyText(const char* text, size_t length);
    // A tolerated irregularity at the current file's current line (or at line, when given).
    void Note(const char* what, int32_t line = 0);

    std::vector<std::unique_ptr<Slot>> slots;
    std::unique_ptr<Arena> arena;
    const char* tokenText = nullptr;
    size_t tokenLength = 0;
    int notes = 0;
};

// A position in a list: {list, 0} at the name item; the next item exists while index + 1 < count.
// Strings returned are the tree's own text, valid while the tree lives.
class ParconCursor {
public:
    ParconCursor() = default;
    explicit ParconCursor(ParconList* list_, int32_t index_ = 0) : list(list_), index(index_) {}

    bool Next();
    bool IsNextString() const;
    bool IsNextList() const;
    // The next item is a list with a name equal to name (case-sensitive); null name: any named list.
    bool IsNextListNamed(const char* name) const;
    // Advances onto the next item when it is a list.
    bool NextList();
    bool IsInteger() const;
    bool IsNumber() const;

    // The Next getters advance onto the next item when there is one and convert it when it is a
    // string (a list gives the default). At the end of the list they stay; with required they raise
    // the missing-value error naming the file, the last value, the list and the value's line.
    const char* NextString(bool required, const char* def);
    // A float that is no finite number ("nan", "inf", 1e39) gives the default, with a warning in the log
    // naming the file and line.
    float NextFloat(bool required, float def);
    int32_t NextInt(bool required, int32_t def);
    int32_t NextIntBase(int base, bool required, int32_t def);
    // buffer: where built paths go; null uses one shared buffer valid until the next such call.
    const char* NextPath(std::string* buffer, bool required, const char* def);
    uint32_t NextColor(bool required, uint32_t def);

    // Convert the current item without moving; the default when it is not a string.
    int32_t AsInt(int32_t def) const;
    int32_t AsIntBase(int base, int32_t def) const;
    const char* AsPath(std::string* buffer, const char* def) const;
    uint32_t AsColor(uint32_t def) const;

    // The current item (null when the list has none at the index).
    ParconNode* Current() const;
    const char* CurrentText() const;
    ParconList* CurrentList() const;

    ParconList* list = nullptr;
    int32_t index = 0;

    // A built path longer than this is refused (the default is returned).
    static constexpr size_t kMaxPath = 255;

private:
    bool HasNext() const { return list && index + 1 < list->count; }
    // Advances when a next item exists and returns its text (null for a list); raises the
    // missing-value error or returns false at the end.
    bool Advance(bool required, const char** text);
    [[noreturn]] void MissingValue() const;
};

// The next item as a 0/1 flag, 0 when it is missing: how effect files read their switches.
inline uint8_t NextFlag(ParconCursor& cursor) { return cursor.NextInt(true, 0) != 0 ? 1 : 0; }

// True when an item's name (null for an unnamed list) is the keyword: how every reader matches keys.
inline bool IsKey(const char* name, const char* key) { return name && std::strcmp(name, key) == 0; }

// Steps onto the next item that is a list, passing by the words before it; false at the end. Readers
// that take every list of a file or a key walk with it, so that a stray word does not cut off the
// lists after it.
inline bool SkipToNextList(ParconCursor& cursor) {
    while (cursor.Next())
        if (cursor.CurrentList()) return true;
    return false;
}

// The path a ".\" reference names: the folder of fileName (up to its last "\" or "/"), less one
// folder for each leading "..\" of relative while one remains, then the rest of relative.
std::string ParconRelativePath(const char* fileName, const char* relative);

// The C library's conversions as data files expect them, in the "C" locale: leading blanks and a
// sign, then digits; what follows is ignored; no number gives 0. Out-of-range values saturate.
int32_t ParconAtoi(const char* text);
float ParconAtof(const char* text);

// What a writer puts between the double quotes of a Parcon string so that the parser reads text back:
// a '"' becomes \" and a text the parser would take for a bracket, an include or a literal marker
// ("(", ")", "[", "]", or one beginning with "'" or "<") gets the literal prefix "'". A quoted string
// cannot hold a line feed, which ends it (written as a blank), nor end in a backslash, which would
// escape the closing quote (trailing backslashes are dropped).
std::string ParconEscapeQuoted(std::string_view text);
