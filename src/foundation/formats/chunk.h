#pragma once
// One element of the tagged binary tree that saved state is made of: a four-character tag and either
// an array of values of one type or a list of child elements. Values of up to 4 bytes live inside the
// element; larger arrays and child arrays are blocks owned by the element.
//
// Chunk has no destructor on purpose: children are kept in arrays grown with MemRealloc, so a Chunk
// must stay trivially copyable. Whoever owns a tree releases it with Free (and delete for the root).

#include <array>
#include <cstdint>
#include <cstring>

// Element size of a type letter; 0 for lists, empty elements and letters outside the table. A table
// rather than a switch: loaders and readers ask once per element.
inline constexpr std::array<uint8_t, 256> kChunkTypeSizes = [] {
    std::array<uint8_t, 256> sizes{};
    sizes['C'] = sizes['c'] = 1;
    sizes['W'] = sizes['w'] = sizes['f'] = 2;
    sizes['I'] = sizes['i'] = sizes['F'] = 4;
    return sizes;
}();

inline int ChunkTypeSize(int type) { return static_cast<unsigned>(type) < 256 ? kChunkTypeSizes[type] : 0; }

// The tag value of the first up to four characters of text (first character in the low byte).
uint32_t MakeTag(const char* text);

// Half floats are the upper 16 bits of an IEEE single: cut, not rounded.
inline uint16_t HalfFloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return static_cast<uint16_t>(bits >> 16);
}

inline float HalfFloatValue(uint16_t half) {
    uint32_t bits = static_cast<uint32_t>(half) << 16;
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

struct Chunk {
    static constexpr uint32_t kMaxCount = 0xFFFFFF;  // count is a 24-bit field
    static constexpr uint32_t kInlineBytes = 4;      // values up to this size live in data

    using Compare = int (*)(const void* a, const void* b);

    Chunk() : count(0), type(0) {}

    void Free();

    uint32_t Count() const { return count; }
    Chunk* Child(uint32_t i) const { return type == 'L' && i < count ? data.children + i : nullptr; }

    // Grows the child array by n; init 1 marks the new children deleted, 2 clears them. Both leave
    // the new children fully zeroed here, so no uninitialised tag can ever be read or written.
    Chunk* AddChildren(uint32_t n, int init);
    int Compact(bool shrink, bool dropIfEmpty);
    int LastLiveChild() const;

    void* InitArray(int type, int size, uint32_t count);
    void* InitNamedArray(const char* name, int type, int size, uint32_t count);
    char* InitString(const char* name, const char* text);
    Chunk* InitList(const char* name, uint32_t n);
    Chunk* InitUnnamedList(uint32_t n);

    void* Data(int* size, uint32_t* valueCount) {
        int elementSize = ChunkTypeSize(type);
        if (size) *size = elementSize;
        if (valueCount) *valueCount = count;
        if (elementSize == 0) return nullptr;
        return ValueBytes() <= kInlineBytes ? data.bytes : data.block;
    }
    const void* Data(int* size, uint32_t* count) const { return const_cast<Chunk*>(this)->Data(size, count); }
    void* AllocData(int* size, uint32_t* count);

    uint32_t SetName(const char* text);
    const char* NameString() const;

    void SortChildren(Compare compare, uint32_t n);
    Chunk* SearchChild(const void* key, Compare compare, uint32_t n) const;
    Chunk* FindChild(const void* key, Compare predicate, uint32_t n) const;
    void SortChildrenByTag(uint32_t n);
    Chunk* SearchChildByTag(const char* name, uint32_t n) const;
    Chunk* FindChildByTag(const char* name, uint32_t n) const;

    // Number of bytes the values take; 0 for lists and letters outside the table.
    uint32_t ValueBytes() const { return count * static_cast<uint32_t>(ChunkTypeSize(type)); }

    uint32_t tag = 0;
    uint32_t count : 24;
    uint32_t type : 8;
    union {
        uint8_t bytes[kInlineBytes];
        void* block;
        Chunk* children;
    } data{};

private:
    uint32_t Limit(uint32_t n) const { return type != 'L' ? 0 : n < count ? n : count; }
};
