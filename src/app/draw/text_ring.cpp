#include "app/draw/text_ring.h"

#include <cstring>
#include <new>

bool TextRing::Init(int32_t slots, int32_t bytes) {
    Free();
    if (slots < 1 || bytes < 1) return false;
    try {
        lineOffsets.assign(static_cast<size_t>(slots), 0);
        text.assign(static_cast<size_t>(bytes), '\0');
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    lineCapacity = slots;
    textCapacity = bytes;
    Clear();
    return true;
}

void TextRing::Free() {
    std::vector<int32_t>().swap(lineOffsets);
    std::vector<char>().swap(text);
    nextSlot = lineCount = lineCapacity = textCapacity = writePos = freeEnd = 0;
}

void TextRing::Clear() {
    lineCount = 0;
    nextSlot = 0;
    writePos = 0;
    freeEnd = textCapacity;
}

void TextRing::Add(const char* line) {
    if (lineCapacity < 1 || textCapacity < 1) return;
    if (!line) line = "";
    size_t length = std::strlen(line);
    if (length > static_cast<size_t>(textCapacity - 1)) length = static_cast<size_t>(textCapacity - 1);
    const int32_t needed = static_cast<int32_t>(length) + 1;
    for (;;) {
        if (freeEnd - writePos >= needed) {
            // With every slot in use the new line takes the oldest line's slot, and that line is gone.
            if (lineCount < lineCapacity) ++lineCount;
            lineOffsets[nextSlot] = writePos;
            nextSlot = (nextSlot + 1) % lineCapacity;
            std::memcpy(&text[writePos], line, length);
            text[writePos + needed - 1] = '\0';
            writePos += needed;
            return;
        }
        // Drop the oldest line and widen the free region by its place.
        const int32_t old = SlotOf(lineCount - 1);
        --lineCount;
        if (lineCount == 0) {
            writePos = 0;
            freeEnd = textCapacity;
            continue;
        }
        const int32_t first = SlotOf(lineCount - 1);
        if (lineOffsets[old] > lineOffsets[first]) {
            freeEnd = textCapacity;  // the text wrapped between them: the free region reaches the end
        } else {
            if (freeEnd > lineOffsets[old]) writePos = 0;  // the free region was the tail: restart at 0
            freeEnd = lineOffsets[first];
        }
    }
}

const char* TextRing::Get(int32_t i) const {
    if (i < 0 || i >= lineCount) return nullptr;
    return &text[lineOffsets[SlotOf(i)]];
}
