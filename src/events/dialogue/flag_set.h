#pragma once
// Named flags: the story's switches. A set keeps its flags sorted by name (byte order,
// case-sensitive) and only grows; flags never move, so other objects keep pointers to them. A set
// that goes with its event can be kept as a reference (the camera keeps the one its path reports to).

#include <cstdint>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"

class ChunkWriter;
struct Chunk;

struct Flag {
    char* name;
    uint8_t value;
};

// Referable second is safe: the destructor's body only frees the flags, calling nothing out, and
// the Referable part, destroyed before the array, makes every reference read null before the
// flags' storage goes.
class FlagSet : public DynArray<Flag*>, public Referable {
public:
    FlagSet() = default;
    ~FlagSet() { Destroy(); }
    FlagSet(const FlagSet&) = delete;
    FlagSet& operator=(const FlagSet&) = delete;

    // Finds the flag, creating it when missing, and stores value in it.
    Flag* GetOrAdd(const char* name, int value, int32_t* outIndex);
    // The flag, or null; with create a missing flag is made with value 0. An existing flag's value
    // is left alone. outIndex gets the index found, or the insertion point when nothing was found.
    Flag* Find(const char* name, bool create = false, int32_t* outIndex = nullptr);
    // The flag's value; 0 when there is no such flag (none is created, nothing is allocated).
    uint8_t Lookup(const char* name, int32_t* outIndex) const;
    int32_t Count() const { return count; }

    void SetAll(int value);
    void ResetAll() { SetAll(0); }
    // The list operations take any list of flags owned elsewhere (or a set's own array).
    static void SetAllValues(const DynArray<Flag*>& list, int value);
    // True when at least one flag changed.
    static bool SetAllReportChange(const DynArray<Flag*>& list, int value);
    static bool AllSet(const DynArray<Flag*>& list, bool emptyResult);

    // Null when skipIfEmpty and the set is empty; the caller sets the copy's owner.
    FlagSet* Clone(bool skipIfEmpty) const;
    // Fills an empty set with copies of the other's flags.
    void CopyFrom(const FlagSet& other);
    // Frees every flag.
    void Destroy();

    // Saved games: one "flag" child per flag in the writer's current list; false (nothing written)
    // for an empty set. WriteSaveList wraps them in a list of their own.
    bool WriteSave(ChunkWriter& writer) const;
    bool WriteSaveList(ChunkWriter& writer, const char* listTag) const;
    bool ReadSave(Chunk* list);
    // The flag file: every top-level string of the Parcon file switches its flag on. False when
    // the file cannot be read.
    bool LoadFile(const char* path);

    void* owner = nullptr;

private:
    // Index of the flag or of its insertion point; found tells which.
    int32_t Search(const char* name, bool* found) const;
    // A new flag of value 0 inserted at index.
    Flag* Create(int32_t index, const char* name);
};

// The game's named flags.
extern FlagSet globalFlags;
