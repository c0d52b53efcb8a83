#pragma once
// "%.Nf" of a float in the "C" locale whatever the process locale, for the object text forms of the
// editor objects (the same digits as the common keys write).

#include <charconv>
#include <string>

inline std::string FixedText(float value, int decimals) {
    char text[64];  // the largest float has 39 digits
    auto r = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, decimals);
    return std::string(text, r.ptr);
}
