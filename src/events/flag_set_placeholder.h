#pragma once
// Stand-in for named flags until level events land: a set of flags kept sorted by name (byte
// order, case-sensitive) that only grows.

#include <cstdint>

#include "foundation/dyn_array.h"

struct Flag {
    char* name;
    uint8_t value;
};

class FlagSet : public DynArray<Flag*> {
public:
    FlagSet() = default;
    ~FlagSet() { Destroy(); }

    // Finds the flag, creating it when missing, and stores value in it.
    Flag* GetOrAdd(const char* name, int value, int32_t* outIndex);
    // The flag, created with value 0 when missing.
    Flag* Find(const char* name);
    // The flag's value; 0 when there is no such flag (none is created).
    uint8_t Lookup(const char* name, int32_t* outIndex) const;
    // Frees every flag.
    void Destroy();

    void* owner = nullptr;

private:
    // Index of the flag or of its insertion point; found tells which.
    int32_t Search(const char* name, bool* found) const;
    // A new flag of value 0 inserted at index.
    Flag* Create(int32_t index, const char* name);
};
