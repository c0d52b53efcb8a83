#pragma once
// Setting story flags that change the world: after the flags, the current location re-reads what
// depends on them (its environment, the objects shown by flags).

#include "foundation/containers/dyn_array.h"

struct Flag;

// Sets each flag of the list to value.
void SetObjectFlagAndRefreshLocation(const DynArray<Flag*>& flags, int value);
// Sets the global flag of that name (made when missing) to value.
void SetNamedFlagAndRefreshLocation(const char* name, int value);
