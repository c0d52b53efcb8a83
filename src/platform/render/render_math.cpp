/*
 * Converts between Mat34, a 3x3 matrix stored row by row plus a translation, and Direct3D's 4x4
 * row-vector transforms, with the vector and inverse helpers this needs. D3DProjectionFromMat34
 * builds on D3DFromMat34, while ClipFromViewProjection works straight from a combined
 * view-projection; both must yield the same z / w, so their depth formulas have to change
 * together. No state is kept between calls.
 */
#include "platform/render/render_math.h"

#include <cmath>

Mat34 ZeroMat34() {
    Mat34 m;
    for (float& v : m.rot.m) v = 0.0f;
    m.pos = {0.0f, 0.0f, 0.0f};
    return m;
}

Mat34 IdentityMat34() {
    Mat34 m = ZeroMat34();
    m.rot.m[0] = m.rot.m[4] = m.rot.m[8] = 1.0f;
    return m;
}

bool NormalizeExact(Vec3& v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a NaN length fails too; an infinite one means the squares
    // overflowed.
    if (!(len > 0.0f) || !std::isfinite(len)) return false;
    v.x /= len, v.y /= len, v.z /= len;
    return true;
}

Vec3 CrossExact(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool InverseMat34(const Mat34& m, Mat34* out) {
    Mat3 inv;
    if (!Mat3Inverse(m.rot, &inv)) {
        *out = IdentityMat34();
        return false;
    }
    // Solving q = R p + T gives p = R^-1 q - R^-1 T. Working on copies lets out point at m itself.
    Vec3 t = m.pos;
    inv.Transform(&t);
    out->rot = inv;
    out->pos = {-t.x, -t.y, -t.z};
    return true;
}

Mat4 D3DFromMat34(const Mat34& m, bool negateZ) {
    const float* r = m.rot.m;
    float s = negateZ ? -1.0f : 1.0f;
    return Mat4{{r[0], r[3], s * r[6], 0.0f,
                 r[1], r[4], s * r[7], 0.0f,
                 r[2], r[5], s * r[8], 0.0f,
                 m.pos.x, m.pos.y, s * m.pos.z, 1.0f}};
}

Mat34 Mat34FromD3D(const Mat4& d, bool negateZ) {
    const float* e = d.m;
    float s = negateZ ? -1.0f : 1.0f;
    Mat34 m;
    // Transposes back; the same negateZ undoes the sign, as s * s = 1.
    m.rot = Mat3{{e[0], e[4], e[8], e[1], e[5], e[9], s * e[2], s * e[6], s * e[10]}};
    m.pos = {e[12], e[13], s * e[14]};
    return m;
}

Mat4 D3DProjectionFromMat34(const Mat34& p, bool ortho, float farPlane) {
    Mat4 m = D3DFromMat34(p, true);
    if (ortho || m.m[10] == 0.0f) return m;
    // With p.z = -distance / far distance, a is the far distance, so w comes out as the plain view
    // distance.
    float a = -1.0f / m.m[10];
    float f = farPlane;
    Mat4 q{{a, 0, 0, 0, 0, a, 0, 0, 0, 0, a / (f + 1.0f), a, 0, 0, a * f / (f + 1.0f), 0}};
    Mat4 out;
    MultiplyMatrix4(&out, m, q);
    return out;
}

void ClipFromViewProjection(const Mat34& vp, bool ortho, float farPlane, float out[16]) {
    const float* r = vp.rot.m;
    const float t[3] = {vp.pos.x, vp.pos.y, vp.pos.z};
    for (int i = 0; i < 2; ++i) {
        out[i * 4 + 0] = r[i * 3 + 0];
        out[i * 4 + 1] = r[i * 3 + 1];
        out[i * 4 + 2] = r[i * 3 + 2];
        out[i * 4 + 3] = t[i];
    }
    if (ortho) {
        // Depth = -p.z, w = 1.
        for (int j = 0; j < 3; ++j) out[8 + j] = -r[6 + j];
        out[11] = -t[2];
        out[12] = out[13] = out[14] = 0.0f;
        out[15] = 1.0f;
        return;
    }
    // w = -p.z; depth = (w + F) / ((F + 1) w), so z = (w + F) / (F + 1).
    float k = 1.0f / (farPlane + 1.0f);
    for (int j = 0; j < 3; ++j) {
        out[8 + j] = -r[6 + j] * k;
        out[12 + j] = -r[6 + j];
    }
    // With farPlane = -0.25, p.z = -0.25 gives z = 0, and p.z = -1 gives z = 0.75 / 0.75 = 1 = w.
    out[11] = (-t[2] + farPlane) * k;
    out[15] = -t[2];
}

void Mat34ToFloats(const Mat34& m, float out[12]) {
    for (int i = 0; i < 9; ++i) out[i] = m.rot.m[i];
    out[9] = m.pos.x;
    out[10] = m.pos.y;
    out[11] = m.pos.z;
}
