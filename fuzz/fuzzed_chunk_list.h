#pragma once
// Builds a saved list of any shape from fuzz input, for the targets that read saved states.
//
// Input: records of a tag byte, a type letter, a length byte and that many content bytes; the tag
// byte picks one of the given tags, an 'L' record opens a list (at most 8 deep) that the next 'E'
// record closes, and 'I', 'c' and any other letter add int, byte and char arrays.
#include <cstddef>
#include <cstdint>

#include "foundation/formats/chunk_writer.h"

// Writes the whole list named root into the writer (open lists are closed at the end).
inline void WriteFuzzedList(ChunkWriter& input, const char* root, const char* const* tags, size_t tagCount,
                            const uint8_t* data, size_t size) {
    input.BeginList(root, 0);
    int depth = 0;
    for (size_t at = 0; at + 3 <= size;) {
        const char* tag = tags[data[at] % tagCount];
        const char type = static_cast<char>(data[at + 1]);
        size_t length = data[at + 2];
        at += 3;
        if (length > size - at) length = size - at;
        const int count = static_cast<int>(length);
        switch (type) {
            case 'I': input.AddIntArray(count / 4, tag, reinterpret_cast<const int32_t*>(data + at)); break;
            case 'c': input.AddByteArray(count, tag, data + at); break;
            case 'L':
                if (depth < 8) {
                    input.BeginList(tag, 0);
                    ++depth;
                }
                break;
            case 'E':
                if (depth > 0) {
                    input.EndList(false);
                    --depth;
                }
                break;
            default: input.AddCharArray(count, tag, reinterpret_cast<const char*>(data + at)); break;
        }
        at += length;
    }
    for (; depth > 0; --depth) input.EndList(false);
    input.EndList(false);
}
