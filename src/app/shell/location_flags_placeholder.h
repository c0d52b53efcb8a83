#pragma once
// Stand-in until the frame tick's flag setters land: setting story flags that change the world.

#include "foundation/dyn_array.h"

struct Flag;

// Sets each flag of the list to value and marks the current location's state as changed.
void SetObjectFlagAndRefreshLocation(const DynArray<Flag*>& flags, int value);
