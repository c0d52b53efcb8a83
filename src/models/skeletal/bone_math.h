#pragma once
// Bone values of the skeletal-animation library in the program's own types.

#include <cal3d/quaternion.h>

#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

class CalBone;

// The library's rotation matrix of q, its nine values in storage order taken as the rows.
Mat3 BoneRotationMatrix(const CalQuaternion& q);
// The same for the bone's absolute rotation (in the model's space).
Mat3 BoneAbsoluteRotationMatrix(CalBone* bone);
Vec3 BoneAbsoluteTranslation(CalBone* bone);
