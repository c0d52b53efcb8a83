/*
 * Converts numbers to and from text and offers small helpers for numbered names, placeholders,
 * token splitting and packed tags. Number output rests on std::to_chars, which ignores the locale.
 * FormatFixed lays out the digits and point position that FixedDigits works out, and
 * NextNumberedName takes its padded suffix from FormatIntPadded. No function keeps state between
 * calls; the position of NextToken lives in the caller's rest pointer.
 */
#include "foundation/text/text_helpers.h"

#include <charconv>
#include <cmath>
#include <cstring>

int DigitValue(char c, int base) {
    int v = 0;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'Z') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 10;
    // Clamping keeps the digit below the base instead of rejecting it: '9' in base 8 counts as 7,
    // and 'G' in base 16 as 15.
    if (v >= base) v = base - 1;
    return v;
}

int32_t ParseIntBase(const char* text, int base) {
    if (!text) return 0;
    // Unsigned arithmetic: long digit strings wrap instead of overflowing a signed sum. Horner's
    // rule gives the same sum modulo 2^32 as adding each digit times its power.
    uint32_t sum = 0;
    // "1F" in base 16 runs through 1 and 1 * 16 + 15 = 31. A minus sign is just a digit of value
    // 0, so "-5" in base 10 gives 5.
    for (const char* p = text; *p; ++p)
        sum = sum * static_cast<uint32_t>(base) + static_cast<uint32_t>(DigitValue(*p, base));
    return static_cast<int32_t>(sum);
}

int32_t Gcd(int32_t a, int32_t b) {
    if (b == 0) return a;
    for (;;) {
        if (b == -1) return -1;  // a % -1 is 0, and INT32_MIN % -1 would trap
        // For 12 and 18 the remainders are 12, 6 and 0, which gives 6. The remainder takes the
        // sign of a, so the result can be negative: Gcd(4, -6) is -2.
        int32_t c = a % b;
        if (c == 0) return b;
        a = b;
        b = c;
    }
}

std::string FormatIntPadded(int32_t value, int base, int width) {
    std::string text;
    // to_chars accepts only these bases; for any other the text stays empty and the result is
    // nothing but padding zeros.
    if (base >= 2 && base <= 36) {
        // The longest case is base 2 with 32 digits, so to_chars cannot run out of room and its
        // error code needs no check.
        char digits[40];
        std::to_chars_result r;
        if (base == 10) r = std::to_chars(digits, digits + sizeof digits, value);
        else r = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(value), base);
        text.assign(digits, r.ptr);
    }
    // The size is compared as an int so that a negative width means no padding rather than a huge
    // unsigned number.
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

namespace {
// The digits of |value| rounded to `decimals` places after the point, without leading zeros,
// and the position of the point relative to the first digit (0 or negative for values below 1).
// A value that rounds to nothing gives no digits and the position -decimals; zero gives
// `decimals` zeros and position 0.
std::string FixedDigits(double value, int decimals, int* pointPosition) {
    // A double has at most 309 digits before the point and FormatFixed limits the decimals to 320,
    // so the 630 characters fit.
    char buffer[400 + 320];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, decimals);
    std::string text(buffer, r.ptr);
    size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (whole != "0") {
        *pointPosition = static_cast<int>(whole.size());
        // 12.5 with 2 decimals gives "1250" and position 2.
        return whole + fraction;
    }
    if (value == 0) {
        *pointPosition = 0;
        return fraction;
    }
    // 0.05 with 3 decimals has the fraction "050", which gives "50" and position -1.
    size_t zeros = fraction.find_first_not_of('0');
    if (zeros == std::string::npos) zeros = fraction.size();
    *pointPosition = -static_cast<int>(zeros);
    return fraction.substr(zeros);
}
}  // namespace

