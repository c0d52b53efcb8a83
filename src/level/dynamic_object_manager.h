#pragma once
// Stand-in for the dynamic object manager until level objects land: the object list, the grid size,
// the calls the location makes, and a radius query that finds nothing unless a test gives it an
// answer of its own.

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/dyn_array.h"
#include "foundation/vector.h"

class DynamicObject;
class GameObject;
class Location;

class DynamicObjectManager {
public:
    using RadiusFilter = bool (*)(DynamicObject* object, void* user);
    using RadiusAnswer = std::function<int(const Vec3& point, float radius, float heightBand, uint32_t kindMask,
                                           uint32_t stateMask)>;

    explicit DynamicObjectManager(Location* owner) : location(owner) {}

    // The number of dynamic objects within radius of point (and heightBand in height) whose kind
    // and state share bits with the masks.
    int FindInRadius(const Vec3& point, float radius, float heightBand, uint32_t kindMask, uint32_t stateMask,
                     DynArray<DynamicObject*>* list, GameObject* excluded, DynamicObject** nearest,
                     bool subtractRadius, RadiusFilter filter, void* user) {
        (void)list, (void)excluded, (void)nearest, (void)subtractRadius, (void)filter, (void)user;
        return radiusAnswer ? radiusAnswer(point, radius, heightBand, kindMask, stateMask) : 0;
    }
    // Sizes the quadtree of 250-unit cells; this stand-in keeps the size only.
    void SetGrid(int32_t columns, int32_t rows) {
        cellsX = columns;
        cellsZ = rows;
    }
    // Deletes the registered objects; the stand-in registers none.
    void Clear() { objects.clear(); }

    std::vector<DynamicObject*> objects;  // sorted by id
    Location* location;                   // the owner
    int32_t cellsX = 0;
    int32_t cellsZ = 0;
    RadiusAnswer radiusAnswer;  // tests only
};
