#pragma once
// A stream that keeps what is written to it in a string, and a chunk tree's bytes as a BIN file
// holds them (after the file's "BIN\0" mark).

#include <cstdint>
#include <string>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/files/stream.h"
#include "support/chunk_tree.h"

class StringStream : public Stream {
public:
    StringStream() { status = kUsable; }
    void Close() override {}
    void Read(void*, int32_t) override { SetError(kReadError); }
    void Write(const void* buffer, int32_t count) override { bytes.append(static_cast<const char*>(buffer), count); }
    void Flush() override {}
    void Seek(int32_t) override {}
    int32_t Tell() override { return static_cast<int32_t>(bytes.size()); }
    int32_t Size() override { return static_cast<int32_t>(bytes.size()); }
    std::string bytes;
};

inline std::string ChunkBytes(const Chunk* chunk) {
    StringStream out;
    WriteChunk(chunk, out);
    return out.bytes;
}

// An object's saved list ("obj") as a BIN file holds it, mark included.
template <class Object>
std::string SavedStateFileBytes(Object& object) {
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    object.SaveState(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    return std::string("BIN\0", 4) + ChunkBytes(saved.get());
}
