/*
 * Holds the program's list of keys and derives two look-ups from it: scan code to key code, and
 * names sorted for searching. BuildKeyTables fills both on first demand; KeyName and KeyCode call
 * it themselves, while code that indexes scanCodeToKey directly must have called it before. Digits
 * and letters skip the name table, as their code is their character.
 */
#include <algorithm>
#include <cstring>

#include "foundation/system/keyboard.h"

// All zero until built, which would read as KeyAny for any key.
uint8_t scanCodeToKey[512];

namespace {

struct KeyNameEntry {
    const char* name;
    int code;
};
// Must equal the number of named rows in keyInfo, so raise it when adding a named key. Too small,
// and BuildKeyTables would write past the table; too large, and null names would reach strcmp.
constexpr int KeyNameCount = 82;
KeyNameEntry keyNameTable[KeyNameCount];  // sorted bytewise by name

struct KeyInfo {
    const char* name;  // null for the digits and letters, which are named by their character
    int code;
    // Extended keys lie 0x100 higher: left Ctrl is 0x1D, right Ctrl 0x11D.
    int scanCode;  // -1 for the combined keys and "anykey"
};

// Every key the program knows: its name, its code and the set-1 scan code of the physical key.
constexpr KeyInfo keyInfo[] = {
    {"anykey", 0, -1},
    {"f1", 1, 0x3B}, {"f2", 2, 0x3C}, {"f3", 3, 0x3D}, {"f4", 4, 0x3E}, {"f5", 5, 0x3F},
    {"f6", 6, 0x40}, {"f7", 7, 0x41}, {"f8", 8, 0x42}, {"f9", 9, 0x43}, {"f10", 10, 0x44},
    {"f11", 11, 0x57}, {"f12", 12, 0x58},
    {"kenter", 13, 0x1C}, {"esc", 14, 0x01}, {"backspace", 15, 0x0E}, {"tab", 16, 0x0F},
    {"capslock", 17, 0x3A}, {"lalt", 18, 0x38}, {"ralt", 19, 0x138}, {"lctrl", 20, 0x1D},
    {"rctrl", 21, 0x11D}, {"lshift", 22, 0x2A}, {"rshift", 23, 0x36},
    {"space", 32, 0x39}, {"printscreen", 33, 0x137}, {"scrolllock", 34, 0x46}, {"pause", 35, 0x45},
    {"apostrophe", 39, 0x28}, {"comma", KeyComma, 0x33}, {"kminus", 45, 0x0C}, {"point", KeyPoint, 0x34},
    {"kslash", 47, 0x35},
    {nullptr, '0', 0x0B}, {nullptr, '1', 0x02}, {nullptr, '2', 0x03}, {nullptr, '3', 0x04},
    {nullptr, '4', 0x05}, {nullptr, '5', 0x06}, {nullptr, '6', 0x07}, {nullptr, '7', 0x08},
    {nullptr, '8', 0x09}, {nullptr, '9', 0x0A},
    {"semicolon", 59, 0x27}, {"equal", 61, 0x0D},
    {"numlock", 63, 0x145}, {"nslash", 64, 0x135}, {"nasterisk", 65, 0x37}, {"nminus", 66, 0x4A},
    {"nplus", 67, 0x4E}, {"nenter", 68, 0x11C},
    {"nins", 69, 0x52}, {"ndel", 70, 0x53}, {"nhome", 71, 0x47}, {"nend", 72, 0x4F},
    {"npageup", 73, 0x49}, {"npagedn", 74, 0x51}, {"nup", 75, 0x48}, {"ndown", 76, 0x50},
    {"nleft", 77, 0x4B}, {"nright", 78, 0x4D}, {"nmiddle", 79, 0x4C},
    {"eins", 80, 0x152}, {"edel", 81, 0x153}, {"ehome", 82, 0x147}, {"eend", 83, 0x14F},
    {"epageup", 84, 0x149}, {"epagedn", 85, 0x151}, {"eup", 86, 0x148}, {"edown", 87, 0x150},
    {"eleft", 88, 0x14B}, {"eright", 89, 0x14D},
    {"lbracket", 91, 0x1A}, {"backslash", 92, 0x2B}, {"rbracket", 93, 0x1B},
    {"backapostrophe", 96, 0x29},
    {nullptr, 'a', 0x1E}, {nullptr, 'b', 0x30}, {nullptr, 'c', 0x2E}, {nullptr, 'd', 0x20},
    {nullptr, 'e', 0x12}, {nullptr, 'f', 0x21}, {nullptr, 'g', 0x22}, {nullptr, 'h', 0x23},
    {nullptr, 'i', 0x17}, {nullptr, 'j', 0x24}, {nullptr, 'k', 0x25}, {nullptr, 'l', 0x26},
    {nullptr, 'm', 0x32}, {nullptr, 'n', 0x31}, {nullptr, 'o', 0x18}, {nullptr, 'p', 0x19},
    {nullptr, 'q', 0x10}, {nullptr, 'r', 0x13}, {nullptr, 's', 0x1F}, {nullptr, 't', 0x14},
    {nullptr, 'u', 0x16}, {nullptr, 'v', 0x2F}, {nullptr, 'w', 0x11}, {nullptr, 'x', 0x2D},
    {nullptr, 'y', 0x15}, {nullptr, 'z', 0x2C},
    {"enter", KeyEnter, -1}, {"minus", KeyMinus, -1}, {"slash", KeySlash, -1}, {"shift", KeyShift, -1},
    {"ctrl", KeyCtrl, -1}, {"alt", KeyAlt, -1}, {"ins", KeyIns, -1}, {"del", KeyDel, -1},
    {"home", KeyHome, -1}, {"end", KeyEnd, -1}, {"pageup", KeyPageUp, -1}, {"pagedn", KeyPageDown, -1},
    {"up", KeyUp, -1}, {"down", KeyDown, -1}, {"left", KeyLeft, -1}, {"right", KeyRight, -1},
};

// Counted at compile time so that the assertion below catches a row added without changing
// KeyNameCount.
constexpr int CountNamed() {
    int count = 0;
    for (const KeyInfo& key : keyInfo) count += key.name != nullptr;
    return count;
}
static_assert(CountNamed() == KeyNameCount);

// The sort and the binary search must share this order, or KeyCode would miss names that exist.
bool CompareKeyNames(const KeyNameEntry& a, const KeyNameEntry& b) { return std::strcmp(a.name, b.name) < 0; }

bool IsDigitOrLetter(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool BuildKeyTables() {
    // 0x3B is F1, whose code is 1. Neither the initial zeros nor the KeyNone fill can look like
    // that, so the entry doubles as the built mark; keep F1 at code 1, or the tables are rebuilt
    // at every call.
    if (scanCodeToKey[0x3B] == 1) return false;
    std::memset(scanCodeToKey, KeyNone, sizeof scanCodeToKey);
    int named = 0;
    for (const KeyInfo& key : keyInfo) {
        // The two tests are independent: digits and letters have a scan code but no name here,
        // combined keys a name but no scan code.
        if (key.scanCode >= 0) scanCodeToKey[key.scanCode] = static_cast<uint8_t>(key.code);
        if (key.name) keyNameTable[named++] = {key.name, key.code};
    }
    std::sort(keyNameTable, keyNameTable + named, CompareKeyNames);
    return true;
}

const char* KeyName(int code) {
    static const char characterNames[] = "0\0" "1\0" "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0" "9\0"
                                         "a\0b\0c\0d\0e\0f\0g\0h\0i\0j\0k\0l\0m\0n\0o\0p\0q\0r\0s\0t\0u\0v\0w\0x\0y\0z";
    // Each name takes two bytes, the character and its zero. For 'c' the offset is 2 * (10 + 2) =
    // 24, past ten digits and two letters.
    if (code >= '0' && code <= '9') return characterNames + 2 * (code - '0');
    if (code >= 'a' && code <= 'z') return characterNames + 2 * (10 + code - 'a');
    BuildKeyTables();
    // The table is sorted by name, not by code, so a code needs a linear search.
    for (const KeyNameEntry& entry : keyNameTable) {
        if (entry.code == code) return entry.name;
    }
    return "unknownkey";
}

int KeyCode(const char* name) {
    if (!name || !name[0]) return KeyNone;
    // Answers "a" with 97 without the tables. An upper-case "A" goes on to the search, matches no
    // name and gives KeyNone.
    if (!name[1] && IsDigitOrLetter(static_cast<unsigned char>(name[0]))) return static_cast<unsigned char>(name[0]);
    BuildKeyTables();
    const KeyNameEntry probe{name, 0};
    const KeyNameEntry* begin = keyNameTable;
    const KeyNameEntry* end = begin + KeyNameCount;
    const KeyNameEntry* found = std::lower_bound(begin, end, probe, CompareKeyNames);
    // lower_bound returns the first name not below the one sought: "f13" lands on "f2", so
    // equality still has to be checked.
    if (found != end && std::strcmp(found->name, name) == 0) return found->code;
    return KeyNone;
}
