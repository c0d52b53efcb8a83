/*
 * Computes distances, crossings and overlaps of segments, cylinders, boxes and polygons by solving
 * each case directly, with no state kept between calls. The capsule distance reduces to
 * SegmentDistance against the axis, and RayHitPoint chooses among the parameters that RayHitTest
 * finds. The box builders fill the unit axes and half extents onto which the two box tests
 * project.
 */
#include "foundation/math/collision.h"

#include <cmath>
#include <initializer_list>

#include "foundation/math/fast_math.h"

namespace {

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Squared distance between first(s) and second(t) from the terms of the quadratic; rounding can
// leave a tiny negative, hence the absolute value.
float QuadraticDistance(float s, float t, float a00, float a01, float a11, float b0, float b1, float c) {
    // This is |diff + s d0 - t d1| squared, multiplied out. a01 and b1 already carry the minus
    // sign of d1, and the mixed term is split over both brackets.
    return std::fabs(s * (a00 * s + a01 * t + 2.0f * b0) + t * (a01 * s + a11 * t + 2.0f * b1) + c);
}

// Unit axes and half extents from three edge vectors. A flat box (one zero edge) still needs its
// face normal as a separating axis, so that axis becomes the normal of the other two; further zero
// edges contribute nothing to the tests and are left as zero vectors.
void SetAxesFromEdges(OrientedBox* box, Vec3 edges[3]) {
    int zero = -1, zeros = 0;
    for (int i = 0; i < 3; ++i) {
        float length;
        Vec3NormalizeWithLength(&edges[i], &length);
        box->axes[i] = edges[i];
        box->halfExtents[i] = length * 0.5f;
        if (length == 0.0f) {
            zero = i;
            ++zeros;
        }
    }
    if (zeros == 1) {
        // The sign of this normal does not matter, since the box tests take absolute values of
        // projections. Its half extent stays 0.
        Vec3Cross(&box->axes[zero], box->axes[(zero + 1) % 3], box->axes[(zero + 2) % 3]);
        Vec3Normalize(&box->axes[zero]);
    }
}

}  // namespace

bool PointInPolygon(float x, float y, const float* const* points, int count) {
    if (count < 3) return false;
    bool inside = false;
    for (int i = 0; i < count; ++i) {
        const float* a = points[i];
        const float* b = points[i + 1 < count ? i + 1 : 0];
        float xi = a[0], yi = a[1], xj = b[0], yj = b[1];
        // Each edge is half-open in y, so a shared corner is not counted twice: with edges 0..2
        // and 2..5, y = 2 belongs to the second only. It also keeps horizontal edges out of the
        // division below.
        if ((yi <= y && y < yj) || (yj <= y && y < yi)) {
            // Where the edge meets height y: for (0, 0) to (4, 2) and y = 1 this is 2, so x = 1
            // toggles and x = 2 does not.
            float crossing = xi + (xj - xi) * (y - yi) / (yj - yi);
            if (x < crossing) inside = !inside;
        }
        if (yi == yj && y == yi && ((xi <= x && x <= xj) || (xj <= x && x <= xi))) return true;
    }
    return inside;
}

bool PointInPolygonCrossing(float x, float y, const float* const* points, int count) {
    bool inside = false;
    // j trails i by one and starts at the last point, so the first round handles the closing edge.
    for (int i = 0, j = count - 1; i < count; j = i++) {
        float xi = points[i][0], yi = points[i][1], xj = points[j][0], yj = points[j][1];
        // The comparison x < crossing multiplied by yj - yi, which avoids the division. That
        // factor is negative on a falling edge, so the comparison turns round there.
        float lhs = (y - yi) * (xj - xi);
        float rhs = (x - xi) * (yj - yi);
        if (yi <= y && y < yj) {
            if (lhs > rhs) inside = !inside;
        } else if (yj <= y && y < yi) {
            if (lhs < rhs) inside = !inside;
        }
    }
    return inside;
}

