#include "foundation/formats/parcon.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/text/checked_format.h"
#include "foundation/files/pak_stream.h"
#include "foundation/text/text_helpers.h"
#include "foundation/text/utf8_text.h"

uint32_t activeHeroTag = 0;

namespace {
constexpr int32_t kReadBlock = 16384;

// The reader's errors are written here in UTF-8 and formatted in the text mode in force (OwnText), as
// the names in them are the data's.
const char kMissingFile[] = "Błąd w Parcon: Nie mogę znaleźć pliku %s!";
// The errors of an include name the including file and the line of the include.
const char kMissingInclude[] = "Błąd w Parcon: Nie mogę znaleźć pliku %s!\n\nPlik: %s\nLinia: %d";
const char kTooDeep[] = "Błąd w Parcon: Przy dołączaniu plików maksymalna liczba zagłebień to %d!\n\nPlik: %s\nLinia: %d";

inline bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsBracket(unsigned char c) { return c == '(' || c == ')' || c == '[' || c == ']'; }

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}
bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

std::string ParconRelativePath(const char* fileName, const char* relative) {
    // The file may have been opened by a path with "/" between its folders, as the resolver allows.
    const std::string_view name = fileName ? fileName : "";
    const size_t slash = name.find_last_of("\\/");
    std::string folder = slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
    while (std::strncmp(relative, "..\\", 3) == 0 && !folder.empty()) {
        size_t end = folder.size() - 1;  // the folder's own trailing separator
        size_t up = end == 0 ? std::string::npos : folder.find_last_of("\\/", end - 1);
        folder.resize(up == std::string::npos ? 0 : up + 1);
        relative += 3;
    }
    return folder + relative;
}

// ---- the tree's storage: every text, node array and list of one Parcon in a few large blocks.

class Parcon::Arena {
public:
    void* Alloc(size_t size) {
        size = (size + 7) & ~size_t(7);
        if (size > left) {
            size_t blockSize = std::max(size, nextBlock);
            nextBlock = std::min(nextBlock * 2, kLargestBlock);
            blocks.emplace_back(new char[blockSize]);
            next = blocks.back().get();
            left = blockSize;
        }
        void* p = next;
        next += size;
        left -= size;
        return p;
    }
    void Clear() {
        blocks.clear();
        next = nullptr;
        left = 0;
        nextBlock = kFirstBlock;
    }

private:
    // Blocks double from a small first one: most files are small, and blocks of a large size
    // taken and freed at every load make the C library hand memory back and fetch it again.
    static constexpr size_t kFirstBlock = 4 * 1024;
    static constexpr size_t kLargestBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* next = nullptr;
    size_t left = 0;
    size_t nextBlock = kFirstBlock;
};

struct Parcon::Slot {
    std::string name;
    const char* storedName = nullptr;  // the name as the tree's items record it
    std::unique_ptr<PakStream> stream;
    std::unique_ptr<char[]> block{new char[kReadBlock]};
    int32_t blockPos = 0;
    int32_t blockLen = 0;
    char line[kMaxLine + 1];
    int32_t lineLen = 0;
    int32_t readPos = 0;
    int32_t lineNumber = 0;
};

Parcon::Parcon() : arena(new Arena) { slots.resize(kMaxFiles); }

Parcon::~Parcon() {
    while (PopFile()) {
    }
    FreeTree();
}

void Parcon::FreeTree() {
    root = nullptr;
    arena->Clear();
}

