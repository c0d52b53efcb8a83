#pragma once
// Stand-in for the dynamic object manager until level objects land: the radius query finds nothing
// unless a test gives it an answer of its own.

#include <cstdint>
#include <functional>

#include "foundation/dyn_array.h"
#include "foundation/vector.h"

class DynamicObject;
class GameObject;

class DynamicObjectManager {
public:
    using RadiusFilter = bool (*)(DynamicObject* object, void* user);
    using RadiusAnswer = std::function<int(const Vec3& point, float radius, float heightBand, uint32_t kindMask,
                                           uint32_t stateMask)>;

    // The number of dynamic objects within radius of point (and heightBand in height) whose kind
    // and state share bits with the masks.
    int FindInRadius(const Vec3& point, float radius, float heightBand, uint32_t kindMask, uint32_t stateMask,
                     DynArray<DynamicObject*>* list, GameObject* excluded, DynamicObject** nearest,
                     bool subtractRadius, RadiusFilter filter, void* user) {
        (void)list, (void)excluded, (void)nearest, (void)subtractRadius, (void)filter, (void)user;
        return radiusAnswer ? radiusAnswer(point, radius, heightBand, kindMask, stateMask) : 0;
    }

    RadiusAnswer radiusAnswer;  // tests only
};
