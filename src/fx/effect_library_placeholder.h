#pragma once
// Stand-in for the effect library until effect instances land: entries for effect files that exist, nothing loaded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct EffectLibraryEntry {
    std::string name;  // the lower-cased file path
    int32_t uses = 0;
};

class EffectLibrary {
public:
    // The entry of the effect file at path (any letter case), one use added; null when the file cannot
    // be opened. The caller gives the use back with Release.
    EffectLibraryEntry* Get(const char* path);
    // Takes one use away; the entry goes with its last use.
    void Release(EffectLibraryEntry* entry);
    // Frees every entry.
    void Clear();

    // Sorted by name, byte-wise.
    std::vector<std::unique_ptr<EffectLibraryEntry>> entries;
    uint8_t clearing = 0;
};
extern EffectLibrary effectLibrary;
