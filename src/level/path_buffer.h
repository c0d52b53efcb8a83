#pragma once
// Paths on a walkable area: a fixed-capacity buffer of points, each tagged with the triangle through
// which the path leaves it. Buffers never grow, so searching and walking allocate nothing.

#include <cstdint>

#include "foundation/math/vector.h"

struct AreaTriangle;

struct PathPoint {
    float x, y, z;
    AreaTriangle* triangle;

    Vec3 Point() const { return Vec3{x, y, z}; }
};

// One allocation: this header followed by capacity points (zeroed when made).
struct PathBuffer {
    int32_t count;
    int32_t capacity;
    PathPoint* points;

    // A capacity below 2 becomes 2: every path has a start and an end. Throws when memory runs out.
    static PathBuffer* Create(int32_t capacity);
    // Null allowed.
    static void Free(PathBuffer* buffer);

    bool IsFull() const { return count >= capacity; }
    // False, and nothing stored, when the buffer is full.
    bool Append(const PathPoint& point) {
        if (IsFull()) return false;
        points[count++] = point;
        return true;
    }
};

// The route search's scratch buffer, in which raw paths are built and from which SmoothPath reads:
// start-up points it at the first of its buffers.
extern PathBuffer* routeScratchPath;
