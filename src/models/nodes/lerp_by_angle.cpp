/*
 * Blends between two values by how far two unit vectors point apart.
 */
#include "models/nodes/lerp_by_angle.h"

float LerpByAngle(const Vec3& a, const Vec3& b, float value0, float value1, float from, float to) {
    const float e = (1.0f - (a.x * b.x + a.y * b.y + a.z * b.z)) / 2.0f;
    if (e < from) return value0;
    if (e > to) return value1;
    if (!(to > from)) return value1;  // an empty band: no 0 / 0
    // Perpendicular vectors give e = 0.5; with the band 0.25 to 0.75 and values 0 and 10 the
    // result is 5.
    return value0 + (value1 - value0) * (e - from) / (to - from);
}
