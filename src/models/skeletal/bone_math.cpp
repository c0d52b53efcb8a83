/*
 * Hands cal3d bone poses over as the program's Mat3 and Vec3; both rotation functions share one
 * conversion, so their row order agrees.
 */
#include "models/skeletal/bone_math.h"

#include <cal3d/bone.h>
#include <cal3d/matrix.h>

Mat3 BoneRotationMatrix(const CalQuaternion& q) {
    const CalMatrix m(q);
    return Mat3{{m.dxdx, m.dydx, m.dzdx, m.dxdy, m.dydy, m.dzdy, m.dxdz, m.dydz, m.dzdz}};
}

Mat3 BoneAbsoluteRotationMatrix(CalBone* bone) {
    return BoneRotationMatrix(bone->getRotationAbsolute());
}

Vec3 BoneAbsoluteTranslation(CalBone* bone) {
    const CalVector& t = bone->getTranslationAbsolute();
    return Vec3{t.x, t.y, t.z};
}
