#pragma once
// Stand-ins for the character services that start-up and shutdown call until the characters
// subsystem lands.

#include <cstdint>

// Frees the effect attachments of the stun effect.
void ClearStunEffects();
// Packs the first characters of the text into a four-character tag and makes it the hero tag.
uint32_t SetHeroTagFromString(const char* text, int length);
