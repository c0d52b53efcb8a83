#pragma once
// Exact geometric tests for hits, picking, areas and triggers: point in a ground polygon, distances
// between segments, points and capsules, a line against a flat-capped cylinder, oriented boxes.
// Single precision throughout; every square root is FastSqrt.

#include "foundation/math/matrix.h"

// The points origin + t direction: t in 0..1 for a segment (the direction carries the length),
// t >= 0 for a ray.
struct Segment {
    Vec3 origin;
    Vec3 direction;
};

// The solid around the axis segment centre - axis length/2 .. centre + axis length/2.
struct Capsule {
    Vec3 centre;
    Vec3 axis;     // unit length
    float length;  // the whole axis segment
    float radius;

    // Distance from the segment to the capsule's surface; negative when the segment passes inside.
    float DistanceToSegment(const Segment& segment) const;
};

struct OrientedBox {
    Vec3 centre;
    Vec3 axes[3];  // unit vectors
    float halfExtents[3];

    // An axis-aligned box.
    void FromCorners(const Vec3& min, const Vec3& max);
    // The eight corners of a transformed box, ordered (min x, min y, min z), (min x, min y, max z),
    // (max x, min y, max z), (max x, min y, min z), then the same four at max y.
    void FromBoxCorners(const Vec3 corners[8]);
    // The local box min..max (taken to be centred on its origin) placed by the transform; the
    // local edges x, y, z become the axes in the order x, z, -y.
    void FromTransform(const Mat34& transform, const Vec3& min, const Vec3& max);
};

// Ground-plane polygons: count points of two floats (x, y) each, closed from the last point back to
// the first. Points on a horizontal edge count as inside; of the other edges, the left ones do.
bool PointInPolygon(float x, float y, const float* const* points, int count);
// The crossing rule alone: bottom edges count as inside, top edges not.
bool PointInPolygonCrossing(float x, float y, const float* const* points, int count);

// Squared distance between the closest points first(s) and second(t), s and t in 0..1, stored
// where the addresses are not null.
float SegmentDistance(const Segment& first, const Segment& second, float* s, float* t);
// Squared distance from point to the segment, and the segment parameter of the closest point.
float PointSegmentDistance(const Vec3& point, const Segment& segment, float* t);

// Parameters (0, 1 or 2, in units of direction, any sign) where the line origin + t direction
// enters or leaves the cylinder of the capsule's radius and length with flat caps.
int RayHitTest(const Vec3& origin, const Vec3& direction, const Capsule& capsule, float hits[2]);
// The segment's first hit at a parameter in 0..1 (a start inside takes the exit): the hit count,
// or 0 when there is none or, with bestDistance given, when the hit lies farther from the origin
// than the squared distance it holds; otherwise bestDistance takes the new squared distance and
// point receives the hit. Without bestDistance only the count is answered: point stays as it was.
int RayHitPoint(const Segment& segment, const Capsule& capsule, Vec3* point, float* bestDistance);

// Separating-axis tests.
bool OrientedBoxOverlap(const OrientedBox& a, const OrientedBox& b);
// True when the half-line from ray.origin along ray.direction (any length) meets the box.
bool RayHitsBox(const Segment& ray, const OrientedBox& box);

// Sum of dx * dy over consecutive (x, y) pairs, divided by the square of the whole x span; the
// slope for two points, 0 for fewer. pairs holds 2 * count floats.
float CurveSlopeSum(const float* pairs, int count);
