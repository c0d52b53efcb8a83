#pragma once
// Builds a tagged tree while objects write their state one value at a time. Lists are opened and
// closed in nesting order, the root first and last; each adder appends one named array to the
// current list. Pointers returned by the adders point into the tree and stay valid only until the
// next child is added to the same list (the child array may move when it grows).

#include <cstdint>
#include <cstring>

#include "foundation/formats/chunk.h"
#include "foundation/logging/exception.h"

class ChunkWriter {
public:
    static constexpr int kMaxDepth = 32;  // the root and 31 levels below it

    ChunkWriter();

    Chunk* BeginList(const char* name, uint32_t n);
    Chunk* EndList(bool dropIfEmpty = true, bool sortByTag = false);
    void RenameList(const char* name);
    Chunk* NextSlot();

    float* AddFloat(const char* name, float value);
    float* AddFloatArray(int count, const char* name, const float* values);
    float* AddVec3(const char* name, const float* vector);
    uint16_t* AddHalfFloatArray(int count, const char* name, const uint16_t* halves);
    int32_t* AddInt(const char* name, int32_t value);
    int32_t* AddIntArray(int count, const char* name, const int32_t* values);
    uint32_t* AddUInt(const char* name, uint32_t value);
    int16_t* AddShort(const char* name, int value);
    int16_t* AddShortArray(int count, const char* name, const int16_t* values);
    char* AddChar(const char* name, int value);
    char* AddCharArray(int count, const char* name, const char* values);
    uint8_t* AddByte(const char* name, int value);
    uint8_t* AddByteArray(int count, const char* name, const uint8_t* values);
    char* AddString(const char* name, const char* text);
    char* AddRaw(int count, const char* name, const void* bytes);

    // The list forms take their values as arguments; count must match the number given (checked,
    // where a C variable argument list would read past what the caller passed).
    template <class... V>
    float* AddFloats(int count, const char* name, V... values) {
        CheckCount(count, sizeof...(V));
        const float array[] = {static_cast<float>(static_cast<double>(values))..., 0.0f};
        return AddFloatArray(count, name, array);
    }
    template <class... V>
    uint16_t* AddHalfFloats(int count, const char* name, V... values) {
        CheckCount(count, sizeof...(V));
        const uint16_t array[] = {HalfFloatBits(static_cast<float>(static_cast<double>(values)))..., 0};
        return AddHalfFloatArray(count, name, array);
    }
    template <class... V>
    int32_t* AddInts(int count, const char* name, V... values) {
        CheckCount(count, sizeof...(V));
        const int32_t array[] = {static_cast<int32_t>(values)..., 0};
        return AddIntArray(count, name, array);
    }
    template <class... V>
    int16_t* AddShorts(int count, const char* name, V... values) {
        CheckCount(count, sizeof...(V));
        const int16_t array[] = {static_cast<int16_t>(static_cast<int>(values))..., 0};
        return AddShortArray(count, name, array);
    }
    template <class... V>
    char* AddChars(int count, const char* name, V... values) {
        CheckCount(count, sizeof...(V));
        const char array[] = {static_cast<char>(static_cast<int>(values))..., 0};
        return AddCharArray(count, name, array);
    }
    // The count bytes first, then the text with its terminating zero.
    template <class... V>
    char* AddPrefixedString(int count, const char* name, const char* text, V... bytes) {
        CheckCount(count, sizeof...(V));
        const char prefix[] = {static_cast<char>(static_cast<int>(bytes))..., 0};
        return AddPrefixed(count, name, text, prefix);
    }

    Chunk* OpenChildList(const char* name, uint32_t n, bool binary, bool reset, uint32_t size);
    Chunk* OpenChildListBy(const void* key, Chunk::Compare compare, uint32_t n, bool binary, bool reset,
                           uint32_t size);
    // A chunk attached as the root must come from new (Destroy deletes it).
    Chunk* Attach(Chunk* chunk);
    Chunk* Detach();
    void Destroy();
    bool SaveBin(const char* path);

    Chunk* openLists[kMaxDepth];
    int32_t lastChild[kMaxDepth];
    int8_t depth;

private:
    static void CheckCount(int count, std::size_t given) { VELTOR_ASSERT(count == static_cast<int>(given)); }
    Chunk* Current() const { return openLists[depth]; }
    void* AddArray(const char* name, int type, int count);
    Chunk* Descend(Chunk* list, bool reset, uint32_t size);
    char* AddPrefixed(int count, const char* name, const char* text, const char* prefix);
};
