// The device's matrices: projection, view, world, their products, the inverse and the frustum.
// The conventions are described in render_device.h.

#include <cmath>

#include "platform/render/render_device.h"
#include "platform/render/render_math.h"

void RenderDevice::SetProjection(int ortho, float left, float top, float right, float bottom,
                                 float zNear, float zFar, const Vec3& axis) {
    // A window or depth range of no size has no projection; the last one stays.
    if (right == left || bottom == top || zNear == zFar) return;
    Mat34 p = ZeroMat34();
    float* m = p.rot.m;
    if (ortho) {
        // Oblique parallel projection along axis onto the plane z = 0, then the window.
        float shearX = 0.0f, shearY = 0.0f;
        if (axis.z != 0.0f) {
            shearX = axis.x / axis.z;
            shearY = axis.y / axis.z;
        }
        float kx = 2.0f / (right - left), ky = 2.0f / (bottom - top), kz = 1.0f / (zNear - zFar);
        m[0] = kx;
        m[2] = -kx * shearX;
        p.pos.x = -(left + right) / (right - left);
        m[4] = ky;
        m[5] = -ky * shearY;
        p.pos.y = -(top + bottom) / (bottom - top);
        m[8] = kz;  // p.z = (z - near) / (near - far): 0 at the near plane, -1 at the far one
        p.pos.z = -zNear * kz;
        farPlane = 0.0f;
    } else {
        float nearDistance = axis.z - zNear, farDistance = axis.z - zFar;
        // The centre must lie behind the window and the far plane beyond it.
        if (!(nearDistance > 0.0f) || !(farDistance > nearDistance)) return;
        // Screen x = (2 xw + left + right) / (right - left) with xw the point projected through the
        // centre onto the window plane; multiplied out by -p.z = distance / far distance.
        float ax = 1.0f / ((right - left) * farDistance), ay = 1.0f / ((bottom - top) * farDistance);
        float ex = 2.0f * axis.x + left + right, ey = 2.0f * axis.y + top + bottom;
        m[0] = 2.0f * nearDistance * ax;
        m[2] = -ex * ax;
        p.pos.x = (ex * axis.z - 2.0f * axis.x * nearDistance) * ax;
        m[4] = 2.0f * nearDistance * ay;
        m[5] = -ey * ay;
        p.pos.y = (ey * axis.z - 2.0f * axis.y * nearDistance) * ay;
        m[8] = 1.0f / farDistance;  // p.z = -distance / far distance
        p.pos.z = -axis.z / farDistance;
        farPlane = -nearDistance / farDistance;
    }
    projMatrix = p;
    viewportTransform.orthographic = ortho ? 1 : 0;
    d3dTransforms[2] = D3DProjectionFromMat34(projMatrix, ortho != 0, farPlane);
}

void RenderDevice::SetLookAt(const Vec3& eye, const Vec3& back, const Vec3& up) {
    Vec3 z = back;
    if (!NormalizeExact(z)) z = {0.0f, 0.0f, 1.0f};
    Vec3 x = CrossExact(up, z);
    if (!NormalizeExact(x)) {
        // Up along the viewing axis: any right axis will do.
        Vec3 other = std::fabs(z.y) < 0.9f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f};
        x = CrossExact(other, z);
        NormalizeExact(x);
    }
    Vec3 y = CrossExact(z, x);
    Mat34 v;
    float* m = v.rot.m;
    m[0] = x.x, m[1] = x.y, m[2] = x.z;
    m[3] = y.x, m[4] = y.y, m[5] = y.z;
    m[6] = z.x, m[7] = z.y, m[8] = z.z;
    v.pos.x = -(x.x * eye.x + x.y * eye.y + x.z * eye.z);
    v.pos.y = -(y.x * eye.x + y.y * eye.y + y.z * eye.z);
    v.pos.z = -(z.x * eye.x + z.y * eye.y + z.z * eye.z);
    SetTransform(D3DTRANSFORMSTATE_VIEW, v);
}

void RenderDevice::SetWorldMatrix(const Mat34& world) {
    worldMatrix = world;
    d3dTransforms[0] = D3DFromMat34(world, false);
}

void RenderDevice::SetWorldMatrix(const Mat34* world) {
    SetWorldMatrix(world ? *world : IdentityMat34());
}

