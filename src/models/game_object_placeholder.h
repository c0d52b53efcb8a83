#pragma once
// Stand-in for the root class of placed objects until scene objects land: the position that the
// camera follows.

#include "foundation/vector.h"

class GameObject {
public:
    virtual ~GameObject() = default;

    // Copies the object's position into out.
    virtual Vec3& GetPosition(Vec3& out) {
        out = position;
        return out;
    }

    Vec3 position = {0.0f, 0.0f, 0.0f};
};
