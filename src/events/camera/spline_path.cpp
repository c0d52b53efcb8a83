/*
 * Turns a row of points into a smooth flight with a viewing direction, and draws it for the
 * editor. ComputeTangents derives the inner Bezier control points from the neighbours and stores
 * them in the points; sampling just reads them, so it has to run after edits and before sampling
 * or drawing. A sample takes a point, its successor from NextOf and a fraction t, and the angles
 * and the matrix build on DirectionAt. The path owns its points and frees them in Destroy and
 * RemovePoint.
 */
#include "events/camera/spline_path.h"

#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"

namespace {

constexpr uint32_t kCurveColour = 0xFF00FF00u;
constexpr uint32_t kCurveHighlight = 0xFFFF9900u;
constexpr uint32_t kTickColour = 0xFF77FFBBu;
constexpr uint32_t kTickHighlight = 0xFFFFDD00u;
// Scales a direction that is not normalised: a tick is 7 units long at the points and can differ
// between them.
constexpr float kTickLength = 7.0f;

// The four weights sum to 1, and t = 0 gives p0, t = 1 gives p1. At t = 0.5 they are 0.125, 0.375,
// 0.375 and 0.125.
Vec3 Bezier(const Vec3& p0, const Vec3& c0, const Vec3& c1, const Vec3& p1, float t) {
    const float s = 1.0f - t;
    const float a = s * s * s, b = 3.0f * t * s * s, c = 3.0f * t * t * s, d = t * t * t;
    return Vec3{a * p0.x + b * c0.x + c * c1.x + d * p1.x, a * p0.y + b * c0.y + c * c1.y + d * p1.y,
                a * p0.z + b * c0.z + c * c1.z + d * p1.z};
}

// p + v * (length / |v|); p itself when v has no length (both neighbours on one ray from p at the
// distances that cancel), which would otherwise divide by zero.
Vec3 Handle(const Vec3& p, const Vec3& v, float length) {
    const float size = Vec3Length(v);
    if (!(size > 0.0f)) return p;
    Vec3 out;
    Vec3Scale(&out, v, length / size);
    return *out.AddInPlace(p);
}

}  // namespace

void SplinePoint::ComputeControls(const Vec3& p, const Vec3* prev, const Vec3* next, float tension,
                                  Vec3* ctrlPrevOut, Vec3* ctrlNextOut, float* lengthOut) {
    *ctrlPrevOut = p;
    *ctrlNextOut = p;
    if (!prev && !next) return;
    Vec3 a{0, 0, 0}, b{0, 0, 0};
    if (prev) Vec3Sub(&a, *prev, p);
    if (next) Vec3Sub(&b, *next, p);
    if (!next) Vec3Scale(&b, a, -1.0f);
    if (!prev) Vec3Scale(&a, b, -1.0f);
    const float lenA = Vec3Length(a), lenB = Vec3Length(b);
    if (a.x == b.x && a.y == b.y && a.z == b.z) {
        // Both neighbours at one place: nudge one aside (keeping the lengths) so the tangent has a
        // direction.
        if (lenA != 0.0f) a.x += lenA * 0.0001f;
        else if (lenB != 0.0f) b.x += lenB * 0.0001f;
    }
    // Each side is added to the other's reverse at equal length, so the handles lie opposite each
    // other and the curve has no kink at p. With p at the origin, prev (-10,0,0), next (0,0,20)
    // and tension 0.333, d is (-10,0,-10) and e is (20,0,20), which puts the handles near
    // (-2.35,0,-2.35) and (4.71,0,4.71).
    if (lenA != 0.0f) {
        Vec3 d = b;
        // When next sits on p, b is zero and stays unscaled, so d is just a and the handle points
        // straight at prev.
        if (lenB > 0.0f) Vec3Scale(&d, b, -lenA / lenB);
        d.AddInPlace(a);
        *ctrlPrevOut = Handle(p, d, lenA * tension);
    }
    if (lenB != 0.0f) {
        Vec3 e = a;
        if (lenA > 0.0f) Vec3Scale(&e, a, -lenB / lenA);
        e.AddInPlace(b);
        *ctrlNextOut = Handle(p, e, lenB * tension);
    }
    if (lengthOut) *lengthOut = lenB;
}

Vec3 SplinePoint::Direction() const {
    Vec3 d;
    DirectionFromAngles(&d, rx, ry);
    return d;
}

Vec3 SplinePoint::PositionAt(const SplinePoint* next, float t) const {
    if (!next) return position;
    return Bezier(position, ctrlNext, next->ctrlPrev, next->position, t);
}

// Blending vectors instead of angles keeps a yaw step from 3.1 to -3.1 from swinging round through
// 0.
Vec3 SplinePoint::DirectionAt(const SplinePoint* next, float t) const {
    if (!next) return Direction();
    return Bezier(Direction(), dirCtrlNext, next->dirCtrlPrev, next->Direction(), t);
}

