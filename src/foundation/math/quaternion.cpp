/*
 * Normalises, interpolates and applies rotation quaternions. QuatSlerp picks the shorter arc, lets
 * QuatSlerpRaw weight the two ends and then renormalises; QuatRotateVector goes through
 * QuatToMatrix, whose row-vector layout fixes the order of its products. The interpolation and
 * matrix functions do not normalise their inputs, so callers must pass unit quaternions, while
 * QuatFromTo normalises its own copies of the vectors.
 */
#include "foundation/math/quaternion.h"

#include <cmath>

#include "foundation/math/fast_math.h"

Quat* QuatNormalize(Quat* q) {
    float n = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
    // A NaN sum fails this test as well, so such a quaternion is returned untouched.
    if (n > 0.0f) {
        float k = 1.0f / std::sqrt(n);
        q->x *= k;
        q->y *= k;
        q->z *= k;
        q->w *= k;
    }
    return q;
}

float QuatDot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Mat4* QuatToMatrix(const Quat& q, Mat4* out) {
    float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    *out = Mat4{{1.0f - (yy + zz), xy + wz, xz - wy, 0.0f,
                 xy - wz, 1.0f - (xx + zz), yz + wx, 0.0f,
                 xz + wy, yz - wx, 1.0f - (xx + yy), 0.0f,
                 0.0f, 0.0f, 0.0f, 1.0f}};
    return out;
}

Quat* QuatSlerpRaw(Quat* out, const Quat& a, const Quat& b, float t) {
    double d = QuatDot(a, b);
    double sign = 1.0;
    // q and -q are the same rotation. A negative dot therefore moves the sign to b's weight: d =
    // -0.5 interpolates over acos(0.5) = 60 degrees instead of 120.
    if (d < 0) {
        sign = -1.0;
        d = -d;
    }
    double wa, wb;
    // Near d = 1 the sine in the divisor approaches 0, so linear weights take over. This also
    // keeps acos away from a d that rounding pushed above 1.
    if (1.0 - d > 1e-6) {
        double theta = std::acos(d);
        double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    } else {
        wa = 1.0 - t;
        wb = t;
    }
    wb *= sign;
    *out = Quat{static_cast<float>(a.x * wa + b.x * wb), static_cast<float>(a.y * wa + b.y * wb),
                static_cast<float>(a.z * wa + b.z * wb), static_cast<float>(a.w * wa + b.w * wb)};
    return out;
}

Quat* QuatSlerp(Quat* out, const Quat& a, const Quat& b, float t) {
    Quat from = a;
    // With a flipped the dot is no longer negative, so QuatSlerpRaw leaves b's sign alone and t =
    // 1 yields b rather than -b.
    if (QuatDot(a, b) < 0) from = Quat{-a.x, -a.y, -a.z, -a.w};
    QuatSlerpRaw(out, from, b, t);
    return QuatNormalize(out);
}

Quat* QuatFromTo(Quat* out, Vec3 from, Vec3 to) {
    Vec3Normalize(&from);
    Vec3Normalize(&to);
    float dot = from.x * to.x + from.y * to.y + from.z * to.z;
    float sum = 1.0f + dot;
    Vec3 c;
    Vec3Cross(&c, from, to);
    // Opposite directions have no shortest arc (and FastSqrt's lengths may leave sum a little
    // above 0): take the half turn about an axis perpendicular to from.
    if (!(sum > 0.0f) || (dot < 0.0f && c.x * c.x + c.y * c.y + c.z * c.z < 1e-12f)) {
        Vec3 axis;
        // Crossing with the axis along which from is smallest keeps the product well away from
        // zero length: (0, 1, 0) takes the x axis and gives (0, 0, -1).
        if (std::fabs(from.x) <= std::fabs(from.y) && std::fabs(from.x) <= std::fabs(from.z))
            Vec3Cross(&axis, from, Vec3{1, 0, 0});
        else if (std::fabs(from.y) <= std::fabs(from.z))
            Vec3Cross(&axis, from, Vec3{0, 1, 0});
        else
            Vec3Cross(&axis, from, Vec3{0, 0, 1});
        Vec3Normalize(&axis);
        *out = Quat{axis.x, axis.y, axis.z, 0.0f};
        return out;
    }
    // For unit vectors 90 degrees apart sum is 1 and s is about 1.414, so w is about 0.707, the
    // cosine of half the angle.
    float s = FastSqrt(2.0f * sum);
    *out = Quat{c.x / s, c.y / s, c.z / s, s / 2.0f};
    return out;
}

Vec3* QuatRotateVector(const Quat& q, Vec3* v) {
    Mat4 m;
    QuatToMatrix(q, &m);
    float x = v->x, y = v->y, z = v->z;
    v->x = x * m.m[0] + y * m.m[4] + z * m.m[8];
    v->y = x * m.m[1] + y * m.m[5] + z * m.m[9];
    v->z = x * m.m[2] + y * m.m[6] + z * m.m[10];
    return v;
}
