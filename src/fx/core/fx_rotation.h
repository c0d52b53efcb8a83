#pragma once
// The orientation of an effect attached at a bone, as definitions write it after the bone's name:
// nothing (not oriented), one value (oriented like the bone when it is a non-zero integer), or
// pairs of an axis word and an angle in half turns ("Y 0.5" is a quarter turn about y) that turn
// it further.

#include <cstdint>

#include "foundation/math/matrix.h"

class ParconCursor;

// Bits of the rotation flags.
enum : uint8_t {
    kFxOrientLikeBone = 1,  // orient the effect like its bone (or its object)
    kFxApplyRotation = 2,   // and apply the rotation on top
};

// Reads every value after the cursor's item to the end of its list. Each pair's rotation about X, Y
// or Z (the axis word's first letter) is applied after the earlier ones (on the left); a pair with
// any other letter is skipped, and a single value left at the end is ignored. The rotation starts as
// the identity.
void ParseFxRotation(ParconCursor& cursor, uint8_t* flags, Mat3* rotation);