std::string FormatFixed(double value, int decimals, bool trim) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    if (decimals < 0) decimals = 0;
    if (decimals > 320) decimals = 320;  // beyond any digit a double holds
    int point = 0;
    std::string digits = FixedDigits(value, decimals, &point);
    std::string out;
    // The point sits at -decimals when a value below 1 rounded to nothing, and then no sign is
    // written: -0.001 with 2 decimals comes out as "0".
    if (value < 0 && point > -decimals) out += '-';
    if (point > 0) {
        out.append(digits, 0, static_cast<size_t>(point));
        std::string fraction = digits.substr(static_cast<size_t>(point));
        // 12.50 becomes "12.5", and 12.00 loses its point as well.
        if (trim) {
            while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        }
        if (!fraction.empty()) {
            out += '.';
            out += fraction;
        }
    } else {
        out += '0';
        if (-point < decimals) {
            out += '.';
            // Puts back the zeros FixedDigits took off: position -1 and "50" give "0.050".
            out.append(static_cast<size_t>(-point), '0');
            out += digits;
        }
    }
    return out;
}

std::string NextNumberedName(const char* previous, const char* base) {
    if (!previous || !*previous) return std::string(base ? base : "") + "_" + FormatIntPadded(1, 10, 5);
    const char* underscore = std::strrchr(previous, '_');
    if (!underscore) return std::string(previous) + "_" + FormatIntPadded(1, 10, 5);

    std::string prefix(previous, underscore + 1);
    const char* tail = underscore + 1;
    int digits = 0;
    int32_t number = 0;
    // Stopping at seven digits keeps number at 9999999 or below, so neither this sum nor the + 1
    // can overflow.
    while (digits < 7 && tail[digits] >= '0' && tail[digits] <= '9') {
        number = number * 10 + (tail[digits] - '0');
        ++digits;
    }
    // One to seven digits and nothing else among the first seven characters.
    bool numbered = digits > 0 && (digits == 7 || tail[digits] == 0);
    // The width is only a minimum, so "scr_99999" is followed by "scr_100000". A tail that is no
    // number is replaced: "scr_old" gives "scr_00001".
    return prefix + FormatIntPadded(numbered ? number + 1 : 1, 10, 5);
}

std::string ExpandChar(const char* text, char placeholder, const std::function<void(std::string& out)>& write) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        // What write appends is not scanned again, so it may contain the placeholder itself.
        if (*p == placeholder) write(out);
        else out += *p;
    }
    return out;
}

char* NextToken(char* text, const char* delimiters, char** rest) {
    // One bit for each byte value: a comma, 44, sets bit 12 of set[1].
    uint32_t set[8] = {};
    for (const unsigned char* d = reinterpret_cast<const unsigned char*>(delimiters ? delimiters : ""); *d; ++d)
        set[*d >> 5] |= 1u << (*d & 31);
    auto isDelimiter = [&set](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return (set[u >> 5] >> (u & 31)) & 1u;
    };

    char* p = text ? text : *rest;
    if (!p) return nullptr;
    while (*p && isDelimiter(*p)) ++p;
    if (!*p) {
        *rest = p;
        return nullptr;
    }
    char* token = p;
    while (*p && !isDelimiter(*p)) ++p;
    // At the end of the text rest stays on the closing 0, so the next call finds no token.
    // Delimiters in a row count as one: "a,,b" split at commas gives "a" and "b".
    if (*p) *p++ = 0;
    *rest = p;
    return token;
}

uint32_t MakeTag4(const char* text) {
    uint32_t tag = 0;
    // "ab" gives 0x6261. The cast to unsigned char stops a byte from 0x80 up from spreading its
    // sign into the higher bytes. text must not be null.
    for (int i = 0; i < 4 && text[i]; ++i) tag |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return tag;
}

uint16_t MakeTag2(const char* text) {
    uint32_t tag = 0;
    for (int i = 0; i < 2 && text[i]; ++i) tag |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return static_cast<uint16_t>(tag);
}
