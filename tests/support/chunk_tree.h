#pragma once
// A read chunk tree owned by a test: freed whole when the pointer goes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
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

// A BIN file read into a new tree: empty when the file is missing, holding what was read before a
// failure otherwise.
inline ChunkTree LoadChunkTree(const char* path) {
    ChunkTree tree(new Chunk());
    BinFile::Load(tree.get(), path);
    return tree;
}

// Value i of an element whose letter is the one given, or null (another letter, or i past the count).
template <class T>
T* ChunkValue(Chunk* chunk, int letter, uint32_t i) {
    if (!chunk || chunk->type != static_cast<uint32_t>(letter) || i >= chunk->Count()) return nullptr;
    return static_cast<T*>(chunk->Data(nullptr, nullptr)) + i;
}
inline int32_t* ChunkInts(Chunk* c, uint32_t i) { return ChunkValue<int32_t>(c, 'I', i); }
inline uint32_t* ChunkUInts(Chunk* c, uint32_t i) { return ChunkValue<uint32_t>(c, 'i', i); }
inline float* ChunkFloats(Chunk* c, uint32_t i) { return ChunkValue<float>(c, 'F', i); }
inline uint16_t* ChunkHalfFloats(Chunk* c, uint32_t i) { return ChunkValue<uint16_t>(c, 'f', i); }
inline int16_t* ChunkShorts(Chunk* c, uint32_t i) { return ChunkValue<int16_t>(c, 'W', i); }
inline char* ChunkChars(Chunk* c, uint32_t i) { return ChunkValue<char>(c, 'C', i); }
inline uint8_t* ChunkBytes(Chunk* c, uint32_t i) { return ChunkValue<uint8_t>(c, 'c', i); }

// The children a writer has written so far in its current list (0 without one).
inline int WrittenChildren(const ChunkWriter& writer) {
    return writer.openLists[writer.depth] ? writer.lastChild[writer.depth] + 1 : 0;
}

// The "id" an object's list holds (0 without one).
inline int32_t ChunkIdOf(Chunk* list) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next())
        if (reader.tag == MakeTag("id")) return reader.IntAt(0, 0);
    return 0;
}

// A text chunk's text, up to its first zero (empty for another kind of chunk).
inline std::string ChunkTextOf(Chunk* element) {
    const auto* text = element && element->type == 'C' ? static_cast<const char*>(element->Data(nullptr, nullptr)) : nullptr;
    return text ? std::string(text, strnlen(text, element->Count())) : std::string();
}
