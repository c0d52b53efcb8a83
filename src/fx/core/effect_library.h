#pragma once
// The process-wide library of effect prototypes: each effect file is loaded once, under its
// lower-cased path, into a prototype instance that is never updated or drawn; running instances are
// clones of it. Entries are counted: every Get, every clone and every attachment definition holds a
// use, and the entry goes with its last use.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Effect;
class EffectInstance;
struct Chunk;

// Called on a fresh clone's effect before the clone is handed out.
using EffectSetup = void (*)(Effect* effect, void* context, int32_t value);

struct EffectLibraryEntry {
    EffectLibraryEntry();
    ~EffectLibraryEntry();
    EffectLibraryEntry(const EffectLibraryEntry&) = delete;
    EffectLibraryEntry& operator=(const EffectLibraryEntry&) = delete;

    // Loads the prototype from the lower-cased path, which becomes the entry's name; false (no
    // prototype) when the file does not load.
    bool Load(const std::string& lowerPath);
    // A clone of the prototype holding one use of this entry; setup (when given) sees its effect.
    std::unique_ptr<EffectInstance> Instantiate(EffectSetup setup = nullptr, void* context = nullptr,
                                                int32_t value = 0);
    // For holders that keep the entry itself (container effects).
    void AddUse() { ++uses; }

    std::string name;                           // lower-cased path
    std::unique_ptr<EffectInstance> prototype;  // its effect stopped and without a file name
    int32_t uses = 0;
};

class EffectLibrary {
public:
    static constexpr size_t kMaxPath = 255;

    EffectLibrary() = default;
    ~EffectLibrary() { Clear(); }
    EffectLibrary(const EffectLibrary&) = delete;
    EffectLibrary& operator=(const EffectLibrary&) = delete;

    // The entry of the path (any letter case), loaded on first use, with one more use that the
    // caller gives back with Release. None, and no entry, when the file does not load, the path is
    // longer than kMaxPath, or the path is being loaded already (an effect file that names itself).
    EffectLibraryEntry* Get(const char* path);
    // Gives one use back; the last one destroys the entry. An entry that is not in the library (it
    // was cleared away) and any release while clearing change nothing.
    void Release(EffectLibraryEntry* entry);
    // A clone of the path's prototype, or none; it holds the only new use.
    std::unique_ptr<EffectInstance> Instantiate(const char* path);
    void Init() { Clear(); }
    // Destroys every entry with its prototype.
    void Clear();

    std::vector<EffectLibraryEntry*> entries;  // owned; sorted by name, byte by byte
    uint8_t clearing = 0;
    std::vector<std::string> loading;  // paths whose prototypes are being loaded, innermost last

private:
    // The first entry whose name is not less than name.
    std::vector<EffectLibraryEntry*>::iterator LowerBound(std::string_view name);
};

extern EffectLibrary effectLibrary;

// The effect file a saved record names in its first child, "file"; none without one, and (logged)
// for a path that would leave the data folders: a save is outside data and names only files inside.
const char* SavedEffectFile(Chunk* record);
