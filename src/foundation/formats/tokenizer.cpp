#include "foundation/formats/tokenizer.h"

namespace {
inline bool IsBlankOrEnd(unsigned char c) { return c <= 32; }  // includes the terminating 0

// One scan; put(c) receives the bytes of the token.
template <typename Put>
const char* Scan(const char* text, Put put) {
    if (!text) return nullptr;
    const char* p = text;
    for (;;) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0) return nullptr;
        if (IsBlankOrEnd(c)) {
            ++p;
        } else if (c == '/' && p[1] == '/') {
            while (*p && *p != '\n') ++p;  // the line feed goes as a blank
        } else {
            break;
        }
    }
    if (*p == '{' || *p == '}') {
        put(*p);
        return p + 1;
    }
    if (*p == '"') {
        ++p;
        for (;;) {
            if (*p == 0) return p;  // unclosed: ends at the end of the text
            if (*p == '"') {
                if (p[1] != '"') return p + 1;
                put('"');
                p += 2;
            } else {
                put(*p++);
            }
        }
    }
    while (!IsBlankOrEnd(static_cast<unsigned char>(*p)) && *p != '{' && *p != '}') put(*p++);
    return p;
}
}  // namespace

const char* TokenizeConfig(std::string& out, const char* text) {
    out.clear();
    return Scan(text, [&out](char c) { out += c; });
}
