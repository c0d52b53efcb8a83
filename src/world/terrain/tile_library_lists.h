#pragma once
// The sorted lists the two terrain tile libraries keep: types and groups by number, entries by id.
// The ids of one shape differ only in their low variant bits; variants are chosen at random by
// weight, stepped through with wrapping, and found for a corner set under the first quarter turn
// that has any. Equal keys are inserted after the ones stored, so they keep file order.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/math/random.h"
#include "world/terrain/terrain_tile_id.h"

// The element with exactly this number, or null.
template <typename Owned>
Owned* FindByNumber(const std::vector<std::unique_ptr<Owned>>& list, int32_t number) {
    auto at = std::lower_bound(list.begin(), list.end(), number,
                               [](const std::unique_ptr<Owned>& e, int32_t n) { return e->number < n; });
    return at != list.end() && (*at)->number == number ? at->get() : nullptr;
}

template <typename Owned>
Owned* InsertByNumber(std::vector<std::unique_ptr<Owned>>& list, std::unique_ptr<Owned> item) {
    Owned* raw = item.get();
    auto at = std::upper_bound(list.begin(), list.end(), raw->number,
                               [](int32_t n, const std::unique_ptr<Owned>& e) { return n < e->number; });
    list.insert(at, std::move(item));
    return raw;
}

// The entry with exactly this id (one of them when the id is stored twice), or null.
template <typename Entry>
Entry* FindById(const std::vector<std::unique_ptr<Entry>>& list, int32_t id) {
    auto at = std::lower_bound(list.begin(), list.end(), id,
                               [](const std::unique_ptr<Entry>& e, int32_t i) { return e->id < i; });
    return at != list.end() && (*at)->id == id ? at->get() : nullptr;
}

template <typename Entry>
Entry* InsertById(std::vector<std::unique_ptr<Entry>>& list, std::unique_ptr<Entry> entry) {
    Entry* raw = entry.get();
    auto at = std::upper_bound(list.begin(), list.end(), raw->id,
                               [](int32_t i, const std::unique_ptr<Entry>& e) { return i < e->id; });
    list.insert(at, std::move(entry));
    return raw;
}

// [first, last) of the entries whose id equals key in every bit above variantMask. Those ids lie
// between key and key | variantMask in signed order, so they stand together in a sorted list.
template <typename Entry>
void VariantRange(const std::vector<std::unique_ptr<Entry>>& list, int32_t key, int32_t variantMask, size_t* first,
                  size_t* last) {
    key &= ~variantMask;
    auto before = [](const std::unique_ptr<Entry>& e, int32_t id) { return e->id < id; };
    auto after = [](int32_t id, const std::unique_ptr<Entry>& e) { return id < e->id; };
    *first = static_cast<size_t>(std::lower_bound(list.begin(), list.end(), key, before) - list.begin());
    *last = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), key | variantMask, after) - list.begin());
}

// r = RandomInt (0, sum of weights); the first entry whose running total reaches r. Only negative
// weights can leave every total below r; the last entry answers then.
template <typename Entry>
Entry* PickByWeight(const std::vector<std::unique_ptr<Entry>>& list, size_t first, size_t last) {
    if (first >= last) return nullptr;
    int64_t sum = 0;
    for (size_t i = first; i < last; ++i) sum += list[i]->weight;
    const int32_t r = RandomInt(0, static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
    int64_t total = 0;
    for (size_t i = first; i < last; ++i) {
        total += list[i]->weight;
        if (total >= r) return list[i].get();
    }
    return list[last - 1].get();
}

// The index after (step > 0) or before `at` in [first, last), wrapping at the ends.
inline size_t StepInRange(size_t first, size_t last, size_t at, int32_t step) {
    const size_t count = last - first, index = at - first;
    return first + (step > 0 ? (index + 1) % count : (index + count - 1) % count);
}

// Tries the quarter turns 0..3 of the wanted corner set; pick(w) answers an entry for a set or
// null. The first answer is returned with its turn.
template <typename Pick>
auto FindUnderRotation(const int32_t wanted[4], uint8_t* rotation, Pick pick, int32_t* turn = nullptr) {
    for (int32_t r = 0; r < 4; ++r) {
        int32_t w[4];
        RotateCornerSet(wanted, r, w);
        if (auto* found = pick(w)) {
            if (rotation) *rotation = static_cast<uint8_t>(r);
            if (turn) *turn = r;
            return found;
        }
    }
    return static_cast<decltype(pick(wanted))>(nullptr);
}
