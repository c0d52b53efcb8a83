/*
 * Looks flags up by binary search and inserts a missing one at the index where the search stopped,
 * so the order that the next search relies on is kept.
 */
#include "events/flag_set_placeholder.h"

#include <cstring>

int32_t FlagSet::Search(const char* name, bool* found) const {
    // The range is half-open: with "a" and "c" stored, "b" narrows 0..2 to 0..1, then 1..1, and
    // returns 1, between them.
    int32_t low = 0, high = count;
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        const int c = std::strcmp(data[mid]->name, name);  // strcmp compares as unsigned bytes
        if (c == 0) {
            *found = true;
            return mid;
        }
        if (c < 0) low = mid + 1;
        else high = mid;
    }
    *found = false;
    return low;
}

Flag* FlagSet::Create(int32_t index, const char* name) {
    const size_t length = std::strlen(name);
    Flag* flag = new Flag{new char[length + 1], 0};
    std::memcpy(flag->name, name, length + 1);
    Insert(index, &flag);
    return flag;
}

Flag* FlagSet::GetOrAdd(const char* name, int value, int32_t* outIndex) {
    bool found = false;
    const int32_t index = Search(name, &found);
    if (!found) Create(index, name);
    // Found or just created, the flag sits at index. The cast keeps the low byte, so 256 is stored
    // as 0.
    data[index]->value = static_cast<uint8_t>(value);
    if (outIndex) *outIndex = index;
    return data[index];
}

Flag* FlagSet::Find(const char* name) {
    bool found = false;
    const int32_t index = Search(name, &found);
    return found ? data[index] : Create(index, name);
}

uint8_t FlagSet::Lookup(const char* name, int32_t* outIndex) const {
    bool found = false;
    const int32_t index = Search(name, &found);
    // A missing name leaves outIndex unwritten.
    if (!found) return 0;
    if (outIndex) *outIndex = index;
    return data[index]->value;
}

void FlagSet::Destroy() {
    for (Flag* flag : *this) {
        delete[] flag->name;
        delete flag;
    }
    Clear();
}