const char* Parcon::CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(arena->Alloc(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

bool Parcon::PushFile(const std::string& path) {
    if (currentSlot + 1 >= kMaxFiles) {
        const Slot& including = *slots[static_cast<size_t>(currentSlot)];
        FatalErrorAt(including.name.c_str(), including.lineNumber, "%s",
                     CheckedFormat(Exception::kMaxText, OwnText(kTooDeep).c_str(), kMaxFiles - 1,
                                   including.name.c_str(), including.lineNumber)
                         .c_str());
    }
    // A path the slot cannot hold cannot be a data file: treat it as missing.
    if (path.size() > kMaxPath) return false;
    auto& slot = slots[static_cast<size_t>(currentSlot + 1)];
    if (!slot) slot.reset(new Slot);
    if (!slot->stream) slot->stream.reset(new PakStream());
    // A host file is opened as a plain file: the game-path rules of the data streams are not its own.
    const bool host = hostFile;
    hostFile = false;
    const int opened = host ? slot->stream->FileStream::Open(path.c_str(), 'r') : slot->stream->Open(path.c_str(), 'r');
    if (opened != 0 || slot->stream->status != 0) {
        slot->stream->Close();
        return false;
    }
    slot->name = path;
    slot->storedName = CopyText(path.data(), path.size());
    slot->blockPos = slot->blockLen = 0;
    slot->lineLen = slot->readPos = slot->lineNumber = 0;
    ++currentSlot;
    return true;
}

bool Parcon::PopFile() {
    if (currentSlot < 0) return false;
    slots[static_cast<size_t>(currentSlot)]->stream->Close();
    --currentSlot;
    return currentSlot >= 0;
}

// Reads the next line of the slot's file into its line buffer, as a line reader with room for
// kMaxLine characters does: the line end is dropped ("\r\n" accepted), the rest of a longer line
// skipped, and the line ends at a NUL byte.
bool Parcon::ReadLine(Slot& slot) {
    PakStream& stream = *slot.stream;
    slot.lineLen = 0;
    slot.readPos = 0;
    bool any = false, ended = false;
    size_t rawLength = 0;
    char lastRaw = 0;
    while (!ended) {
        if (slot.blockPos >= slot.blockLen) {
            int32_t remaining = stream.Size() - stream.Tell();
            if (stream.status != 0 || remaining <= 0) break;
            int32_t n = std::min(remaining, kReadBlock);
            stream.Read(slot.block.get(), n);
            if (stream.status != 0) break;
            slot.blockPos = 0;
            slot.blockLen = n;
        }
        any = true;
        const char* start = slot.block.get() + slot.blockPos;
        size_t available = static_cast<size_t>(slot.blockLen - slot.blockPos);
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', available));
        size_t take = lf ? static_cast<size_t>(lf - start) : available;
        size_t room = kMaxLine - static_cast<size_t>(slot.lineLen);
        size_t copy = std::min(take, room);
        std::memcpy(slot.line + slot.lineLen, start, copy);
        slot.lineLen += static_cast<int32_t>(copy);
        rawLength += take;
        if (take > 0) lastRaw = start[take - 1];
        slot.blockPos += static_cast<int32_t>(take + (lf ? 1 : 0));
        ended = lf != nullptr;
    }
    if (!any) return false;
    ++slot.lineNumber;
    if (rawLength <= kMaxLine && slot.lineLen > 0 && slot.line[slot.lineLen - 1] == '\r') --slot.lineLen;
    // Cut or ended early, as the original reader did; said in the log, since data is lost.
    if (rawLength > kMaxLine && !(rawLength == kMaxLine + 1 && lastRaw == '\r'))
        Note("line longer than 1019 characters; the rest of it is not read");
    // A NUL byte ends the line, as it ends any text.
    if (const void* nul = std::memchr(slot.line, 0, static_cast<size_t>(slot.lineLen))) {
        slot.lineLen = static_cast<int32_t>(static_cast<const char*>(nul) - slot.line);
        Note("a NUL byte ends the line; the rest of it is not read");
    }
    slot.line[slot.lineLen] = 0;
    return true;
}

bool Parcon::ReadToken() {
    if (currentSlot < 0) return false;
    Slot& s = *slots[static_cast<size_t>(currentSlot)];
    for (;;) {
        char* line = s.line;
        int32_t p = s.readPos;
        while (p < s.lineLen && IsBlank(static_cast<unsigned char>(line[p]))) ++p;
        if (p >= s.lineLen || line[p] == '#') {
            if (!ReadLine(s)) return false;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(line[p]);
        if (IsBracket(c)) {
            tokenText = line + p;
            tokenLength = 1;
            s.readPos = p + 1;
            return true;
        }
        if (c == '"') {
            // Unescaped in place: the text only ever gets shorter than what was read.
            int32_t in = p + 1, out = p + 1;
            while (in < s.lineLen && line[in] != '"') {
                if (line[in] == '\\' && in + 1 < s.lineLen && line[in + 1] == '"') ++in;
                line[out++] = line[in++];
            }
            tokenText = line + p + 1;
            tokenLength = static_cast<size_t>(out - (p + 1));
            if (in >= s.lineLen) Note("a quoted text is not closed on its line; it ends with the line");
            s.readPos = in < s.lineLen ? in + 1 : in;
            return true;
        }
        int32_t end = p;
        while (end < s.lineLen && !IsBlank(static_cast<unsigned char>(line[end])) &&
               !IsBracket(static_cast<unsigned char>(line[end])))
            ++end;
        tokenText = line + p;
        tokenLength = static_cast<size_t>(end - p);
        s.readPos = end;
        return true;
    }
}

void Parcon::Include(const std::string& token) {
    bool optional = token.size() >= 4 && StartsWith(token, "<<") && EndsWith(token, ">>");
    std::string path = optional ? token.substr(2, token.size() - 4) : token.substr(1, token.size() - 2);
    if (!path.empty() && path[0] == '?') {
        size_t second = path.find('?', 1);
        if (second != std::string::npos) {
            if (MakeTag4(path.substr(1, second - 1).c_str()) != activeHeroTag) return;
            path.erase(0, second + 1);
        } else {
            path.erase(0, 1);
        }
    }
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    if (StartsWith(path, ".\\")) {
        path = ParconRelativePath(slots[static_cast<size_t>(currentSlot)]->name.c_str(), path.c_str() + 2);
    }
    if (!PushFile(path) && !optional) {
        const Slot& including = *slots[static_cast<size_t>(currentSlot)];
        FatalErrorAt(including.name.c_str(), including.lineNumber, "%s",
                     CheckedFormat(Exception::kMaxText, OwnText(kMissingInclude).c_str(), path.c_str(),
                                   including.name.c_str(), including.lineNumber)
                         .c_str());
    }
}

// Reads the open files into the root list. Lists are kept open on an explicit stack, so deeply
// nested input cannot exhaust the call stack.
void Parcon::ParseList() {
    struct OpenList {
        size_t start;  // index of its first item on the item stack
        const char* sourceFile;
        int32_t line;  // where it was opened, for the note on a list left open
    };
    std::vector<ParconNode> items;
    std::vector<OpenList> open;
    items.reserve(256);
    open.reserve(16);

    auto currentFile = [&]() -> const char* {
        return currentSlot >= 0 ? slots[static_cast<size_t>(currentSlot)]->storedName : nullptr;
    };
    auto currentLine = [&]() { return currentSlot >= 0 ? slots[static_cast<size_t>(currentSlot)]->lineNumber : 0; };
    // Nodes are filled where they stand: a node built aside and copied in costs a stall per item.
    auto addString = [&](const char* text, size_t length) {
        ParconNode& node = items.emplace_back();
        node.type = ParconNode::String;
        node.value = const_cast<char*>(CopyText(text, length));
        node.sourceFile = currentFile();
        node.line = currentLine();
    };
    auto openList = [&](bool named) {
        open.push_back({items.size(), currentFile(), currentLine()});
        if (!named) {
            ParconNode& name = items.emplace_back();
            name.type = ParconNode::String;
            name.sourceFile = currentFile();
            name.line = currentLine();
        }
    };
    auto closeList = [&]() -> ParconList* {
        OpenList o = open.back();
        open.pop_back();
        auto* list = static_cast<ParconList*>(arena->Alloc(sizeof(ParconList)));
        *list = ParconList{};
        list->count = static_cast<int32_t>(items.size() - o.start);
        list->sourceFile = o.sourceFile;
        list->line = o.line;
        if (list->count > 0) {
            list->items = static_cast<ParconNode*>(arena->Alloc(sizeof(ParconNode) * static_cast<size_t>(list->count)));
            std::copy(items.begin() + static_cast<std::ptrdiff_t>(o.start), items.end(), list->items);
        }
        items.resize(o.start);
        if (!open.empty()) {
            ParconNode& node = items.emplace_back();
            node.type = ParconNode::List;
            node.value = list;
            node.sourceFile = o.sourceFile;
            node.line = o.line;
        }
        return list;
    };

    openList(true);
    addString("__root__", 8);
    std::string include;
    for (;;) {
        if (!ReadToken()) {
            if (!PopFile()) break;
            continue;
        }
        const char* t = tokenText;
        size_t n = tokenLength;
        if (n > 0 && t[0] == '\'') {
            addString(t + 1, n - 1);
        } else if (n >= 2 && t[0] == '<' && t[n - 1] == '>') {
            include.assign(t, n);
            Include(include);
        } else if (n == 1 && (t[0] == ')' || t[0] == ']')) {
            if (open.size() == 1) {  // a surplus closer ends the parse
                Note("a closing bracket without an open list ends the reading; the rest is not read");
                break;
            }
            closeList();
        } else if (n == 1 && (t[0] == '(' || t[0] == '[')) {
            openList(t[0] == '(');
        } else {
            addString(t, n);
        }
    }
    if (open.size() > 1) {
        const OpenList& first = open[1];
        const std::string what = std::to_string(open.size() - 1) + " list(s) not closed at the end of the input (the " +
                                 "first opened in \"" + (first.sourceFile ? first.sourceFile : "") + "\", line " +
                                 std::to_string(first.line) + "); closed there";
        Note(what.c_str(), -1);
    }
    while (open.size() > 1) closeList();
    root = closeList();
}

void Parcon::Note(const char* what, int32_t line) {
    if (notes > kMaxNotes) return;
    const Slot* slot = currentSlot >= 0 ? slots[static_cast<size_t>(currentSlot)].get() : nullptr;
    const char* file = slot ? slot->name.c_str() : (slots[0] ? slots[0]->name.c_str() : "");
    if (++notes > kMaxNotes) {
        debugLog->Printf("Parcon: \"%s\": further irregularities are not reported\n", file);
        return;
    }
    if (line < 0 || !slot)
        debugLog->Printf("Parcon: \"%s\": %s\n", file, what);
    else
        debugLog->Printf("Parcon: \"%s\", line %d: %s\n", file, line ? line : slot->lineNumber, what);
}

bool Parcon::Load(const char* path, bool reportMissing) {
    while (PopFile()) {
    }
    FreeTree();
    notes = 0;
    std::string name = path ? path : "";
    if (!PushFile(name)) {
        if (reportMissing)
            FatalError("%s", CheckedFormat(Exception::kMaxText, OwnText(kMissingFile).c_str(), name.c_str()).c_str());
        return false;
    }
    ParseList();
    while (PopFile()) {
    }
    return true;
}

bool Parcon::LoadHostFile(const char* hostPath, bool reportMissing) {
    // Only an absolute path names a host file; anything else would be looked up in the working folder.
    if (!hostPath || hostPath[0] != '/') return Load(hostPath, reportMissing);
    hostFile = true;
    const bool loaded = Load(hostPath, reportMissing);
    hostFile = false;
    return loaded;
}

// ---- trees made from memory

void ParconNode::Free() {
    if (type == List) {
        ParconFreeNodeList(static_cast<ParconList*>(value));
    } else if (type == String) {
        delete[] static_cast<char*>(value);
    }
    value = nullptr;
    type = Empty;
}

void ParconFreeNodeList(ParconList* list) {
    // Iterative, so that a deeply nested list cannot exhaust the call stack.
    std::vector<ParconList*> pending;
    if (list) pending.push_back(list);
    while (!pending.empty()) {
        ParconList* l = pending.back();
        pending.pop_back();
        for (int32_t i = 0; i < l->count; ++i) {
            ParconNode& node = l->items[i];
            if (node.type == ParconNode::List)
                pending.push_back(static_cast<ParconList*>(node.value));
            else if (node.type == ParconNode::String)
                delete[] static_cast<char*>(node.value);
        }
        delete[] l->items;
        delete l;
    }
}

namespace {
// A token of a text in memory, by the file reader's rules; false at a line end, the end of the
// text or a "#" where a token would begin.
bool ReadTokenFromString(const char* text, size_t& pos, std::string& token) {
    token.clear();
    while (text[pos] != 0 && text[pos] != '\n' && IsBlank(static_cast<unsigned char>(text[pos]))) ++pos;
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c == 0 || c == '\n' || c == '#') return false;
    if (IsBracket(c)) {
        token.assign(1, static_cast<char>(c));
        ++pos;
        return true;
    }
    if (c == '"') {
        ++pos;
        while (text[pos] != 0 && text[pos] != '\n' && text[pos] != '"') {
            if (text[pos] == '\\' && text[pos + 1] == '"') ++pos;
            token += text[pos++];
        }
        if (text[pos] == '"') ++pos;
        // A quoted text that ran to a "\r\n" line end does not keep the "\r".
        if (text[pos] == '\n' && !token.empty() && token.back() == '\r') token.pop_back();
        return true;
    }
    size_t start = pos;
    while (text[pos] != 0 && !IsBlank(static_cast<unsigned char>(text[pos])) &&
           !IsBracket(static_cast<unsigned char>(text[pos])))
        ++pos;
    token.assign(text + start, pos - start);
    return true;
}

char* HeapCopy(const std::string& s) {
    char* copy = new char[s.size() + 1];
    std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}
}  // namespace

ParconList* ParconParseString(bool isNamed, const char* text, size_t* position, std::string& tokenBuffer) {
    if (!text) return nullptr;
    size_t pos = position ? *position : 0;
    std::vector<std::vector<ParconNode>> open;
    bool any = false;

    auto finish = [](std::vector<ParconNode>& nodes) {
        auto* list = new ParconList;
        list->count = static_cast<int32_t>(nodes.size());
        if (!nodes.empty()) {
            list->items = new ParconNode[nodes.size()];
            std::copy(nodes.begin(), nodes.end(), list->items);
        }
        return list;
    };
    auto open_ = [&](bool named) {
        open.emplace_back();
        if (!named) {
            ParconNode name;
            name.type = ParconNode::String;
            open.back().push_back(name);
        }
    };
    auto close = [&]() -> ParconList* {
        ParconList* list = finish(open.back());
        open.pop_back();
        if (!open.empty()) {
            ParconNode node;
            node.type = ParconNode::List;
            node.value = list;
            open.back().push_back(node);
        }
        return list;
    };

    open_(isNamed);
    ParconList* result = nullptr;
    try {
        while (ReadTokenFromString(text, pos, tokenBuffer)) {
            any = true;
            const std::string& t = tokenBuffer;
            if (t == ")" || t == "]") {
                if (open.size() == 1) break;
                close();
            } else if (t == "(" || t == "[") {
                open_(t == "(");
            } else {
                ParconNode node;
                node.type = ParconNode::String;
                node.value = HeapCopy(t);
                open.back().push_back(node);
            }
        }
        while (open.size() > 1) close();
        result = close();
    } catch (...) {
        for (auto& nodes : open)
            for (auto& node : nodes) node.Free();
        throw;
    }
    if (position) *position = pos;
    if (!any) {
        ParconFreeNodeList(result);
        return nullptr;
    }
    return result;
}

std::string ParconEscapeQuoted(std::string_view text) {
    while (!text.empty() && text.back() == '\\') text.remove_suffix(1);
    std::string out;
    out.reserve(text.size() + 8);
    const bool bracket = text.size() == 1 && (text[0] == '(' || text[0] == ')' || text[0] == '[' || text[0] == ']');
    if (bracket || (!text.empty() && (text[0] == '\'' || text[0] == '<'))) out += '\'';
    for (char c : text) {
        if (c == '"') out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out;
}
