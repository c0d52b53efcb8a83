#pragma once
// Search of a sorted array that also yields where a missing key belongs, so that a registry finds
// an element or inserts it at its place with one search and at most one DynArray::Insert.
// Among equal elements the one found is whichever the bisection probes first.

#include <cstddef>
#include <cstdint>

// compare(key, element) < 0 when the key sorts before the element, 0 on a match, > 0 after it.
using BinarySearchCompare = int (*)(const void* key, const void* element);

// Returns true with *index at a matching element, else false with *index at the insertion
// position (0 .. count).
template <typename Element, typename Key, typename Compare>
inline bool BinarySearch(const Element* base, int32_t count, const Key& key, Compare compare, int32_t* index) {
    *index = 0;
    if (count < 1) return false;
    int32_t low = 0;
    int32_t high = count - 1;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;  // (low + high) / 2 without overflow
        int c = compare(key, base[middle]);
        if (c < 0) {
            high = middle;
        } else if (c > 0) {
            low = middle + 1;
        } else {
            *index = middle;
            return true;
        }
    }
    *index = low;
    int c = compare(key, base[low]);
    if (c > 0) *index = low + 1;
    return c == 0;
}

// The untyped form: base address, element size in bytes and a compare function on addresses.
inline bool BinarySearch(const void* base, int32_t count, size_t elementSize, const void* key,
                         BinarySearchCompare compare, int32_t* index) {
    const auto* first = static_cast<const unsigned char*>(base);
    *index = 0;
    if (count < 1) return false;
    int32_t low = 0;
    int32_t high = count - 1;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        int c = compare(key, first + static_cast<size_t>(middle) * elementSize);
        if (c < 0) {
            high = middle;
        } else if (c > 0) {
            low = middle + 1;
        } else {
            *index = middle;
            return true;
        }
    }
    *index = low;
    int c = compare(key, first + static_cast<size_t>(low) * elementSize);
    if (c > 0) *index = low + 1;
    return c == 0;
}
