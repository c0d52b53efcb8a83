/*
 * Applies, multiplies, inverts and builds row-major matrices that act on column vectors. The
 * products and inverses are worked out in a local and stored last, so out may be one of the
 * sources.
 */
#include "foundation/math/matrix.h"

#include "foundation/math/fast_math.h"

static_assert(sizeof(Mat34) == 12 * sizeof(float), "Mat34 is twelve floats: R then T");

Vec3* Mat3::Transform(Vec3* v) const {
    // All three inputs are read first, because v is overwritten row by row.
    float x = v->x, y = v->y, z = v->z;
    v->x = m[0] * x + m[1] * y + m[2] * z;
    v->y = m[3] * x + m[4] * y + m[5] * z;
    v->z = m[6] * x + m[7] * y + m[8] * z;
    return v;
}

Vec3* Mat34::Transform(Vec3* p) const {
    rot.Transform(p);
    p->AddInPlace(pos);
    return p;
}

Vec3* Mat34::TransformDirection(Vec3* out, const Vec3& v) const {
    // Working on a copy leaves v alone, and the translation is left out because a direction has no
    // position.
    Vec3 r = v;
    out->Copy(*rot.Transform(&r));
    return out;
}

Mat3* Mat3Multiply(Mat3* out, const Mat3& a, const Mat3& b) {
    Mat3 t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
    *out = t;
    return out;
}

bool Mat3Inverse(const Mat3& source, Mat3* out) {
    const float* m = source.m;
    // The determinant is formed in double and rounded to float once.
    const double m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7],
                 m8 = m[8];
    float det = static_cast<float>(m0 * (m4 * m8 - m5 * m7) - m1 * (m3 * m8 - m5 * m6) + m2 * (m3 * m7 - m4 * m6));
    // Only an exact zero counts as singular; a tiny determinant still yields a very large inverse.
    if (det == 0.0f) {
        *out = Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        return false;
    }
    float d = 1.0f / det;
    Mat3 t;
    // The entries are signed cofactors, already transposed, times 1 / det.
    t.m[0] = d * (m[4] * m[8] - m[5] * m[7]);
    t.m[1] = d * -(m[1] * m[8] - m[2] * m[7]);
    t.m[2] = d * (m[1] * m[5] - m[2] * m[4]);
    t.m[3] = d * -(m[3] * m[8] - m[5] * m[6]);
    t.m[4] = d * (m[0] * m[8] - m[2] * m[6]);
    t.m[5] = d * -(m[0] * m[5] - m[2] * m[3]);
    t.m[6] = d * (m[3] * m[7] - m[4] * m[6]);
    t.m[7] = d * -(m[0] * m[7] - m[1] * m[6]);
    t.m[8] = d * (m[0] * m[4] - m[1] * m[3]);
    *out = t;
    return true;
}

bool Mat34Inverse(const Mat34& source, Mat34* out) {
    Mat34 t;
    if (!Mat3Inverse(source.rot, &t.rot)) {
        *out = Mat34{t.rot, {0.0f, 0.0f, 0.0f}};
        return false;
    }
    // Undoing R p + T takes R^-1 p - R^-1 T, so the inverted rotation must be in place before it
    // is applied to the source position.
    t.TransformDirection(&t.pos, source.pos);
    t.pos.Scale(-1.0f);
    *out = t;
    return true;
}

Mat34* Mat34Multiply(Mat34* out, const Mat34& a, const Mat34& b) {
    Mat34 t;
    Mat3Multiply(&t.rot, a.rot, b.rot);
    const float* r = a.rot.m;
    const Vec3& bt = b.pos;
    // b acts first and a second: b's offset is turned by a's rotation, then a's own is added.
    t.pos.x = r[0] * bt.x + r[1] * bt.y + r[2] * bt.z + a.pos.x;
    t.pos.y = r[3] * bt.x + r[4] * bt.y + r[5] * bt.z + a.pos.y;
    t.pos.z = r[6] * bt.x + r[7] * bt.y + r[8] * bt.z + a.pos.z;
    *out = t;
    return out;
}

Mat34* ComposeMatrix3x4(Mat34* out, const Mat34& a, const Mat34& b) { return Mat34Multiply(out, a, b); }

Mat4* MultiplyMatrix4(Mat4* out, const Mat4& a, const Mat4& b) {
    // Zeroed because the loop adds into each entry.
    Mat4 t = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) t.m[r * 4 + c] += a.m[r * 4 + k] * b.m[k * 4 + c];
    *out = t;
    return out;
}

// The rotations are multiplied onto what m already holds, so m must be a valid matrix on entry.
// The result is rz * rx * ry * m: a vector goes through the old m first, then the turns about y, x
// and z.
Mat3* EulerToMatrix(Mat3* m, float x, float y, float z) {
    float cx = FastCos(x), sx = FastSin(x);
    float cy = FastCos(y), sy = FastSin(y);
    float cz = FastCos(z), sz = FastSin(z);
    const Mat3 ry = {{cy, 0, sy, 0, 1, 0, -sy, 0, cy}};
    const Mat3 rx = {{1, 0, 0, 0, cx, -sx, 0, sx, cx}};
    const Mat3 rz = {{cz, -sz, 0, sz, cz, 0, 0, 0, 1}};
    Mat3Multiply(m, ry, *m);
    Mat3Multiply(m, rx, *m);
    Mat3Multiply(m, rz, *m);
    return m;
}
