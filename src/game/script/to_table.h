#pragma once
// The table of names and ids behind the game's script functions TOAdd, TOSort and TOFind: pairs are
// appended, sorted once by name and then found by binary search, names compared without regard to
// letter case.

#include <cstdint>
#include <string>
#include <vector>

class TOTable {
public:
    static constexpr int32_t kMaxPairs = 100000;

    struct Pair {
        std::string name;
        int32_t id = 0;
    };

    // Appends a copy of the name with the id while fewer than kMaxPairs are held; otherwise nothing.
    void Add(int32_t id, const char* name);
    // Orders every pair by name; pairs of equal names keep their order.
    void Sort();
    // A pair with the name, or null. Reliable only for pairs added before the last Sort.
    const Pair* Find(const char* name) const;
    int32_t Count() const { return static_cast<int32_t>(pairs.size()); }

    std::vector<Pair> pairs;  // never shrinks
};

extern TOTable toTable;
