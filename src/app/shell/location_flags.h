#pragma once
// Setting story flags that change the world: after the flags, the current location looks again at
// what depends on them (its environment zone, its notes and the open quests, next frame).

#include <cstdint>

#include "foundation/containers/dyn_array.h"

struct Flag;

// Stores the value in the flag (nothing for none).
void SetValueAndRefreshLocation(Flag* flag, uint8_t value);
// Sets each flag of the list to value.
void SetObjectFlagAndRefreshLocation(const DynArray<Flag*>& flags, int value);
// Sets the global flag of that name (made when missing) to value.
void SetNamedFlagAndRefreshLocation(const char* name, int value);
