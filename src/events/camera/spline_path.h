#pragma once
// A smooth curve through control points that also carry a viewing direction (pitch and yaw).
// Between two neighbours the position follows a cubic Bezier segment whose inner control points come
// from the neighbours; the direction follows a second Bezier curve built the same way on unit
// direction vectors. Camera paths fly along it; the spells' target-path indicator draws one.

#include <cstdint>

#include "foundation/containers/dyn_array.h"
#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

struct SplinePoint {
    Vec3 position;
    Vec3 ctrlPrev;     // the position curve's control point towards the previous point
    Vec3 ctrlNext;     // ... towards the next point
    Vec3 dirCtrlPrev;  // the direction curve's control points
    Vec3 dirCtrlNext;
    float rx = 0.0f;  // pitch, radians, positive looks up
    float ry = 0.0f;  // yaw, radians
    // Straight-line distance to the next point (the last point of an open path: to the one before
    // it); 0 until the tangents are computed.
    float segmentLength = 0.0f;

    // The two control points of p between its neighbours (either may be null); each lies tension
    // times the distance to its neighbour away from p, along the line from the previous neighbour's
    // side to the next one's. A neighbour alone is mirrored. Without neighbours both stay at p and
    // lengthOut is not written; otherwise it gets the distance to next (or to the mirrored next).
    static void ComputeControls(const Vec3& p, const Vec3* prev, const Vec3* next, float tension, Vec3* ctrlPrevOut,
                                Vec3* ctrlNextOut, float* lengthOut);

    // The unit direction of the point's own angles.
    Vec3 Direction() const;
    // On the segment from this point to next at t in 0..1; without next, this point's own value.
    Vec3 PositionAt(const SplinePoint* next, float t) const;
    // Not normalised.
    Vec3 DirectionAt(const SplinePoint* next, float t) const;
    void AnglesAt(const SplinePoint* next, float t, float* rxOut, float* ryOut) const;
    // Translation PositionAt; rotation yaw x pitch of the angles at t.
    Mat34 MatrixAt(const SplinePoint* next, float t) const;
};

class SplinePath {
public:
    static constexpr float kTension = 0.333f;

    SplinePath() = default;
    ~SplinePath() { Destroy(); }
    SplinePath(const SplinePath&) = delete;
    SplinePath& operator=(const SplinePath&) = delete;

    // Frees every point and the array.
    void Destroy();
    void Clear() { Destroy(); }

    // Inserted before the point at index, or appended when index is not below the count.
    SplinePoint* InsertPoint(int32_t index, const Vec3& position, float rx, float ry, bool recompute);
    SplinePoint* AppendPoint(const Vec3& position, float rx, float ry, bool recompute);
    // Takes the point out (when present) and frees it; the tangents are left as they were.
    void RemovePoint(SplinePoint* point);

    // Every point's control points and segment length; needed after any change of a point, of the
    // order or of closed.
    void ComputeTangents();
    // Sum of the segment lengths: every point's when closed, all but the last's when open.
    float TotalLength() const;
    // The point after point i along the path: i + 1, the first after the last when closed, else null.
    const SplinePoint* NextOf(int32_t i) const;

    // Editor drawing: each segment as steps lines, with a direction tick at every step; the segment
    // that starts at point highlighted in the highlight colours.
    void Draw(int steps, int32_t highlighted) const;

    DynArray<SplinePoint*> points;  // owned, in path order
    uint8_t closed = 0;
    float tension = kTension;
};
