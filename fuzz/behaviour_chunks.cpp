// The saved form of a behaviour list: a list of any shape reads into commands that, saved and read
// again, are the same.
//
// Input: as WriteFuzzedList reads it, with the list's and the commands' tags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "characters/ai/behaviour_command.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzzed_chunk_list.h"

namespace fuzz_behaviour_chunks {

namespace {

// Tags handed to WriteFuzzedList for building the input. The count passed along comes from the
// array's size, so an added tag is included by itself.
constexpr const char* kTags[] = {"idlp", "step", "safe", "par",  "comm", "flag", "data",
                                 "str0", "str1", "str2", "vec0", "vec1", "vec2"};

// Null and empty are different here: a missing string does not match "", and a missing vector does
// not match a zero one.
bool SameCommand(const BehaviourCommand& a, const BehaviourCommand& b) {
    if (a.flags != b.flags) return false;
    for (int i = 0; i < 3; ++i) {
        if (a.Arg(i) != b.Arg(i)) return false;
        const char* x = a.StringArg(i);
        const char* y = b.StringArg(i);
        if ((x == nullptr) != (y == nullptr) || (x && std::strcmp(x, y) != 0)) return false;
        const Vec3* p = a.VectorArg(i);
        const Vec3* q = b.VectorArg(i);
        if ((p == nullptr) != (q == nullptr)) return false;
        // Compares bytes, so a NaN that survives the round trip counts as equal, while 0.0 and
        // -0.0 do not.
        if (p && std::memcmp(p, q, sizeof(Vec3)) != 0) return false;
    }
    return true;
}

// The command counts are compared before the loop, which therefore never indexes past the end of
// b.
bool SameList(const BehaviourCommandList& a, const BehaviourCommandList& b) {
    if (a.step != b.step || a.safePoint != b.safePoint || a.pendingJump != b.pendingJump ||
        a.loopCount != b.loopCount || a.listId != b.listId || a.waiting != b.waiting || a.flags != b.flags ||
        a.blockKind != b.blockKind || a.commands.size() != b.commands.size())
        return false;
    for (size_t i = 0; i < a.commands.size(); ++i)
        if (!SameCommand(a.commands[i], b.commands[i])) return false;
    return true;
}

}  // namespace

// Compares the first reading with the second, not with the raw input, since the input may have any
// shape and need not survive loading unchanged.
int TestOneInput(const uint8_t* data, size_t size) {
    ChunkWriter input;
    WriteFuzzedList(input, "beha", kTags, sizeof(kTags) / sizeof(kTags[0]), data, size);
    BehaviourCommandList read;
    read.Load(input.openLists[0], nullptr);
    input.Destroy();

    ChunkWriter output;
    output.BeginList("beha", 0);
    read.Save(output);
    output.EndList(false);
    BehaviourCommandList again;
    // The closed list is still reached through openLists[0], so Destroy has to wait until Load has
    // read it.
    again.Load(output.openLists[0], nullptr);
    output.Destroy();
    if (!SameList(read, again)) std::abort();
    return 0;
}

}  // namespace fuzz_behaviour_chunks
