#pragma once
// Number <-> text conversions for data files, the editor and the screenshot names, a re-entrant
// splitter, and the packing of short texts into the tags the binary formats use as keys.
// Everything works in the "C" locale whatever the process locale is. Outputs are std::string so
// that no caller's buffer can be overrun.

#include <cstdint>
#include <functional>
#include <string>

// '0'..'9' are 0..9, letters of either case 10..35, anything else 0; a value at or above the base
// counts as base - 1.
int DigitValue(char c, int base);

// Digits of any base, no sign; the sum wraps modulo 2^32. The empty or null text gives 0.
int32_t ParseIntBase(const char* text, int base);

// Greatest common divisor by Euclid's remainder loop; Gcd(a, 0) is a.
int32_t Gcd(int32_t a, int32_t b);

// The value in the base (2..36, lower-case digits; a minus sign only in base 10, other bases show
// the bits of a negative value), zero-padded in front to the width: -7 at width 5 is "000-7".
std::string FormatIntPadded(int32_t value, int base, int width);

// Fixed-point text with the given number of decimals; with trim, trailing zeros of the fraction
// (and then the point) go when the value is at least 1 in size. Values below 1 keep all decimals.
std::string FormatFixed(double value, int decimals, bool trim);

// Next name of a numbered series: "scr" -> "scr_00001"; "scr_00041" -> "scr_00042".
// previous may be null or empty (the series starts from base).
std::string NextNumberedName(const char* previous, const char* base);

// A copy of text in which every placeholder character is replaced by what write appends.
std::string ExpandChar(const char* text, char placeholder, const std::function<void(std::string& out)>& write);

// Re-entrant strtok: scans text, or *rest when text is null; the delimiter that ends the token is
// overwritten with 0. Returns null when no token is left.
char* NextToken(char* text, const char* delimiters, char** rest);

// First up to four (two) characters, the first in the lowest byte, missing ones 0.
uint32_t MakeTag4(const char* text);
uint16_t MakeTag2(const char* text);
