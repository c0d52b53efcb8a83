/*
 * Formats printf-style texts only after proving that their conversions match the arguments passed.
 * FormatFitsArguments walks the text, using SkipFieldSize, ConversionKind and Compatible on each
 * conversion, and CheckedFormatList calls vsnprintf when that succeeds or returns the text
 * literally when it does not. FormatHasOneWholeNumber is a separate, stricter test for numbered
 * name patterns.
 */
#include "foundation/text/checked_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

enum class Length { None, Char, Short, Long, LongLong, Size, LongDouble };

// The kind a conversion reads, or false when the conversion is not accepted at all.
bool ConversionKind(char conversion, Length length, FormatArgKind& kind) {
    switch (conversion) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
            switch (length) {
                // Char and short arguments arrive promoted to int, so %hhd and %hd read an Int.
                case Length::None: case Length::Char: case Length::Short: kind = FormatArgKind::Int; return true;
                case Length::Long: case Length::Size: kind = FormatArgKind::Long; return true;
                case Length::LongLong: kind = FormatArgKind::LongLong; return true;
                default: return false;
            }
        case 'c':
            kind = FormatArgKind::Int;
            return length == Length::None;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
            kind = FormatArgKind::Double;
            // In printf %lf means the same as %f; the L prefix is refused because it would read a
            // long double.
            return length == Length::None || length == Length::Long;
        case 's':
            kind = FormatArgKind::String;
            return length == Length::None;
        case 'p':
            kind = FormatArgKind::Pointer;
            return length == Length::None;
        default:
            return false;  // %n among them: it would write through an argument
    }
}

// Int and Long never match, since the formatter would read an argument of the wrong width: %ld
// given an int makes the whole text literal.
bool Compatible(FormatArgKind wanted, FormatArgKind given) {
    if (wanted == given) return true;
    // long and long long have one size here.
    bool wideWanted = wanted == FormatArgKind::Long || wanted == FormatArgKind::LongLong;
    bool wideGiven = given == FormatArgKind::Long || given == FormatArgKind::LongLong;
    if (wideWanted && wideGiven) return sizeof(long) == sizeof(long long);
    // A string may be printed as a pointer.
    return wanted == FormatArgKind::Pointer && given == FormatArgKind::String;
}

// A width or precision from data must not make the C library build a huge field (it allocates
// one as large as asked) only for the output limit to cut it.
constexpr unsigned kMaxFieldSize = 4096;

bool SkipFieldSize(const char*& p) {
    unsigned size = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        size = size * 10 + static_cast<unsigned>(*p - '0');
        // Tested at every digit, so size stays below 41000 and cannot overflow. 4096 passes, 4097
        // does not; no digits at all count as 0 and pass.
        if (size > kMaxFieldSize) return false;
    }
    return true;
}

}  // namespace

bool FormatHasOneWholeNumber(const char* format) {
    if (!format) return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ 0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        // A text ending in a lone % stops here on its zero, before the loop could step past it.
        // "level%02d" passes this test, "%5%" does not.
        if (*p != 'd' && *p != 'i') return false;
        ++conversions;
    }
    return conversions == 1;
}

bool FormatFitsArguments(const char* format, const FormatArgKind* kinds, size_t count) {
    if (!format) return false;
    size_t used = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        // The flag scan below tests *p before strchr, because strchr also finds the terminating
        // zero and the scan would run off the text.
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0'", *p)) ++p;
        if (!SkipFieldSize(p)) return false;
        // In "%1$d" the 1 has just been skipped as a width, so the $ shows up here.
        if (*p == '$' || *p == '*') return false;  // positional or a width read from the list
        if (*p == '.') {
            ++p;
            if (*p == '*') return false;
            if (!SkipFieldSize(p)) return false;
        }
        Length length = Length::None;
        if (*p == 'h') {
            ++p;
            length = Length::Short;
            if (*p == 'h') { ++p; length = Length::Char; }
        } else if (*p == 'l') {
            ++p;
            length = Length::Long;
            if (*p == 'l') { ++p; length = Length::LongLong; }
        } else if (*p == 'q') {
            ++p;
            length = Length::LongLong;
        } else if (*p == 'z' || *p == 'j' || *p == 't') {
            ++p;
            length = Length::Size;
        } else if (*p == 'L') {
            ++p;
            length = Length::LongDouble;
        }
        FormatArgKind kind;
        if (!*p || !ConversionKind(*p, length, kind)) return false;
        // The count is compared first, so kinds is not read past its end.
        if (used >= count || !Compatible(kind, kinds[used])) return false;
        ++used;
    }
    return true;
}

std::string CheckedFormatList(size_t limit, const char* format, const FormatArgKind* kinds, size_t count, ...) {
    if (!format) return {};
    // "50% off" parses as the conversion o with a space flag; without arguments it does not fit
    // and comes back unchanged.
    if (!FormatFitsArguments(format, kinds, count)) {
        size_t length = std::strlen(format);
        return std::string(format, length < limit ? length : limit);
    }
    // One more byte for the terminating zero. The buffer is allocated at full size whatever the
    // result, so keep limit modest.
    std::vector<char> buffer(limit + 1);
    va_list args;
    va_start(args, count);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
#pragma GCC diagnostic pop
    va_end(args);
    if (written < 0) return {};
    // vsnprintf returns the uncut length: with limit 8 and a 20-byte result, written is 20 but the
    // buffer holds 8.
    size_t length = static_cast<size_t>(written);
    return std::string(buffer.data(), length < limit ? length : limit);
}
