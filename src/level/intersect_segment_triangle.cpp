/*
 * Finds where the segment meets the triangle's plane from the signed distances of its two ends,
 * then accepts the point only if EdgeSide keeps it below tolerance for each of the three edges.
 */
#include "level/intersect_segment_triangle.h"

#include <cmath>

namespace {

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Outward distance of p from the edge start..end, scaled by the edge's and the normal's lengths.
float EdgeSide(const Vec3& start, const Vec3& end, const Vec3& normal, const Vec3& p) {
    Vec3 edge, outward, rel;
    Vec3Sub(&edge, end, start);
    Vec3Cross(&outward, edge, normal);
    return Dot(outward, *Vec3Sub(&rel, p, start));
}

}  // namespace

bool IntersectSegmentTriangle(Vec3* hit, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p0,
                              const Vec3& p1, float tolerance) {
    Vec3 ab, bc, n;
    Vec3Cross(&n, *Vec3Sub(&ab, b, a), *Vec3Sub(&bc, c, b));
    const float planeOffset = Dot(n, a);
    const float d0 = Dot(n, p0) - planeOffset;
    const float d1 = Dot(n, p1) - planeOffset;
    // The equality test also catches 0 against -0, whose sign bits differ but whose difference
    // would be a zero divisor.
    if (d0 == d1 || std::signbit(d0) == std::signbit(d1)) return false;
    // With d0 = 3 and d1 = -1, t is 3 / 4: the hit lies three quarters of the way to p1.
    const float t = d0 / (d0 - d1);
    hit->Set(p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t, p0.z + (p1.z - p0.z) * t);
    return EdgeSide(a, b, n, *hit) < tolerance && EdgeSide(b, c, n, *hit) < tolerance &&
           EdgeSide(c, a, n, *hit) < tolerance;
}