float PointSegmentDistance(const Vec3& point, const Segment& segment, float* tOut) {
    Vec3 diff;
    Vec3Sub(&diff, point, segment.origin);
    const Vec3& dir = segment.direction;
    // Still scaled by the squared length, so both ends are settled without dividing. A direction
    // of zero length gives 0 and takes the first branch.
    float t = Dot(diff, dir);
    if (t <= 0.0f) {
        t = 0.0f;
    } else {
        float lengthSquared = Dot(dir, dir);
        if (t >= lengthSquared) {
            t = 1.0f;
            diff.SubInPlace(dir);
        } else {
            t /= lengthSquared;
            // diff now runs from the closest point to the given one. With direction (4, 0, 0) and
            // diff (2, 3, 0), t goes from 8 to 8 / 16 = 0.5, diff becomes (0, 3, 0) and the result
            // is 9.
            diff.Set(diff.x - t * dir.x, diff.y - t * dir.y, diff.z - t * dir.z);
        }
    }
    if (tOut) *tOut = t;
    return Dot(diff, diff);
}

float SegmentDistance(const Segment& first, const Segment& second, float* sOut, float* tOut) {
    const Vec3& d0 = first.direction;
    const Vec3& d1 = second.direction;
    Vec3 diff;
    Vec3Sub(&diff, first.origin, second.origin);
    float a00 = Dot(d0, d0);
    float a01 = -Dot(d0, d1);
    float a11 = Dot(d1, d1);

    // A segment of zero length is a point: the closest point on the other one is the answer (the
    // parallel rules below would pick the other segment's start).
    if (a00 == 0.0f || a11 == 0.0f) {
        // The parameter of the segment that is a point is not written by the call and stays 0.
        float s = 0.0f, t = 0.0f;
        float result = a00 == 0.0f ? PointSegmentDistance(first.origin, second, &t)
                                   : PointSegmentDistance(second.origin, first, &s);
        if (sOut) *sOut = s;
        if (tOut) *tOut = t;
        return result;
    }

    float b0 = Dot(d0, diff);
    float b1 = -Dot(d1, diff);
    float c = Dot(diff, diff);
    // The product of both squared lengths and the squared sine of the angle between them, so it
    // approaches zero as the segments become parallel.
    float det = std::fabs(a00 * a11 - a01 * a01);
    float s, t;

    if (det >= 1e-6f) {
        // Both derivatives of the quadratic are zero here: a00 s + a01 t + b0 = 0 and a01 s + a11
        // t + b1 = 0.
        s = (a01 * b1 - a11 * b0) / det;
        t = (a01 * b0 - a00 * b1) / det;
        if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f) {
            // The minimum lies on the border of the unit square: the best of the four edges, each
            // the one-variable minimum clamped to 0..1.
            const float candidates[4][2] = {
                {0.0f, Clamp01(-b1 / a11)},
                {1.0f, Clamp01(-(a01 + b1) / a11)},
                {Clamp01(-b0 / a00), 0.0f},
                {Clamp01(-(a01 + b0) / a00), 1.0f},
            };
            float best = 0.0f;
            for (int i = 0; i < 4; ++i) {
                float d = QuadraticDistance(candidates[i][0], candidates[i][1], a00, a01, a11, b0, b1, c);
                if (i == 0 || d < best) {
                    best = d;
                    s = candidates[i][0];
                    t = candidates[i][1];
                }
            }
        }
    } else if (a01 > 0.0f) {  // parallel, opposite directions
        // b0 >= 0 means the first segment starts level with or past the second's start along d0.
        // The second runs the other way, so the two starts are closest.
        if (b0 >= 0.0f) {
            s = 0.0f;
            t = 0.0f;
        } else if (-b0 <= a00) {
            s = -b0 / a00;
            t = 0.0f;
        } else {
            s = 1.0f;
            // The second starts beyond the first's end and runs back toward it. On a line, 0 to 2
            // against 5 to 1 gives a00 = 4, b0 = -10, a01 = 8, so m = -6 and t = 0.75, which is
            // the point 2.
            float m = a00 + b0;
            t = -m >= a01 ? 1.0f : -m / a01;
        }
    } else {  // parallel, same direction
        if (-b0 >= a00) {
            s = 1.0f;
            t = 0.0f;
        } else if (b0 <= 0.0f) {
            s = -b0 / a00;
            t = 0.0f;
        } else {
            s = 0.0f;
            // The first starts after the second's start. For 3 to 5 against 0 to 4, b0 = 6 and a01
            // = -8 give t = 0.75, the point 3; a start past the second's end takes t = 1.
            t = b0 >= -a01 ? 1.0f : -b0 / a01;
        }
    }

    if (sOut) *sOut = s;
    if (tOut) *tOut = t;
    return QuadraticDistance(s, t, a00, a01, a11, b0, b1, c);
}

