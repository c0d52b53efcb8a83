#pragma once
// Four-character tags and the two hero tags: currentHeroTag, which saves, dialogues and deaths compare
// with, and foundation's activeHeroTag, which Parcon's hero-conditional includes read. Both are
// always set together.

#include <cstdint>

#include "foundation/formats/parcon.h"

// The current hero's tag (first character in the low byte); 0 until a hero is chosen.
extern uint32_t currentHeroTag;

// The first min(length, 4) characters of the text (stopping at its end) in a zeroed 32-bit value,
// the first character in the low byte.
uint32_t MakeTag(const char* text, int length);
// The tag's four characters and a terminating zero into the buffer (at least 5 bytes); the buffer.
char* TagToString(char* buffer, uint32_t tag);
// Stores the tag as both hero tags; returns it.
uint32_t SetHeroTag(uint32_t tag);
// SetHeroTag(MakeTag(text, length)).
uint32_t SetHeroTagFromString(const char* text, int length);
