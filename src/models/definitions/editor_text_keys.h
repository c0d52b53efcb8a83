#pragma once
// Pieces of the object text form that the editor object kinds share: "%.Nf" of a float in the "C"
// locale whatever the process locale (the same digits as the common keys write), and the "scale"
// key of the model markers.

#include <charconv>
#include <cstdio>
#include <string>

#include "foundation/formats/parcon.h"
#include "foundation/math/vector.h"

inline std::string FixedText(float value, int decimals) {
    char text[64];  // the largest float has 39 digits
    auto r = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, decimals);
    return std::string(text, r.ptr);
}

// "  (scale %.3f %.3f %.3f)\n".
inline void WriteScaleKey(FILE* file, const Vec3& scale) {
    std::fprintf(file, "  (scale %s %s %s)\n", FixedText(scale.x, 3).c_str(), FixedText(scale.y, 3).c_str(),
                 FixedText(scale.z, 3).c_str());
}

// The three floats after "scale"; a short list raises the parser's error before anything changes.
inline Vec3 ReadScaleKey(ParconCursor& key) {
    Vec3 s;
    s.x = key.NextFloat(true, 0.0f);
    s.y = key.NextFloat(true, 0.0f);
    s.z = key.NextFloat(true, 0.0f);
    return s;
}
