#pragma once
// Stand-ins for the level services that shutdown calls until the level subsystem lands.

class QuadTree {
public:
    // Frees the shared node pool of the object quadtree.
    static void FreeNodePool() {}
};
