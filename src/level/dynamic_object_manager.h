#pragma once
// Stand-in for the dynamic-object registry until it lands: the object list, the grid size and the
// calls the location makes.

#include <cstdint>
#include <vector>

class DynamicObject;
class Location;

class DynamicObjectManager {
public:
    explicit DynamicObjectManager(Location* owner) : location(owner) {}

    // Sizes the quadtree of 250-unit cells; this stand-in keeps the size only.
    void SetGrid(int32_t columns, int32_t rows) {
        cellsX = columns;
        cellsZ = rows;
    }
    // Deletes the registered objects; the stand-in registers none.
    void Clear() { objects.clear(); }

    std::vector<DynamicObject*> objects;  // sorted by id
    Location* location;  // the owner
    int32_t cellsX = 0;
    int32_t cellsZ = 0;
};
