#pragma once
// A read chunk tree owned by a test: freed whole when the pointer goes.

#include <memory>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"

struct FreeChunk {
    void operator()(Chunk* chunk) const {
        chunk->Free();
        delete chunk;
    }
};
using ChunkTree = std::unique_ptr<Chunk, FreeChunk>;

// A writer that frees whatever it still holds when the test ends; Take hands over the built tree.
struct TestChunkWriter : ChunkWriter {
    ~TestChunkWriter() { Destroy(); }
    ChunkTree Take() { return ChunkTree(Detach()); }
};
