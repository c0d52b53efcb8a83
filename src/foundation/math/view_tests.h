#pragma once
// Small geometric services of the renderers, editors and loaders: the corners of an axis-aligned box
// and their bounds after a transform, the screen rectangle a box covers, and polygon index lists of
// imported meshes.
//
// Corner order of every routine listing the eight corners of a box (min, max):
//   c0 (min.x, min.y, min.z), c1 (min.x, min.y, max.z), c2 (max.x, min.y, max.z), c3 (max.x, min.y, min.z),
//   c4 .. c7 the same at max.y, so c(i + 4) lies above c(i).

#include <cstdint>

#include "foundation/math/matrix.h"

// Pixels, top the smallest y.
struct ScreenRect {
    int32_t left, top, right, bottom;
};

// The eight corners; with project set each becomes VP.R c + VP.T with the render device's freshly
// updated view-projection (no division by depth). Returns out.
Vec3* BoxCorners(const Vec3& min, const Vec3& max, Vec3 out[8], bool project);
// The eight corners, each R c + T of the matrix when transform is set. Returns out.
Vec3* TransformBoxCorners(const Vec3& min, const Vec3& max, const Mat34& matrix, Vec3 out[8],
                          bool transform);
// The screen rectangle covering the projected corners of the box (not clipped to the screen). A
// corner at depth exactly 0 makes it the whole screen, which later corners may still widen; corners
// behind the eye are divided by their absolute depth. Without a render device the rectangle is
// empty (all 0). Returns out.
ScreenRect* ProjectBoxToScreen(const Vec3& min, const Vec3& max, ScreenRect* out);
// Per axis: a coordinate not >= min becomes the min; otherwise one above max becomes the max.
void ExpandBounds(const Vec3& point, Vec3& min, Vec3& max);
// min and max become the bounds of the eight transformed corners.
void TransformBounds(Vec3& min, Vec3& max, const Mat34& matrix);
// The transformed corners merged into outMin, outMax; with start they begin at the first corner.
void TransformBoundsTo(const Vec3& min, const Vec3& max, const Mat34& matrix, Vec3& outMin,
                       Vec3& outMax, bool start);
// Lowest and highest y of the eight transformed corners.
void TransformedHeightRange(const Vec3& min, const Vec3& max, const Mat34& matrix, float* low,
                            float* high);