void SplinePoint::AnglesAt(const SplinePoint* next, float t, float* rxOut, float* ryOut) const {
    SphericalAngles(DirectionAt(next, t), rxOut, ryOut);
}

Mat34 SplinePoint::MatrixAt(const SplinePoint* next, float t) const {
    float pitch = 0.0f, yaw = 0.0f;
    AnglesAt(next, t, &pitch, &yaw);
    const float cp = FastCos(pitch), sp = FastSin(pitch);
    const float cy = FastCos(yaw), sy = FastSin(yaw);
    const Mat3 pitchMatrix = {{1, 0, 0, 0, cp, -sp, 0, sp, cp}};
    const Mat3 yawMatrix = {{cy, 0, sy, 0, 1, 0, -sy, 0, cy}};
    Mat34 out;
    Mat3Multiply(&out.rot, yawMatrix, pitchMatrix);
    out.pos = PositionAt(next, t);
    return out;
}

void SplinePath::Destroy() {
    for (SplinePoint* point : points) delete point;
    points.Clear();
}

SplinePoint* SplinePath::InsertPoint(int32_t index, const Vec3& position, float rx, float ry, bool recompute) {
    // Until ComputeTangents runs, the zero direction controls pull DirectionAt towards zero in
    // mid-segment. Pass recompute as false while adding many points and compute once at the end.
    auto* point = new SplinePoint{position, position, position, {0, 0, 0}, {0, 0, 0}, rx, ry, 0.0f};
    if (index < 0) index = 0;
    if (index >= points.count) points.Append(point);
    else points.Insert(index, &point);
    if (recompute) ComputeTangents();
    return point;
}

SplinePoint* SplinePath::AppendPoint(const Vec3& position, float rx, float ry, bool recompute) {
    return InsertPoint(points.count, position, rx, ry, recompute);
}

// The neighbours' handles and the previous point's segmentLength still refer to the freed point
// until ComputeTangents runs.
void SplinePath::RemovePoint(SplinePoint* point) {
    if (!point) return;
    points.RemoveAll(point);
    delete point;
}

void SplinePath::ComputeTangents() {
    const int32_t n = points.count;
    // With two points, both neighbours would be the same point, so the ends are mirrored instead.
    // The mirrored length of the last point then equals the way back, which keeps TotalLength
    // right for a closed pair.
    const bool wrap = closed && n > 2;
    for (int32_t i = 0; i < n; ++i) {
        SplinePoint* point = points[i];
        const SplinePoint* prev = i > 0 ? points[i - 1] : wrap ? points[n - 1] : nullptr;
        const SplinePoint* next = i + 1 < n ? points[i + 1] : wrap ? points[0] : nullptr;
        SplinePoint::ComputeControls(point->position, prev ? &prev->position : nullptr,
                                     next ? &next->position : nullptr, tension, &point->ctrlPrev, &point->ctrlNext,
                                     &point->segmentLength);
        const Vec3 d = point->Direction();
        Vec3 prevDirection{0, 0, 0}, nextDirection{0, 0, 0};
        if (prev) prevDirection = prev->Direction();
        if (next) nextDirection = next->Direction();
        // Treats the unit directions as positions; the null length keeps segmentLength as the
        // position pass set it.
        SplinePoint::ComputeControls(d, prev ? &prevDirection : nullptr, next ? &nextDirection : nullptr, tension,
                                     &point->dirCtrlPrev, &point->dirCtrlNext, nullptr);
    }
}

float SplinePath::TotalLength() const {
    if (points.count == 0) return 0.0f;
    // The last point of an open path holds a mirrored length that must not count: points at 0, 10
    // and 30 on one axis store 10, 20 and 20, and the total is 30.
    const int32_t last = closed ? points.count : points.count - 1;
    float total = 0.0f;
    for (int32_t i = 0; i < last; ++i) total += points[i]->segmentLength;
    return total;
}

const SplinePoint* SplinePath::NextOf(int32_t i) const {
    if (i < 0 || i >= points.count) return nullptr;
    if (i + 1 < points.count) return points[i + 1];
    return closed ? points[0] : nullptr;
}

void SplinePath::Draw(int steps, int32_t highlighted) const {
    for (int32_t i = 0; i < points.count; ++i) {
        const SplinePoint* next = NextOf(i);
        if (!next) break;
        const SplinePoint* point = points[i];
        const uint32_t curve = i == highlighted ? kCurveHighlight : kCurveColour;
        const uint32_t tick = i == highlighted ? kTickHighlight : kTickColour;
        Vec3 current = point->position;
        // With steps = 4, t runs 0.25, 0.5, 0.75, 1, so the last line ends on the next point. Zero
        // or fewer steps draw nothing and never reach the division.
        for (int j = 1; j <= steps; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(steps);
            Vec3 tip;
            Vec3Scale(&tip, point->DirectionAt(next, t), kTickLength);
            tip.AddInPlace(current);
            DrawLine3D(current, tip, tick);
            const Vec3 to = point->PositionAt(next, t);
            DrawLine3D(current, to, curve);
            current = to;
        }
    }
}
