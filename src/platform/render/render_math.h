#pragma once
// Matrix helpers of the render device: conversions between the program's Mat34 and Direct3D's
// row-vector 4x4 transforms, and the clip transform handed to the backends.

#include "foundation/math/matrix.h"

Mat34 ZeroMat34();
Mat34 IdentityMat34();
// Exact (std::sqrt) normalisation; false and the vector unchanged when it has no length.
bool NormalizeExact(Vec3& v);
Vec3 CrossExact(const Vec3& a, const Vec3& b);
// Inverse of R p + T; a singular R gives the identity rotation and a zero translation. False then.
bool InverseMat34(const Mat34& m, Mat34* out);
// The 4x4 row-vector form of a Mat34 (R transposed, T in the last row); with negateZ the third
// column is negated, turning a right-handed view space into Direct3D's, which looks along +z.
Mat4 D3DFromMat34(const Mat34& m, bool negateZ);
// The inverse of D3DFromMat34.
Mat34 Mat34FromD3D(const Mat4& m, bool negateZ);
// Direct3D projection transform for the device's projection matrix: P transposed with the depth
// column negated, and in perspective multiplied by the matrix that turns the projected depth into
// Direct3D's 0 .. 1 range (farPlane being the projected depth of the near plane).
Mat4 D3DProjectionFromMat34(const Mat34& p, bool ortho, float farPlane);
// Column-vector clip transform (row-major) for a view-projection: x, y as projected, w = -p.z in
// perspective (1 in orthographic projection), z / w = Direct3D depth.
void ClipFromViewProjection(const Mat34& vp, bool ortho, float farPlane, float out[16]);
void Mat34ToFloats(const Mat34& m, float out[12]);
