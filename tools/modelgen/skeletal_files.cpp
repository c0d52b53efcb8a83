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

void AppendBox(std::string& out, std::initializer_list<float> minThenMax) {
    for (float v : minThenMax) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        AppendInt32(out, bits);
    }
}
