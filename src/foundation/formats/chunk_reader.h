#pragma once
// Walks the children of one list and reads their values with converting getters. It owns nothing and
// is valid while its list lives. The usual loop: construct on a list; while not AtEnd, dispatch on
// tag, read values, Next. Getters give the caller's default for a missing value or a wrong type.

#include <cstdint>
#include <cstring>

#include "foundation/formats/chunk.h"

class ChunkReader {
public:
    ChunkReader() { Clear(); }
    explicit ChunkReader(Chunk* list) { Begin(list); }

    void Begin(Chunk* list);
    void Clear();
    bool AtEnd() const { return index >= childCount; }
    // Inline: every loop over a list calls it once per child.
    bool Next() {
        if (index < childCount) ++index;
        Load();
        return !AtEnd();
    }
    Chunk* Current() const { return AtEnd() ? nullptr : children + index; }
    Chunk* List() const { return list; }

    // Integers read as integers, the usual case, are taken inline; other letters are converted.
    int IntAt(uint32_t pos, int defaultValue) const {
        if (valueType == 'I' && pos < valueCount) {
            int32_t value;
            std::memcpy(&value, static_cast<const uint8_t*>(values) + pos * 4, 4);
            return value;
        }
        return ConvertedIntAt(pos, defaultValue);
    }
    int GetInt(int defaultValue, bool advance) {
        int value = IntAt(readPos, defaultValue);
        Advance(advance);
        return value;
    }
    uint32_t GetUInt(uint32_t defaultValue, bool advance);
    float FloatAt(uint32_t pos, float defaultValue) const;
    float GetFloat(float defaultValue, bool advance);
    int GetIntBits(int defaultValue, bool advance);
    float GetFloatBits(float defaultValue, bool advance);
    // Three values as floats: in place for 'F', converted into one shared buffer otherwise (half
    // floats expanded); three zeros when fewer than three values remain.
    const float* GetVec3(bool advance);
    const char* GetString(const char* defaultValue, bool advance);
    uint32_t CopyData(void* destination, uint32_t length) const;

    bool HasValue() const { return readPos < valueCount; }
    int32_t* IntData() const { return valueType == 'I' ? static_cast<int32_t*>(values) : nullptr; }
    char* CharData() const { return valueType == 'C' ? static_cast<char*>(values) : nullptr; }
    uint8_t* ByteData() const { return valueType == 'c' ? static_cast<uint8_t*>(values) : nullptr; }

    Chunk* list;
    Chunk* children;
    int32_t childCount;
    int32_t index;
    void* values;
    char valueType;
    uint8_t elementSize;
    uint32_t tag;
    uint32_t readPos;
    uint32_t valueCount;

private:
    int ConvertedIntAt(uint32_t pos, int defaultValue) const;
    void Load() {
        readPos = 0;
        if (AtEnd()) {
            values = nullptr;
            valueType = 0;
            elementSize = 0;
            tag = 0;
            valueCount = 0;
            return;
        }
        Chunk& child = children[index];
        uint32_t type = child.type, count = child.count;
        uint32_t size = kChunkTypeSizes[type];
        valueType = static_cast<char>(type);
        elementSize = static_cast<uint8_t>(size);
        tag = child.tag;
        if (size == 0) {
            values = nullptr;
            valueCount = 0;
        } else {
            values = count * size <= Chunk::kInlineBytes ? static_cast<void*>(child.data.bytes) : child.data.block;
            valueCount = count;
        }
    }
    void Advance(bool advance) {
        if (advance && HasValue()) ++readPos;
    }
};
