#include "game/bindings/script_strings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "foundation/files/file_names.h"
#include "foundation/text/utf8_text.h"
#include "game/script/to_table.h"
#include "game/bindings/script_args.h"
#include "platform/lua/script_compat.h"

namespace {

// CharUpper and CharLower give at most this many characters: the rest is cut, as the scripts
// have always seen it.
constexpr size_t kCaseTextMax = 1023;

// A required string argument as a whole Lua string (bytes after a zero included).
std::string_view ArgText(lua_State* L, const char* function, int index) {
    const char* text = ArgString(L, function, index);
    return std::string_view(text, lua_objlen(L, index));
}

void PushText(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// Bytes of the character that starts at text[at] in the current text mode, never past the end.
size_t CharacterBytes(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    if (!utf8Text) return 1;
    const size_t length = static_cast<size_t>(std::max(Utf8CharLength(text.data() + at), 1));
    return std::min(length, text.size() - at);
}

// The Windows-1250 letters that have both cases, upper then lower; ASCII is handled apart.
constexpr std::pair<uint8_t, uint8_t> kCp1250CasePairs[] = {
    {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA3, 0xB3},
    {0xA5, 0xB9}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xBC, 0xBE},
};

// One byte per upper-case letter mapping to its lower case, and back.
struct CaseTables {
    std::array<uint8_t, 256> lower{};
    std::array<uint8_t, 256> upper{};
    // The same pairs as UTF-8 characters, for texts in UTF-8.
    std::array<std::pair<std::string, std::string>, 64> utf8Pairs;
    size_t utf8Count = 0;

    CaseTables() {
        for (int i = 0; i < 256; ++i) lower[i] = upper[i] = static_cast<uint8_t>(i);
        auto pair = [this](uint8_t up, uint8_t low) {
            lower[up] = low;
            upper[low] = up;
            if (up >= 0x80) {
                const char upText[2] = {static_cast<char>(up), 0};
                const char lowText[2] = {static_cast<char>(low), 0};
                utf8Pairs[utf8Count++] = {Cp1250ToUtf8(upText), Cp1250ToUtf8(lowText)};
            }
        };
        for (int c = 'A'; c <= 'Z'; ++c) pair(static_cast<uint8_t>(c), static_cast<uint8_t>(c + 0x20));
        for (const auto& [up, low] : kCp1250CasePairs) pair(up, low);
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) pair(static_cast<uint8_t>(c), static_cast<uint8_t>(c + 0x20));  // not × and ÷
    }
};

const CaseTables& Cases() {
    static const CaseTables tables;
    return tables;
}

std::string ChangeCase(std::string_view text, bool toUpper) {
    const CaseTables& cases = Cases();
    const std::array<uint8_t, 256>& bytes = toUpper ? cases.upper : cases.lower;
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = CharacterBytes(text, at);
        const std::string_view character = text.substr(at, length);
        at += length;
        if (length == 1) {
            // In UTF-8 a single byte is ASCII (or a broken sequence, left alone).
            const uint8_t c = static_cast<uint8_t>(character[0]);
            out += static_cast<char>(!utf8Text || c < 0x80 ? bytes[c] : c);
            continue;
        }
        const std::string* replacement = nullptr;
        for (size_t i = 0; i < cases.utf8Count && !replacement; ++i) {
            const auto& [up, low] = cases.utf8Pairs[i];
            if (character == (toUpper ? low : up)) replacement = toUpper ? &up : &low;
        }
        out += replacement ? std::string_view(*replacement) : character;
    }
    return out;
}

// The first kCaseTextMax characters of the text in the current text mode.
std::string_view CutToCaseLimit(std::string_view text) {
    size_t at = 0;
    for (size_t count = 0; count < kCaseTextMax && at < text.size(); ++count) at += CharacterBytes(text, at);
    return text.substr(0, at);
}

}  // namespace

std::string ScriptLowerCase(std::string_view text) { return ChangeCase(text, false); }
std::string ScriptUpperCase(std::string_view text) { return ChangeCase(text, true); }

// CharUpper (text), CharLower (text): at most 1,023 characters, in the other case.
int ScriptCharUpper(lua_State* L) {
    PushText(L, ScriptUpperCase(CutToCaseLimit(ArgText(L, "CharUpper", 1))));
    return 1;
}
int ScriptCharLower(lua_State* L) {
    PushText(L, ScriptLowerCase(CutToCaseLimit(ArgText(L, "CharLower", 1))));
    return 1;
}

// CutFileExt (path): the path without its extension.
int ScriptCutFileExt(lua_State* L) {
    PushText(L, StripExtension(ArgText(L, "CutFileExt", 1)));
    return 1;
}

