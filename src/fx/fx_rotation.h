#pragma once
// The extra turn of an effect on a bone, as definitions write it after the bone's name:
//   [hand_r]            flags 0: the effect keeps its own orientation
//   [hand_r 1]          flags 1: it turns with the bone
//   [hand_r Y 0.5 X 1]  flags 3: with the bone, then a quarter turn about Y, then a half turn
//                       about X (angles in half turns; each pair is applied on the left)

#include <cstdint>

#include "foundation/matrix.h"

class ParconCursor;

// Reads the values that follow the cursor. Bit 0 of flags: orient like the bone; bit 1: apply
// rotation on top. With two or more values rotation starts as the identity; a pair whose axis word
// starts with a letter other than X, Y or Z is skipped, and a last single value is ignored.
void ParseFxRotation(ParconCursor& cursor, uint8_t* flags, Mat3* rotation);