void RenderDevice::SetTransform(int state, const Mat34& matrix) {
    switch (state) {
    case D3DTRANSFORMSTATE_WORLD:
        SetWorldMatrix(matrix);
        break;
    case D3DTRANSFORMSTATE_VIEW:
        viewMatrix = matrix;
        // The Direct3D view is the plain transpose: the projection transform the camera view hands
        // Direct3D takes view-space points as the device's own projection matrix does.
        d3dTransforms[1] = D3DFromMat34(matrix, false);
        break;
    case D3DTRANSFORMSTATE_PROJECTION:
        projMatrix = matrix;
        d3dTransforms[2] = D3DProjectionFromMat34(matrix, viewportTransform.orthographic != 0, farPlane);
        break;
    default:
        break;
    }
}

void RenderDevice::UpdateViewProjection() {
    Mat34Multiply(&textureProjection, projMatrix, viewMatrix);
    Mat34Multiply(&viewProjection, textureProjection, worldMatrix);
}

void RenderDevice::UpdateInverseViewProjection() {
    UpdateViewProjection();
    InverseMat34(viewProjection, &inverseViewProjection);
}

void RenderDevice::UpdateFrustumPlanes() {
    UpdateViewProjection();
    // Planes in projected space as coefficients of (p.x, p.y, p.z, 1).
    const float f = farPlane;
    float clip[6][4];
    if (viewportTransform.orthographic) {
        const float c[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1},
                               {0, -1, 0, 1}, {0, 0, -1, 0}, {0, 0, 1, 1}};
        std::copy(&c[0][0], &c[0][0] + 24, &clip[0][0]);
    } else {
        // -w <= x <= w with w = -p.z; p.z <= farPlane (near end) and p.z >= -1.
        const float c[6][4] = {{1, 0, -1, 0}, {-1, 0, -1, 0}, {0, 1, -1, 0},
                               {0, -1, -1, 0}, {0, 0, -1, f}, {0, 0, 1, 1}};
        std::copy(&c[0][0], &c[0][0] + 24, &clip[0][0]);
    }
    const float* r = viewProjection.rot.m;
    const float t[3] = {viewProjection.pos.x, viewProjection.pos.y, viewProjection.pos.z};
    for (int i = 0; i < 6; ++i) {
        const float* c = clip[i];
        Plane pl;
        pl.a = c[0] * r[0] + c[1] * r[3] + c[2] * r[6];
        pl.b = c[0] * r[1] + c[1] * r[4] + c[2] * r[7];
        pl.c = c[0] * r[2] + c[1] * r[5] + c[2] * r[8];
        pl.d = c[0] * t[0] + c[1] * t[1] + c[2] * t[2] + c[3];
        float len = std::sqrt(pl.a * pl.a + pl.b * pl.b + pl.c * pl.c);
        if (len > 0.0f) {
            pl.a /= len, pl.b /= len, pl.c /= len, pl.d /= len;
        }
        frustumPlanes[i] = pl;
    }
}

int RenderDevice::IsBoxVisible(const Vec3& boxMin, const Vec3& boxMax, int /*flags*/) {
    // The world matrix may have changed since the last draw: the planes are always brought up to
    // date, so the answer holds for the space of the matrix set just before.
    UpdateFrustumPlanes();
    // Callers may pass two opposite corners in any order.
    const Vec3 lo{std::fmin(boxMin.x, boxMax.x), std::fmin(boxMin.y, boxMax.y), std::fmin(boxMin.z, boxMax.z)};
    const Vec3 hi{std::fmax(boxMin.x, boxMax.x), std::fmax(boxMin.y, boxMax.y), std::fmax(boxMin.z, boxMax.z)};
    bool partly = false;
    for (const Plane& p : frustumPlanes) {
        // The corner furthest inside and the one furthest outside along the plane's normal.
        float most = p.d, least = p.d;
        most += p.a * (p.a >= 0 ? hi.x : lo.x);
        least += p.a * (p.a >= 0 ? lo.x : hi.x);
        most += p.b * (p.b >= 0 ? hi.y : lo.y);
        least += p.b * (p.b >= 0 ? lo.y : hi.y);
        most += p.c * (p.c >= 0 ? hi.z : lo.z);
        least += p.c * (p.c >= 0 ? lo.z : hi.z);
        if (most < 0.0f) return 0;
        if (least < 0.0f) partly = true;
    }
    return partly ? 1 : 2;
}