// ExtractFileExt (path): the text after the last dot, empty without one.
int ScriptExtractFileExt(lua_State* L) {
    PushText(L, GetExtension(ArgText(L, "ExtractFileExt", 1)));
    return 1;
}

// ExtractFileName (path, [keep extension = true]).
int ScriptExtractFileName(lua_State* L) {
    const std::string_view path = ArgText(L, "ExtractFileName", 1);
    PushText(L, FileNameOfPath(path, ArgFlag(L, 2, true)));
    return 1;
}

// StrCutSubStr (text, part): the text without the part's first occurrence; nil when it has none.
int ScriptStrCutSubStr(lua_State* L) {
    const std::string_view text = ArgText(L, "StrCutSubStr", 1);
    const std::string_view part = ArgText(L, "StrCutSubStr", 2);
    std::string out;
    if (RemoveSubstring(out, text, part)) {
        PushText(L, out);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// strchr (text, characters): the 1-based position of the first character of argument 2 in the text.
// An empty argument 2 names no character, so it is found nowhere.
int ScriptStrchr(lua_State* L) {
    const std::string_view text = ArgText(L, "strchr", 1);
    const std::string_view characters = ArgText(L, "strchr", 2);
    if (characters.empty()) return ScriptNoResults();
    const size_t found = text.find(characters[0]);
    if (found == std::string_view::npos) return ScriptNoResults();
    lua_pushnumber(L, static_cast<double>(found + 1));
    return 1;
}

// StrCmp (a, b): -1, 0 or 1, bytes compared as unsigned values.
int ScriptStrCmp(lua_State* L) {
    const std::string_view a = ArgText(L, "StrCmp", 1);
    const std::string_view b = ArgText(L, "StrCmp", 2);
    int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (order == 0 && a.size() != b.size()) order = a.size() < b.size() ? -1 : 1;
    lua_pushnumber(L, order < 0 ? -1 : order > 0 ? 1 : 0);
    return 1;
}

// GetLetter (text, [position = 1]): the letter that starts at byte position - 1 and its length in
// bytes; none past the end. In UTF-8 a position inside a character, or a sequence cut short by the
// end, gives no more bytes than remain.
int ScriptGetLetter(lua_State* L) {
    const std::string_view text = ArgText(L, "GetLetter", 1);
    const double index = std::max(OptNumber(L, 2, 1) - 1, 0.0);
    if (!(index <= static_cast<double>(text.size()))) return ScriptNoResults();
    const size_t at = static_cast<size_t>(index);
    if (at == text.size()) {
        // The terminator: an empty letter, one byte long in the single-byte mode.
        lua_pushstring(L, "");
        lua_pushnumber(L, utf8Text ? 0 : 1);
        return 2;
    }
    const size_t length = CharacterBytes(text, at);
    PushText(L, text.substr(at, length));
    lua_pushnumber(L, static_cast<double>(length));
    return 2;
}

// SLen (text): UTF-16 units of the whole text in UTF-8 mode, bytes otherwise.
int ScriptSLen(lua_State* L) {
    const std::string_view text = ArgText(L, "SLen", 1);
    double length = static_cast<double>(text.size());
    if (utf8Text) length = static_cast<double>(Utf8ToUtf16(std::string(text).c_str()).size());
    lua_pushnumber(L, length);
    return 1;
}

// IntToShort (number): bits 16-31 and bits 0-15 of the truncated number.
int ScriptIntToShort(lua_State* L) {
    const uint32_t value = static_cast<uint32_t>(ArgInt(L, "IntToShort", 1));
    lua_pushnumber(L, value >> 16);
    lua_pushnumber(L, value & 0xFFFF);
    return 2;
}

// ShortToInt (high, low): high x 65536 combined with the low 16 bits of low, as a signed 32-bit value.
int ScriptShortToInt(lua_State* L) {
    const uint32_t high = static_cast<uint32_t>(ArgInt(L, "ShortToInt", 1));
    const uint32_t low = static_cast<uint32_t>(ArgInt(L, "ShortToInt", 2));
    lua_pushnumber(L, static_cast<int32_t>((high << 16) | (low & 0xFFFF)));
    return 1;
}

// TOAdd (id, name): no argument is tested; a missing name adds an empty one.
int ScriptTOAdd(lua_State* L) {
    toTable.Add(ScriptInt(lua_tonumber(L, 1)), OptString(L, 2));
    return 0;
}

int ScriptTOSort(lua_State*) {
    toTable.Sort();
    return 0;
}

// TOFind (name): the id of the pair with that name, letter case ignored; none when absent.
int ScriptTOFind(lua_State* L) {
    const TOTable::Pair* pair = toTable.Find(ArgString(L, "TOFind", 1));
    if (!pair) return ScriptNoResults();
    lua_pushnumber(L, pair->id);
    return 1;
}
