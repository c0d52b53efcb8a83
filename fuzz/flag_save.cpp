// The flags of a saved game: a list of children of any type and contents read into a set, written
// and read again; the second reading gives the same flags with the same values.
//
// Input: records of a type letter, a length byte and that many content bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "events/dialogue/flag_set.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"

namespace fuzz_flag_save {

namespace {

bool SameFlags(const FlagSet& a, const FlagSet& b) {
    if (a.count != b.count) return false;
    for (int32_t i = 0; i < a.count; ++i)
        if (std::strcmp(a.data[i]->name, b.data[i]->name) != 0 || a.data[i]->value != b.data[i]->value) return false;
    return true;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    ChunkWriter input;
    input.BeginList("flag", 0);
    for (size_t at = 0; at + 2 <= size;) {
        const char type = static_cast<char>(data[at]);
        size_t length = data[at + 1];
        at += 2;
        if (length > size - at) length = size - at;
        const int count = static_cast<int>(length);
        switch (type) {
            case 'I': input.AddIntArray(count / 4, "flag", reinterpret_cast<const int32_t*>(data + at)); break;
            case 'c': input.AddByteArray(count, "flag", data + at); break;
            case 'L': input.BeginList("flag", 0); input.EndList(false); break;
            default: input.AddCharArray(count, "flag", reinterpret_cast<const char*>(data + at)); break;
        }
        at += length;
    }
    input.EndList(false);

    FlagSet read;
    read.ReadSave(input.openLists[0]);
    input.Destroy();

    ChunkWriter output;
    output.BeginList("flag", 0);
    read.WriteSave(output);
    output.EndList(false);
    FlagSet again;
    again.ReadSave(output.openLists[0]);
    output.Destroy();
    if (!SameFlags(read, again)) std::abort();
    return 0;
}

}  // namespace fuzz_flag_save
