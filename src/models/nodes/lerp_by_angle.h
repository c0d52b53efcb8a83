#pragma once
// A value chosen by the angle between two unit vectors, for lighting by facing.

#include "foundation/math/vector.h"

// With e = (1 - a . b) / 2 (0 when a and b point the same way, 1 when opposite): value0 below from,
// value1 above to, linear between.
float LerpByAngle(const Vec3& a, const Vec3& b, float value0, float value1, float from, float to);
