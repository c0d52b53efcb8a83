#pragma once
// Row-major float matrices. Mat34 maps a point p to R p + T (component i is row i of R dotted with
// p, plus T[i]); Mat4 is laid out for row vectors (v' = v M), element (r, c) at r * 4 + c.
// Every product here is computed into a temporary, so the output may be one of the operands.

#include "foundation/math/vector.h"

struct Mat3 {
    float m[9];

    // v = M v, in place.
    Vec3* Transform(Vec3* v) const;
};

struct Mat34 {
    Mat3 rot;  // R
    Vec3 pos;  // T

    // p = R p + T, in place.
    Vec3* Transform(Vec3* p) const;
    // out = R v, without the translation.
    Vec3* TransformDirection(Vec3* out, const Vec3& v) const;
};

struct Mat4 {
    float m[16];
};

// out = a b.
Mat3* Mat3Multiply(Mat3* out, const Mat3& a, const Mat3& b);
// True and the inverse in out; false and the identity when the determinant is exactly 0.
bool Mat3Inverse(const Mat3& m, Mat3* out);
// The inverse placement: rotation part inverted, translation -(inverse x translation). A singular
// rotation part gives false, the identity and no translation.
bool Mat34Inverse(const Mat34& m, Mat34* out);

// out = a o b: b applied first, then a.
Mat34* Mat34Multiply(Mat34* out, const Mat34& a, const Mat34& b);
Mat34* ComposeMatrix3x4(Mat34* out, const Mat34& a, const Mat34& b);

// out = a b.
Mat4* MultiplyMatrix4(Mat4* out, const Mat4& a, const Mat4& b);

// m = Rz Rx Ry m, the angles in radians by the sine and cosine tables. Callers fill m with the
// object's scale first, so the result is the scaled rotation.
Mat3* EulerToMatrix(Mat3* m, float x, float y, float z);
