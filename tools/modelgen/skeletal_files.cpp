/*
 * Appends number text, face lines and binary boxes to strings the caller owns. The box functions
 * share one string: the header goes first, followed by as many AppendBox calls as its count says,
 * since neither checks the other.
 */
#include "skeletal_files.h"

#include <cstdio>
#include <cstring>

namespace {

void AppendInt32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string TextNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
    return text;
}

void AppendBoxHeader(std::string& out, int32_t count) {
    AppendInt32(out, static_cast<uint32_t>(count));
    AppendInt32(out, 0);
}

// The list's length is not checked; a box needs exactly six values.
void AppendBox(std::string& out, std::initializer_list<float> minThenMax) {
    for (float v : minThenMax) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        AppendInt32(out, bits);
    }
}

void AppendTubeFaces(std::string& out, int rings, int sides, int tailCap, int headCap) {
    // The modulo closes the ring: with 6 sides, side 6 of ring 1 is vertex 6 again, not 12.
    auto at = [sides](int ring, int side) { return ring * sides + side % sides; };
    auto face = [&](int a, int b, int c) {
        out += "  (face vertices " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + ")\n";
    };
    for (int ring = 0; ring + 1 < rings; ++ring) {
        for (int side = 0; side < sides; ++side) {
            const int a = at(ring, side), b = at(ring, side + 1);
            const int c = at(ring + 1, side), d = at(ring + 1, side + 1);
            face(a, b, c);
            face(b, d, c);
        }
    }
    for (int side = 0; side < sides; ++side) {
        // The two fans run opposite ways round so that their winding matches the quads'.
        face(tailCap, at(0, side + 1), at(0, side));
        face(headCap, at(rings - 1, side), at(rings - 1, side + 1));
    }
}
