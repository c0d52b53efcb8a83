/*
 * Walks the items of one Parcon list and turns their text into numbers, paths and colours. The
 * Next readers go through Advance, which steps onto the following item and hands over its text;
 * the As readers interpret the item the cursor already stands on and leave it there. When a
 * required value lies past the end, MissingValue raises an error naming the last place reached,
 * while an optional one gives the caller's default. Paths and colours are read in two steps:
 * Advance moves, then AsPath or AsColor looks at the current item again.
 */
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/text/checked_format.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "foundation/text/utf8_text.h"

namespace {
// In UTF-8, formatted in the text mode in force (OwnText).
const char kMissingValue[] =
    "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\nPlik: %s\nWartość: %s\n"
    "Nazwa listy: %s";
// The same with the line of the last value read, where the tree knows it.
const char kMissingValueAt[] =
    "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\nPlik: %s\nWartość: %s\n"
    "Nazwa listy: %s\nLinia: %d";

// Made once, on the first call, and kept for the whole run. Under a process locale with a decimal
// comma, plain strtod would stop at the point and read "0.5" as 0.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// No sign, blank or exponent is accepted: "-5" fails at once. With allowPoint, "1.5" passes and
// "1.2.3" fails at the second point. An empty text passes, since no byte refuses it.
bool AllDigits(const char* text, bool allowPoint) {
    int points = 0;
    for (const char* p = text; *p; ++p) {
        if (*p >= '0' && *p <= '9') continue;
        if (allowPoint && *p == '.' && ++points == 1) continue;
        return false;
    }
    return true;
}

// The text begins (after blanks and a sign) with a digit, or a point and a digit: a numeral, not a
// word.
bool StartsWithNumeral(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '+' || *p == '-') ++p;
    // "-.5" gets past the sign and the point to the 5 and counts; "-inf" stops at the i and does
    // not.
    if (*p == '.') ++p;
    return *p >= '0' && *p <= '9';
}

// Built paths land here when the caller gives no buffer.
std::string& SharedPathBuffer() {
    // One string serves every caller without a buffer, so a path returned from it holds only until
    // the next path is built here.
    static std::string buffer;
    return buffer;
}

// AsColor scales the result by 255 and casts it to an unsigned integer, which is defined only for
// values in range; hence the clamp comes first.
float Channel(float v) {
    if (!(v <= 1.0f)) return 1.0f;  // above 1, or not a number
    if (v < 0.0f) return 0.0f;
    return v;
}
}  // namespace