float Capsule::DistanceToSegment(const Segment& segment) const {
    Segment axisSegment;
    Vec3Scale(&axisSegment.direction, axis, length);
    Vec3 half;
    Vec3Sub(&axisSegment.origin, centre, *Vec3Scale(&half, axis, length / 2.0f));
    // SegmentDistance answers a square, hence the root. Distance to an axis segment gives round
    // ends, so this shape reaches farther at the ends than the flat-capped cylinder of RayHitTest.
    return FastSqrt(SegmentDistance(axisSegment, segment, nullptr, nullptr)) - radius;
}

int RayHitTest(const Vec3& origin, const Vec3& direction, const Capsule& capsule, float hits[2]) {
    // A frame U, V, W around the axis W.
    const Vec3& w = capsule.axis;
    Vec3 u;
    // u is built from z and the larger of x and y, so its length can vanish only when the whole
    // axis is zero.
    if (std::fabs(w.y) > std::fabs(w.x)) {
        float len = FastSqrt(w.y * w.y + w.z * w.z);
        u.Set(0.0f, w.z / len, -w.y / len);
    } else {
        float len = FastSqrt(w.x * w.x + w.z * w.z);
        if (len == 0.0f) return 0;  // no axis, no cylinder
        u.Set(-w.z / len, 0.0f, w.x / len);
    }
    Vec3 v;
    Vec3Cross(&v, w, u);

    // In this frame the cylinder stands upright on the origin: the caps are planes of constant z
    // and the wall is a circle in x and y.
    Vec3 dir = {Dot(u, direction), Dot(v, direction), Dot(w, direction)};
    float length = FastSqrt(Dot(dir, dir));
    if (!(length > 1e-6f)) return 0;  // a line without a direction meets nothing
    // With unit length, the limits on dir.z below depend on the angle alone; the hits are
    // converted back at the end.
    dir.Set(dir.x / length, dir.y / length, dir.z / length);

    Vec3 d;
    Vec3Sub(&d, origin, capsule.centre);
    const Vec3 p = {Dot(u, d), Dot(v, d), Dot(w, d)};
    const float h = capsule.length / 2.0f;
    const float r2 = capsule.radius * capsule.radius;
    int count = 0;

    const double dz = std::fabs(dir.z);
    if (dz >= 1.0 - 1e-12) {  // along the axis: both caps or nothing
        if (p.x * p.x + p.y * p.y <= r2) {
            // The hits are not sorted: p.z = -5, h = 1 and dir.z = 1 give 6, then 4. A caller that
            // wants the nearer one has to compare.
            hits[0] = (h - p.z) / dir.z;
            hits[1] = (-h - p.z) / dir.z;
            count = 2;
        }
    } else {
        const float a = dir.x * dir.x + dir.y * dir.y;
        const float b = p.x * dir.x + p.y * dir.y;
        const float c = p.x * p.x + p.y * p.y - r2;
        // The wall equation is a t^2 + 2 b t + c = 0 with b already halved, so the roots are (-b
        // +- root) / a without the usual 4 and 2.
        const float disc = b * b - a * c;
        if (dz <= 1e-12) {  // across the axis: the side wall between the cap planes
            if (std::fabs(p.z) <= h) {
                if (disc > 0.0f) {
                    float root = FastSqrt(disc);
                    hits[0] = (-b - root) / a;
                    hits[1] = (-b + root) / a;
                    count = 2;
                } else if (disc == 0.0f) {
                    hits[0] = -b / a;
                    count = 1;
                }
            }
        } else {
            const float t1 = (h - p.z) / dir.z;
            const float t2 = (-h - p.z) / dir.z;
            for (float tc : {t1, t2}) {
                float x = p.x + tc * dir.x;
                float y = p.y + tc * dir.y;
                // A cap plane counts only where the line crosses it within the radius.
                if (x * x + y * y <= r2) hits[count++] = tc;
            }
            if (count < 2 && disc >= 0.0f) {
                const float low = t1 < t2 ? t1 : t2;
                const float high = t1 < t2 ? t2 : t1;
                auto wall = [&](float tw) {
                    // Between the two cap parameters the line is between the cap planes, so the
                    // wall exists there. The count check keeps a line through a rim, which meets
                    // cap and wall at once, from writing past hits[1].
                    if (count < 2 && tw >= low && tw <= high) hits[count++] = tw;
                };
                if (disc > 0.0f) {
                    float root = FastSqrt(disc);
                    wall((-b - root) / a);
                    wall((-b + root) / a);
                } else {
                    wall(-b / a);
                }
            }
        }
    }

    // Distances along the unit direction become multiples of the caller's: with a direction of
    // length 2, distance 6 becomes 3.
    const float scale = 1.0f / length;
    for (int i = 0; i < count; ++i) hits[i] *= scale;
    return count;
}

