#pragma once
// A set of model effect definitions found by file and by name: the process-wide one, filled from the
// list file that the configuration names and by scripts, and the private ones that dynamic objects
// build from their own definition files.

#include <cstdint>
#include <string>

#include "foundation/containers/dyn_array.h"

class ModelEffectDefinition;
class ParconCursor;

class ModelEffectLibrary {
public:
    ModelEffectLibrary() = default;
    ~ModelEffectLibrary() { Clear(); }
    ModelEffectLibrary(const ModelEffectLibrary&) = delete;
    ModelEffectLibrary& operator=(const ModelEffectLibrary&) = delete;

    // Loads the definition file unless a definition of the same path (in any letter case) is
    // present. A file that cannot be opened adds nothing; a key without its value raises the
    // reader's error naming the file and line, and the library is left as it was. The messages
    // begin with where: "FILE, line N: " of the list item that names the path, or nothing.
    void Load(const char* path, const std::string& where = std::string());
    // Loads every definition the list file names, one path an item (".\" paths from the list's
    // folder). A missing list file is skipped.
    void LoadList(const char* path);
    // Loads every path among the items after the cursor; a file that cannot be opened is logged with
    // the file and line that name it.
    void LoadFromCursor(ParconCursor cursor);
    // The definition of exactly that name (case counts); of several such, any one. Null when none.
    ModelEffectDefinition* Find(const char* name) const;
    // Deletes every definition.
    void Clear();

    DynArray<ModelEffectDefinition*> byFile;  // owned; sorted by fileName, byte-wise
    DynArray<ModelEffectDefinition*> byName;  // the same definitions sorted by name, byte-wise
    // Shares of a private library among the copies of a dynamic object; the global one leaves it 0.
    int16_t refCount = 0;

    // Longest definition path taken.
    static constexpr size_t kMaxPath = 259;
};

// The process-wide library; cleared when the game services stop.
extern ModelEffectLibrary modelEffectLibrary;
