#pragma once
// Stand-in for the magic code's saved callback base until the magic lands: the callback type,
// written as "cbtp"; other chunks are ignored.

#include <cstdint>
#include <cstring>

#include "foundation/chunk.h"
#include "foundation/chunk_reader.h"
#include "foundation/chunk_writer.h"

class MagicCallback {
public:
    MagicCallback() = default;
    virtual ~MagicCallback() = default;

    virtual void WriteState(ChunkWriter& writer) { writer.AddInt("cbtp", type); }
    virtual void ReadChunk(ChunkReader& /*reader*/) {}
    // Reads every chunk of the list through ReadChunk.
    void ReadState(Chunk* list) {
        for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
            if (reader.tag == TagFromString("cbtp"))
                type = reader.GetInt(0, false);
            else
                ReadChunk(reader);
        }
    }
    static uint32_t TagFromString(const char* text) { return MakeTag(text); }

    int32_t type = 0;
};