int RayHitPoint(const Segment& segment, const Capsule& capsule, Vec3* point, float* bestDistance) {
    float hits[2];
    int count = RayHitTest(segment.origin, segment.direction, capsule, hits);
    if (count == 0) return 0;
    float t = hits[0];
    // Hits of -2 and 0.5 mean a start inside, and 0.5 is taken. When only hits[0] is ahead, or
    // neither is, hits[0] stands and the range check decides.
    if (count == 2) {
        if (hits[0] >= 0.0f && hits[1] >= 0.0f)
            t = hits[0] < hits[1] ? hits[0] : hits[1];
        else if (hits[1] >= 0.0f)
            t = hits[1];
    }
    if (!(t >= 0.0f) || t > 1.0f) return 0;
    if (!bestDistance) return count;
    Vec3 offset;
    Vec3Scale(&offset, segment.direction, t);
    const float distance = Dot(offset, offset);
    // Passing the same bestDistance for several capsules keeps the nearest hit, so it must hold a
    // limit before the first call. An equal distance passes and replaces the earlier hit.
    if (distance > *bestDistance) return 0;
    *bestDistance = distance;
    Vec3Add(point, segment.origin, offset);
    return count;
}

void OrientedBox::FromCorners(const Vec3& min, const Vec3& max) {
    // min must not exceed max on any axis, as a negative half extent would shrink the reach summed
    // in the box tests.
    halfExtents[0] = (max.x - min.x) / 2.0f;
    halfExtents[1] = (max.y - min.y) / 2.0f;
    halfExtents[2] = (max.z - min.z) / 2.0f;
    centre.Set(min.x + halfExtents[0], min.y + halfExtents[1], min.z + halfExtents[2]);
    axes[0].Set(1, 0, 0);
    axes[1].Set(0, 1, 0);
    axes[2].Set(0, 0, 1);
}

