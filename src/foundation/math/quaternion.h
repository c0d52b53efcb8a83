#pragma once
// Rotation quaternions {x, y, z, w}, w the scalar part, used by camera paths and object orientation.

#include "foundation/math/matrix.h"

struct Quat {
    float x, y, z, w;
};

// Scales to unit length with the exact square root; a zero quaternion is left unchanged.
Quat* QuatNormalize(Quat* q);
float QuatDot(const Quat& a, const Quat& b);
// The rotation matrix of a unit quaternion for row vectors (v' = v M).
Mat4* QuatToMatrix(const Quat& q, Mat4* out);
// Shortest-arc spherical interpolation, normalised. out may alias a or b.
Quat* QuatSlerp(Quat* out, const Quat& a, const Quat& b, float t);
// The same without the final normalisation and without flipping a.
Quat* QuatSlerpRaw(Quat* out, const Quat& a, const Quat& b, float t);

// The shortest rotation that turns direction from into direction to (any lengths). Exactly
// opposite directions give a half turn about an axis perpendicular to from.
Quat* QuatFromTo(Quat* out, Vec3 from, Vec3 to);
// Turns v in place by the unit quaternion q.
Vec3* QuatRotateVector(const Quat& q, Vec3* v);
