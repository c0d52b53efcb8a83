#pragma once
// Stand-ins for the navigation services that start-up and shutdown call until the level subsystem
// lands.

#include <cstddef>
#include <vector>

// A buffer of path points for the path search.
struct PathBuffer {
    struct Point {
        float x, y, z;
    };
    std::vector<Point> points;  // reserved to the capacity
};

PathBuffer* NewPathBuffer(int capacity);
// Null allowed.
void FreePathBuffer(PathBuffer* buffer);

class QuadTree {
public:
    // Frees the shared node pool of the object quadtree.
    static void FreeNodePool() {}
};
