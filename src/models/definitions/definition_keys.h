#pragma once
// What model definitions, their sub-mesh material sets and their materials read alike: the override
// flag keys, colours, and the place in the file that the readers' errors point at.

#include <cstdint>

class ParconCursor;
class ReadingPlace;
struct ParconList;

// Override flags of definitions, sub-mesh material sets and materials. Each setting has a "given"
// bit and a value bit, so an unset setting leaves the mesh's own material in force.
constexpr uint32_t kOverrideTransparentGiven = 0x0001;
constexpr uint32_t kOverrideTransparent = 0x0002;
constexpr uint32_t kOverridePassBits = 0x001C;  // the blended passes 4, 8 and 0x10 it draws in
constexpr uint32_t kOverrideTwoSidedGiven = 0x0020;
constexpr uint32_t kOverrideTwoSided = 0x0040;
constexpr uint32_t kOverrideInvisible = 0x0080;
constexpr uint32_t kOverrideNoShadowGiven = 0x0100;
constexpr uint32_t kOverrideNoShadow = 0x0200;
constexpr uint32_t kOverrideNoLightGiven = 0x0400;
constexpr uint32_t kOverrideNoLight = 0x0800;
constexpr uint32_t kOverrideSortFacesGiven = 0x1000;
constexpr uint32_t kOverrideSortFaces = 0x2000;

// Applies the flag key list (noShadow, noLight, transparent, twosided, sortFaces, and invisible when
// withInvisible) to flags: the key sets its bits, an item 0 right after it clears the value bit
// again, and transparent's value also names the blended passes (bit 0: 0x4, bit 1: 0x8, bit 2:
// 0x10). False, flags unchanged, for any other key.
bool ReadOverrideFlagKey(const char* key, const ParconList* list, uint32_t* flags, bool withInvisible);

// The colour of a color key list: a single item read as hexadecimal AARRGGBB; else R G B (required)
// and A (1 when absent), each times 255 clamped to 0..255.
uint32_t ReadColourKey(ParconList* list);

// The reading place shared by every definition reader, so that a missing required value names the
// line of the innermost list being read.
ReadingPlace& DefinitionReadingPlace();
