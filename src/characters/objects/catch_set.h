#pragma once
// Where the items of one type hang on an actor's model: the hands they concern, the bone of the
// actor's skeleton for the item's own model, and named entries for the item's named sub-models.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CalBone;

struct CatchEntry {
    std::string name;       // the sub-model name it serves; compared case-insensitively
    std::string boneName;   // looked up again in a copy's skeleton
    CalBone* bone = nullptr;
    uint32_t tagMask = 0;   // MakeTag of each tag word, ORed
};

struct CatchSet {
    uint32_t typeMask = 0;  // the item type mask; the key the actor's catch sets are sorted by
    uint32_t hands = 0;     // 1 LEFT, 2 RIGHT, 3 BOTH
    std::string boneName;
    CalBone* bone = nullptr;
    std::vector<CatchEntry> entries;  // sorted by name, case-insensitive

    // The entry of that name (case-insensitive); null when none.
    const CatchEntry* Find(const char* entryName) const;
    // Inserts in order, replacing an entry of the same name.
    void Put(CatchEntry entry);
};