// Reads the leading number and ignores what follows, so "12abc" gives 12 and a text without digits
// 0. Parsing in 64 bits first lets a large value be held at the limit: "3000000000" gives
// 2147483647.
int32_t ParconAtoi(const char* text) {
    if (!text) return 0;
    long long v = strtoll_l(text, nullptr, 10, CLocale());
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

float ParconAtof(const char* text) {
    if (!text) return 0.0f;
    double d = strtod_l(text, nullptr, CLocale());
    // Casting a double beyond the float's range is undefined, so "1e39" is turned into an infinity
    // by hand, which NextFloat then recognises. A NaN fails both comparisons and passes through
    // the cast.
    if (d > FLT_MAX) return INFINITY;
    if (d < -FLT_MAX) return -INFINITY;
    return static_cast<float>(d);
}

// Null without a list, before the first item and past the end; the readers below depend on this
// instead of checking the index themselves.
ParconNode* ParconCursor::Current() const {
    if (!list || index < 0 || index >= list->count) return nullptr;
    return &list->items[index];
}

const char* ParconCursor::CurrentText() const {
    ParconNode* node = Current();
    return node ? node->Text() : nullptr;
}

ParconList* ParconCursor::CurrentList() const {
    ParconNode* node = Current();
    return node ? node->AsList() : nullptr;
}

bool ParconCursor::Next() {
    if (!HasNext()) return false;
    ++index;
    return true;
}

// Looks ahead without moving. HasNext is asked first, so items[index + 1] is touched only when it
// exists.
bool ParconCursor::IsNextString() const { return HasNext() && list->items[index + 1].IsString(); }

bool ParconCursor::IsNextList() const { return HasNext() && list->items[index + 1].IsList(); }

// A null name accepts whichever named list comes next; an unnamed list never matches.
bool ParconCursor::IsNextListNamed(const char* name) const {
    if (!IsNextList()) return false;
    const char* listName = list->items[index + 1].AsList()->Name();
    if (!listName) return false;
    return !name || std::strcmp(listName, name) == 0;
}

// Moves only onto a list. When a string comes next the cursor stays put, and another reader can
// still take it.
bool ParconCursor::NextList() {
    if (!IsNextList()) return false;
    ++index;
    return true;
}

bool ParconCursor::IsInteger() const {
    const char* text = CurrentText();
    return text && AllDigits(text, false);
}

bool ParconCursor::IsNumber() const {
    const char* text = CurrentText();
    return text && AllDigits(text, true);
}

// Advance calls this before moving, so the current item is the last value read. With no current
// item, as in an empty list, the list's own file and line stand in.
void ParconCursor::MissingValue() const {
    const ParconNode* node = Current();
    const char* file = node ? node->sourceFile : (list ? list->sourceFile : nullptr);
    const char* value = node ? node->Text() : nullptr;
    const char* name = list ? list->Name() : nullptr;
    const int32_t line = node ? node->line : (list ? list->line : 0);
    const char* const shownFile = file ? file : "(null)";
    const char* const shownValue = value ? value : "(null)";
    const char* const shownName = name ? name : "bez nazwy";
    // The text with a line carries the "Linia:" label that ReadingPlace::Rethrow searches for;
    // finding it, Rethrow adds no second line. When the line is unknown (0), the label is left out
    // and Rethrow can supply the list's line.
    if (line > 0)
        FatalErrorAt(file, line, "%s",
                     CheckedFormat(Exception::kMaxText, OwnText(kMissingValueAt).c_str(), shownFile, shownValue,
                                   shownName, line)
                         .c_str());
    FatalErrorAt(file, 0, "%s",
                 CheckedFormat(Exception::kMaxText, OwnText(kMissingValue).c_str(), shownFile, shownValue, shownName)
                     .c_str());
}

// False means the list has ended and text is untouched, which is why callers start it at null.
// True with a null text means an item was stepped onto that holds no text; it is used up all the
// same.
bool ParconCursor::Advance(bool required, const char** text) {
    if (!HasNext()) {
        if (required) MissingValue();
        return false;
    }
    ++index;
    *text = list->items[index].Text();
    return true;
}

const char* ParconCursor::NextString(bool required, const char* def) {
    const char* text = nullptr;
    if (!Advance(required, &text) || !text) return def;
    return text;
}

// Three outcomes for odd text: "1e39" is logged and gives def, "nan" is logged and gives 0, and
// "abc" gives 0 without a message, because the parser already returns a finite 0.
float ParconCursor::NextFloat(bool required, float def) {
    const char* text = nullptr;
    if (!Advance(required, &text) || !text) return def;
    const float value = ParconAtof(text);
    if (std::isfinite(value)) return value;
    // A word such as "nan" or "inf" is text that is not a number, and such text reads as 0; a
    // numeral beyond the float's range is a slip in the file, and the field keeps its value.
    const bool numeral = StartsWithNumeral(text);
    // Advance has succeeded by now, so neither the current item nor the list can be null.
    const ParconNode* node = Current();
    const char* file = node->sourceFile ? node->sourceFile : (list->sourceFile ? list->sourceFile : "(no file)");
    const char* name = list->Name();
    debugLog->Printf("%s, line %d: %s: the value \"%s\" %s\n", file, node->line, name ? name : "(no name)", text,
                     numeral ? "is beyond the float's range; the field keeps its value" : "is no number; it reads as 0");
    return numeral ? def : 0.0f;
}

int32_t ParconCursor::NextInt(bool required, int32_t def) {
    const char* text = nullptr;
    if (!Advance(required, &text) || !text) return def;
    return ParconAtoi(text);
}

int32_t ParconCursor::NextIntBase(int base, bool required, int32_t def) {
    const char* text = nullptr;
    if (!Advance(required, &text) || !text) return def;
    return ParseIntBase(text, base);
}

const char* ParconCursor::NextPath(std::string* buffer, bool required, const char* def) {
    const char* text = nullptr;
    if (!Advance(required, &text) || !text) return def;
    return AsPath(buffer, def);
}

uint32_t ParconCursor::NextColor(bool required, uint32_t def) {
    const char* text = nullptr;
    // Unlike the other readers, this one does not refuse a null text: a colour may be a list of
    // channels, and AsColor sorts out which form it is.
    if (!Advance(required, &text)) return def;
    return AsColor(def);
}

int32_t ParconCursor::AsInt(int32_t def) const {
    const char* text = CurrentText();
    return text ? ParconAtoi(text) : def;
}

int32_t ParconCursor::AsIntBase(int base, int32_t def) const {
    const char* text = CurrentText();
    return text ? ParseIntBase(text, base) : def;
}

// The result points either at the item's own text or into the buffer, which is written only for
// the two prefixes. Callers must therefore use the returned pointer and not the buffer.
const char* ParconCursor::AsPath(std::string* buffer, const char* def) const {
    const char* text = CurrentText();
    if (!text) return def;
    std::string& out = buffer ? *buffer : SharedPathBuffer();
    if (std::strncmp(text, ".\\", 2) == 0) {
        // The rest after ".\" is resolved against the file the item came from, not the working
        // folder.
        out = ParconRelativePath(Current()->sourceFile, text + 2);
    } else if (text[0] == '.') {
        // Other texts that begin with a dot, such as "..\a", pass through as written.
        return text;
    } else if (std::strncmp(text, "LOCAL_PATH\\", 11) == 0) {
        // The 11 characters of the prefix are dropped: "LOCAL_PATH\a.txt" becomes languageFolder
        // followed by "a.txt".
        out = languageFolder;
        out += text + 11;
    } else {
        return text;
    }
    // No file has a longer name; a longer result would only name a file that cannot exist.
    if (out.size() > kMaxPath) return def;
    return out.c_str();
}

// A string is taken as packed hexadecimal with no alpha added. A list gives red, green, blue and
// an optional alpha that defaults to opaque: 1, 0.5, 0 becomes 0xFFFF7F00, as 127.5 is cut to 127.
uint32_t ParconCursor::AsColor(uint32_t def) const {
    ParconNode* node = Current();
    if (!node) return def;
    if (node->IsString()) return static_cast<uint32_t>(ParseIntBase(node->Text(), 16));
    if (!node->IsList()) return def;
    // A cursor of its own reads the channels, so the outer position does not move.
    ParconCursor c(node->AsList());
    // Read as they stand: a channel that is not a number is 1.
    auto channel = [&c](bool required) { return ParconAtof(c.NextString(required, nullptr)); };
    // Each call advances c, so the channels need separate statements in file order; a missing one
    // of these three raises the error.
    float red = channel(true);
    float green = channel(true);
    float blue = channel(true);
    float alpha = c.HasNext() ? channel(false) : 1.0f;
    auto byte = [](float v) { return static_cast<uint32_t>(Channel(v) * 255.0f); };
    return (byte(alpha) << 24) | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}
