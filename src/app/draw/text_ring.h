#pragma once
// A ring of text lines in a fixed text area: each line is kept whole and contiguous with its
// terminating zero; when a new line does not fit, the oldest lines go until it does. Lines are
// numbered from the newest (0) to the oldest (count - 1).

#include <cstdint>
#include <vector>

class TextRing {
public:
    // Empties the ring and gives it n line slots and b bytes of text; with n or b below 1 (or no
    // memory) the ring stays empty and inert: adding does nothing. True when the ring is usable.
    bool Init(int32_t slots, int32_t bytes);
    // Releases the storage; the ring is inert.
    void Free();
    // Forgets every line and keeps the storage.
    void Clear();
    // Adds a line; a text longer than the text capacity - 1 is cut to that length.
    void Add(const char* text);
    // The i-th newest line, or null outside 0 .. count - 1.
    const char* Get(int32_t i) const;

    std::vector<int32_t> lineOffsets;  // text offset of each slot's line
    int32_t nextSlot = 0;              // slot that the next line takes
    int32_t lineCount = 0;
    int32_t lineCapacity = 0;
    std::vector<char> text;
    int32_t textCapacity = 0;
    int32_t writePos = 0;  // where the next line's text goes
    // End of the free region that starts at writePos: the oldest kept text after it, or the capacity.
    int32_t freeEnd = 0;

private:
    int32_t SlotOf(int32_t i) const { return ((nextSlot - 1 - i) % lineCapacity + lineCapacity) % lineCapacity; }
};
