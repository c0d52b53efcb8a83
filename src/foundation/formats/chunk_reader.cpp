/*
 * Steps through the children of one list and converts the current child's values to what the
 * caller asks for. Begin goes to the first child and Next to the following one; both end in Load,
 * which caches the child's type, count and value pointer and sets readPos to 0. The getters read
 * at readPos and move it on request, except GetString, which moves to the next child instead.
 */
#include "foundation/formats/chunk_reader.h"

#include <climits>
#include <cstring>

namespace {
template <class T>
T ValueAt(const void* values, uint32_t pos) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(values) + pos * sizeof(T), sizeof(T));
    return value;
}

// Truncation toward zero; values an int cannot hold give the x86 "integer indefinite" value, as the
// conversion instruction does, instead of undefined behaviour.
int TruncateToInt(float value) {
    // The negated test also catches NaN. -2147483904 is the next float below -2147483648, so the
    // lowest int itself still passes.
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return INT_MIN;
    return static_cast<int>(value);
}

// One buffer serves all readers: the next GetVec3 that converts, or finds too few values,
// overwrites it.
float Vec3Buffer[3];
}  // namespace

void ChunkReader::Clear() {
    list = nullptr;
    children = nullptr;
    childCount = 0;
    index = 0;
    Load();
}

// A null or non-list argument leaves the reader at its end at once. The array pointer and count
// are copied here, so Begin is needed again after the list grows or shrinks.
void ChunkReader::Begin(Chunk* newList) {
    Clear();
    if (!newList || newList->type != 'L') return;
    list = newList;
    children = newList->data.children;
    childCount = static_cast<int32_t>(newList->count);
    Load();
}

int ChunkReader::ConvertedIntAt(uint32_t pos, int defaultValue) const {
    if (!values || pos >= valueCount) return defaultValue;
    switch (valueType) {
        case 'C': return ValueAt<int8_t>(values, pos);
        case 'c': return ValueAt<uint8_t>(values, pos);
        case 'W': return ValueAt<int16_t>(values, pos);
        case 'w': return ValueAt<uint16_t>(values, pos);
        case 'I': return ValueAt<int32_t>(values, pos);
        // 0xFFFFFFFF comes out as -1 here, and the cast in GetUInt turns it back into 4294967295.
        case 'i': return static_cast<int>(ValueAt<uint32_t>(values, pos));
        case 'F': return TruncateToInt(ValueAt<float>(values, pos));
        case 'f': return TruncateToInt(HalfFloatValue(ValueAt<uint16_t>(values, pos)));
        default: return defaultValue;
    }
}

uint32_t ChunkReader::GetUInt(uint32_t defaultValue, bool advance) {
    return static_cast<uint32_t>(GetInt(static_cast<int>(defaultValue), advance));
}

float ChunkReader::FloatAt(uint32_t pos, float defaultValue) const {
    if (!values || pos >= valueCount) return defaultValue;
    switch (valueType) {
        case 'C': return ValueAt<int8_t>(values, pos);
        case 'c': return ValueAt<uint8_t>(values, pos);
        case 'W': return ValueAt<int16_t>(values, pos);
        case 'w': return ValueAt<uint16_t>(values, pos);
        case 'I': return static_cast<float>(ValueAt<int32_t>(values, pos));
        case 'i': return static_cast<float>(ValueAt<uint32_t>(values, pos));
        case 'F': return ValueAt<float>(values, pos);
        case 'f': return HalfFloatValue(ValueAt<uint16_t>(values, pos));
        default: return defaultValue;
    }
}

float ChunkReader::GetFloat(float defaultValue, bool advance) {
    float value = FloatAt(readPos, defaultValue);
    Advance(advance);
    return value;
}

// Gives the stored bits unconverted: 1.0f reads as 0x3F800000. readPos can advance even when the
// type is wrong.
int ChunkReader::GetIntBits(int defaultValue, bool advance) {
    int value = defaultValue;
    if (valueType == 'F' && values && HasValue()) value = ValueAt<int32_t>(values, readPos);
    Advance(advance);
    return value;
}

float ChunkReader::GetFloatBits(float defaultValue, bool advance) {
    float value = defaultValue;
    if (valueType == 'I' && values && HasValue()) value = ValueAt<float>(values, readPos);
    Advance(advance);
    return value;
}

const float* ChunkReader::GetVec3(bool advance) {
    // readPos is compared first so that the unsigned subtraction cannot wrap. With 4 values and
    // readPos 2 only 2 are left: the result is zeros and readPos stays.
    if (values && readPos <= valueCount && valueCount - readPos >= 3) {
        const float* result = Vec3Buffer;
        if (valueType == 'F') {
            result = static_cast<const float*>(values) + readPos;
        } else {
            for (uint32_t i = 0; i < 3; ++i) Vec3Buffer[i] = FloatAt(readPos + i, 0.0f);
        }
        if (advance) readPos += 3;
        return result;
    }
    Vec3Buffer[0] = Vec3Buffer[1] = Vec3Buffer[2] = 0.0f;
    return Vec3Buffer;
}

const char* ChunkReader::GetString(const char* defaultValue, bool advance) {
    const char* result = defaultValue;
    const char* chars = CharData();
    // The last byte must be zero, or the text could run past the array. Starting at readPos skips
    // prefix bytes already read.
    if (chars && HasValue() && chars[valueCount - 1] == 0) result = chars + readPos;
    if (advance && HasValue()) Next();
    return result;
}

// Copies from the first value, whatever readPos is. A length that splits a value, such as 6 for
// 4-byte integers, copies nothing.
uint32_t ChunkReader::CopyData(void* destination, uint32_t length) const {
    if (!values || elementSize == 0 || length % elementSize != 0) return 0;
    uint32_t available = elementSize * valueCount;
    uint32_t bytes = length < available ? length : available;
    std::memcpy(destination, values, bytes);
    return bytes;
}
