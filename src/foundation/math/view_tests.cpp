/*
 * Expands axis-aligned boxes into their eight corners, carries these through a matrix and gathers
 * them into new bounds, a height range or a screen rectangle. Each box routine gets its corners
 * from TransformBoxCorners; ProjectBoxToScreen reaches it through BoxCorners, which supplies the
 * view-projection of the global renderDevice, a pointer that may be null. All eight corners are
 * examined because a rotation can make any of them the extreme one.
 */
#include "foundation/math/view_tests.h"

#include <cmath>
#include <cstdlib>

#include "platform/render/render_device.h"

Vec3* TransformBoxCorners(const Vec3& min, const Vec3& max, const Mat34& matrix, Vec3 out[8],
                          bool transform) {
    out[0] = {min.x, min.y, min.z};
    out[1] = {min.x, min.y, max.z};
    out[2] = {max.x, min.y, max.z};
    out[3] = {max.x, min.y, min.z};
    // The upper corners copy x and z from the lower ones, so this must run before the transform
    // changes those.
    for (int i = 0; i < 4; ++i) out[i + 4] = {out[i].x, max.y, out[i].z};
    if (transform)
        for (int i = 0; i < 8; ++i) matrix.Transform(&out[i]);
    return out;
}

Vec3* BoxCorners(const Vec3& min, const Vec3& max, Vec3 out[8], bool project) {
    if (project && renderDevice) {
        renderDevice->UpdateViewProjection();
        return TransformBoxCorners(min, max, renderDevice->viewProjection, out, true);
    }
    // The matrix is not read when transform is false, so Mat34{} merely fills the parameter. A
    // request to project without a device returns the plain corners.
    return TransformBoxCorners(min, max, renderDevice ? renderDevice->viewProjection : Mat34{}, out, false);
}

// Truncation toward zero that stays defined for values an int cannot hold.
static int32_t TruncateToInt(float v) {
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31, so whatever passes these tests fits the cast.
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

ScreenRect* ProjectBoxToScreen(const Vec3& min, const Vec3& max, ScreenRect* out) {
    if (!renderDevice) {
        *out = {0, 0, 0, 0};
        return out;
    }
    Vec3 corners[8];
    BoxCorners(min, max, corners, true);
    const ViewportTransform& vt = renderDevice->viewportTransform;
    // Scale and offset are cut to whole numbers before use, so a scale of 400.5 acts as 400.
    const float sx = static_cast<float>(TruncateToInt(vt.scaleX)), ox = static_cast<float>(TruncateToInt(vt.offsetX));
    const float sy = static_cast<float>(TruncateToInt(vt.scaleY)), oy = static_cast<float>(TruncateToInt(vt.offsetY));
    // The rectangle starts inside out, so the first corner sets opposite sides at once; hence the
    // four separate tests below, without else.
    ScreenRect r{1073741824, 1073741824, -1073741824, -1073741824};
    for (const Vec3& p : corners) {
        float w = p.z;
        if (w == 0.0f) {
            r = {0, 0, renderDevice->width, renderDevice->height};
            continue;
        }
        float k = 1.0f / std::fabs(w);
        // With w = 4, p.x = -2 and sx = ox = 400, x is 0.25 * -2 * 400 + 400 = 200.
        int32_t x = TruncateToInt(k * p.x * sx + ox);
        int32_t y = TruncateToInt(k * p.y * sy + oy);
        if (x < r.left) r.left = x;
        if (x > r.right) r.right = x;
        if (y < r.top) r.top = y;
        if (y > r.bottom) r.bottom = y;
    }
    *out = r;
    return out;
}

void ExpandBounds(const Vec3& point, Vec3& min, Vec3& max) {
    // The else relies on min <= max, so bounds must start from a real point, not inside out. The
    // negated test also replaces a NaN min.
    if (!(point.x >= min.x)) min.x = point.x;
    else if (point.x > max.x) max.x = point.x;
    if (!(point.y >= min.y)) min.y = point.y;
    else if (point.y > max.y) max.y = point.y;
    if (!(point.z >= min.z)) min.z = point.z;
    else if (point.z > max.z) max.z = point.z;
}

void TransformBoundsTo(const Vec3& min, const Vec3& max, const Mat34& matrix, Vec3& outMin,
                       Vec3& outMax, bool start) {
    Vec3 corners[8];
    TransformBoxCorners(min, max, matrix, corners, true);
    // Seeding both bounds with the first corner gives ExpandBounds the ordered start it needs;
    // without start, the caller's bounds must already be ordered.
    if (start) {
        outMin = corners[0];
        outMax = corners[0];
    } else {
        ExpandBounds(corners[0], outMin, outMax);
    }
    for (int i = 1; i < 8; ++i) ExpandBounds(corners[i], outMin, outMax);
}

void TransformBounds(Vec3& min, Vec3& max, const Mat34& matrix) {
    Vec3 lo, hi;
    TransformBoundsTo(min, max, matrix, lo, hi, true);
    min = lo;
    max = hi;
}

void TransformedHeightRange(const Vec3& min, const Vec3& max, const Mat34& matrix, float* low,
                            float* high) {
    Vec3 corners[8];
    TransformBoxCorners(min, max, matrix, corners, true);
    float lo = corners[0].y, hi = corners[0].y;
    for (int i = 1; i < 8; ++i) {
        if (corners[i].y < lo) lo = corners[i].y;
        else if (corners[i].y > hi) hi = corners[i].y;
    }
    *low = lo;
    *high = hi;
}
