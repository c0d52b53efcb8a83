#pragma once
// Tests move the program's clock by hand: GetTimeSeconds reads the given source (null: the steady
// clock again), and its first read after the change is the new time origin.

#include "foundation/system/clock.h"

inline void SetTimeSource(double (*source)()) {
    timeSource = source;
    timeOriginTaken = false;
}
