#pragma once
// The one segment-against-triangle test of the program: walkable areas, the navigation map, picking,
// terrain and model code all use it, so every caller agrees on what counts as a hit.

#include "foundation/math/vector.h"

// Whether the segment p0-p1 crosses the triangle a, b, c. The plane's normal is (b - a) x (c - b);
// the two ends must lie on sides of different sign bit (a zero distance counts as positive, so a
// segment that only touches the plane with its other end on the positive side is no hit, nor is one
// lying in the plane). The crossing point is written to hit before the inside test, so hit changes
// even on a miss. The point is inside when, for the edges a-b, b-c, c-a, its outward distance
// ((edge x n) . (hit - edge start)) is below tolerance: with 0, a point on an edge is outside.
bool IntersectSegmentTriangle(Vec3* hit, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p0,
                              const Vec3& p1, float tolerance);
