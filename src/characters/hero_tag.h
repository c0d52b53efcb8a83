#pragma once
// The current hero's type tag, kept in foundation's activeHeroTag so that Parcon's conditional
// includes can read it.

#include <cstdint>

#include "foundation/parcon.h"

// Stores a four-character tag (first character in the low byte) as the current hero tag; returns it.
uint32_t SetHeroTag(uint32_t tag);
