#pragma once
// Numbers of a window definition's keys that a damaged file must not turn into a window of no size
// or of infinite size: a value that holds no number, is not finite, lies outside the int range or,
// for a size, is below 0 is logged with the file and line, and the field keeps what it had. A
// missing value stays the reader's error.

#include <cstdint>

class ParconCursor;

enum class DefinitionValue { kCoordinate, kSize };

// Advances onto the next item of the key's list and stores it in *value when it is usable;
// false, with *value left alone, when it is not.
bool NextDefinitionFloat(ParconCursor& c, DefinitionValue kind, float* value);
bool NextDefinitionInt(ParconCursor& c, DefinitionValue kind, int32_t* value);
