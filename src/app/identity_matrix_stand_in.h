#pragma once
// Stand-in for the shared world matrix of the background's camera view until the camera view and
// immediate drawing land: the identity.

#include "foundation/matrix.h"

extern Mat34 identityMatrix;
