#pragma once
// The current hero's type tag. Parcon's conditional includes read it through activeHeroTag.

#include <cstdint>

extern uint32_t activeHeroTag;

// Stores a four-character tag (first character in the low byte) as the current hero tag; returns it.
uint32_t SetHeroTag(uint32_t tag);
