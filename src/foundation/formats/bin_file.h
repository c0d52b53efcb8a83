#pragma once
// BIN files: the bytes "BIN" and a zero, then the root element of a tagged tree, written depth first,
// every field little-endian. An element is its tag (4 bytes), its count (3 bytes), its type letter
// (1 byte), then its values, or for a list its children one after the other.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/formats/chunk.h"
#include "foundation/files/stream.h"

class BinFile {
public:
    // Lists nest no deeper than ChunkWriter can build them (the root and 31 levels below).
    static constexpr int kMaxListDepth = 32;

    BinFile() = default;
    ~BinFile() {}  // the loaders close the file themselves

    bool Open(const char* path);
    // False, without reading, when the read would pass the end of the file.
    bool ReadBytes(void* destination, uint32_t n) {
        const uint8_t* bytes = Window(n);
        if (!bytes) return ReadBlock(destination, n);
        std::memcpy(destination, bytes, n);
        Consume(n);
        return true;
    }
    void Close();
    // Reads one element and, for a list, its children. A list is refused when it lies deeper than
    // kMaxListDepth and an array when the rest of the file cannot hold its values. A list's child
    // array is made whole when the rest of the file can hold its count of headers, and otherwise
    // grows only with the children actually read, so a damaged file costs no more memory than
    // about twice its size.
    bool ReadChunk(Chunk* chunk, int depth = 0);

    // True when the whole root element was read. On failure the chunk keeps what was read before
    // it; error (when given) receives a message naming the file and the byte where reading stopped.
    static bool Load(Chunk* chunk, const char* path, std::string* error = nullptr);

    std::FILE* file = nullptr;
    uint64_t position = 0;
    uint64_t size = 0;

private:
    // Elements are mostly a few bytes long, so the file is read in large blocks and decoded in place
    // from here; bufferPos is the file's read position within the block.
    static constexpr uint32_t kBufferBytes = 64 * 1024;
    std::unique_ptr<uint8_t[]> buffer;
    uint32_t bufferPos = 0;
    uint32_t bufferEnd = 0;

    // The next n bytes in place, null when fewer are buffered and the block cannot be refilled to
    // hold them (past the end of the file, or more than a block).
    const uint8_t* Window(uint32_t n) {
        if (n <= bufferEnd - bufferPos) return buffer.get() + bufferPos;
        return Refill(n);
    }
    void Consume(uint32_t n) {
        bufferPos += n;
        position += n;
    }
    const uint8_t* Refill(uint32_t n);
    bool ReadBlock(void* destination, uint32_t n);
    bool ReadValues(Chunk* chunk, uint32_t tag, uint32_t count, uint32_t type);
    bool ReadList(Chunk* list, uint32_t tag, uint32_t count, int depth);
    bool ReadElement(Chunk* chunk, uint32_t tag, uint32_t word, int depth);
    bool Fail(const char* reason);
    const char* failure = nullptr;
    uint64_t failurePosition = 0;
};

// Writes "BIN\0" and the root (WriteChunk) to a temporary file beside path, then renames it over
// path, so a failed save leaves the previous file whole. False when the file cannot be written
// completely.
bool SaveBinFile(const Chunk* root, const char* path);
// Writes one element depth first, its whole image built in memory and written at once. Deleted
// children, letters outside the type table and lists left without any written child are left out,
// and each list's count is the number of children actually written, so even a tree that was never
// closed with EndList gives a file that reads back. False on a write error or a list nested deeper
// than BinFile reads.
bool WriteChunk(const Chunk* chunk, Stream& stream);
