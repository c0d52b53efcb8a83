#pragma once
// The four-character tags of the field and generator saves as constants (first character in the
// lowest byte, as MakeTag packs them).

#include <cstddef>
#include <cstdint>

constexpr uint32_t FieldTag(const char* text) {
    uint32_t tag = 0;
    for (size_t i = 0; i < 4 && text[i]; ++i) tag |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return tag;
}