void OrientedBox::FromBoxCorners(const Vec3 corners[8]) {
    Vec3 edges[3];
    // Corner 1 is shared by all three edges, which run along local z, y and x in that order.
    Vec3Sub(&edges[0], corners[0], corners[1]);
    Vec3Sub(&edges[1], corners[5], corners[1]);
    Vec3Sub(&edges[2], corners[2], corners[1]);
    SetAxesFromEdges(this, edges);
    // Corners 0 and 6 are diagonally opposite, so their midpoint is the centre.
    Vec3Add(&centre, corners[0], corners[6]);
    centre.Scale(0.5f);
}

void OrientedBox::FromTransform(const Mat34& transform, const Vec3& min, const Vec3& max) {
    Vec3 size;
    Vec3Sub(&size, max, min);
    Vec3 edges[3] = {{size.x, 0, 0}, {0, 0, size.y}, {0, -size.z, 0}};
    // The edges are turned before they are measured, so any scale in the matrix ends up in the
    // half extents.
    for (Vec3& edge : edges) transform.rot.Transform(&edge);
    SetAxesFromEdges(this, edges);
    centre = transform.pos;
}

bool OrientedBoxOverlap(const OrientedBox& a, const OrientedBox& b) {
    Vec3 between;
    Vec3Sub(&between, b.centre, a.centre);
    auto separates = [&](const Vec3& axis) {
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += a.halfExtents[i] * std::fabs(Dot(axis, a.axes[i]));
            rb += b.halfExtents[i] * std::fabs(Dot(axis, b.axes[i]));
        }
        // The axis need not be unit length, since both sides grow with it. Touching is overlap:
        // half extents of 1 with centres 2 apart give 2 > 2, which is false.
        return std::fabs(Dot(axis, between)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separates(a.axes[i]) || separates(b.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Vec3 axis;
            // Parallel edges give a zero cross product; then 0 > 0 is false and the axis separates
            // nothing.
            if (separates(*Vec3Cross(&axis, a.axes[i], b.axes[j]))) return false;
        }
    return true;
}

bool RayHitsBox(const Segment& ray, const OrientedBox& box) {
    Vec3 d;
    Vec3Sub(&d, ray.origin, box.centre);
    const float* e = box.halfExtents;
    float along[3];
    for (int i = 0; i < 3; ++i) {
        float offset = Dot(d, box.axes[i]);
        along[i] = Dot(ray.direction, box.axes[i]);
        // Outside this slab and moving away from it.
        if (std::fabs(offset) > e[i] && offset * along[i] >= 0.0f) return false;
    }
    Vec3 w;
    // The remaining candidates are the ray direction crossed with each box axis. Both sides scale
    // with the direction, so it needs no normalising, and a line that just grazes an edge still
    // hits.
    Vec3Cross(&w, ray.direction, d);
    float f0 = std::fabs(along[0]), f1 = std::fabs(along[1]), f2 = std::fabs(along[2]);
    if (std::fabs(Dot(w, box.axes[0])) > e[1] * f2 + e[2] * f1) return false;
    if (std::fabs(Dot(w, box.axes[1])) > e[0] * f2 + e[2] * f0) return false;
    if (std::fabs(Dot(w, box.axes[2])) > e[0] * f1 + e[1] * f0) return false;
    return true;
}

float CurveSlopeSum(const float* pairs, int count) {
    if (count < 2) return 0.0f;
    float sum = 0.0f;
    for (int i = 1; i < count; ++i)
        sum += (pairs[2 * i] - pairs[2 * i - 2]) * (pairs[2 * i + 1] - pairs[2 * i - 1]);
    float span = pairs[2 * (count - 1)] - pairs[0];
    // The curves come from data; a curve without an x span has no slope.
    if (span == 0.0f) return 0.0f;
    // For (0, 0), (1, 2), (3, 4) the sum is 1 * 2 + 2 * 2 = 6 and the span 3, giving 6 / 9.
    return sum / (span * span);
}
