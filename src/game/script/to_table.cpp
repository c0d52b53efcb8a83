#include "game/script/to_table.h"

#include <algorithm>

TOTable toTable;

namespace {

// Byte-wise comparison with ASCII letters folded to lower case; bytes above 0x7F compare as they are.
int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + ('a' - 'A'));
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + ('a' - 'A'));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

void TOTable::Add(int32_t id, const char* name) {
    if (Count() >= kMaxPairs) return;
    pairs.push_back(Pair{name ? name : "", id});
}

void TOTable::Sort() {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return CompareNoCase(a.name, b.name) < 0; });
}

const TOTable::Pair* TOTable::Find(const char* name) const {
    const std::string key = name ? name : "";
    // A plain halving search: on pairs added after the last sort it may miss, but never misbehaves.
    size_t low = 0, high = pairs.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const int order = CompareNoCase(pairs[mid].name, key);
        if (order == 0) return &pairs[mid];
        if (order < 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return nullptr;
}
