#pragma once
// The identity transform for tests that hand a placement to a mesh or a model.

#include "foundation/math/matrix.h"

inline const Mat34 kIdentity = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
