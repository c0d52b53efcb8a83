#pragma once
// Stand-in for the spell until magic lands: the cast the GUI asks for on a right click. It casts
// nothing and answers false.

#include <cstdint>
#include <vector>

#include "foundation/vector.h"

class Actor;
class GameObject;
class Location;

class Spell {
public:
    virtual ~Spell() = default;
    // Casts the spell from the caster at the target, the points or along the path (each may be
    // none) at the level (0: the spell's own); true when the cast was accepted.
    virtual bool Cast(Actor* caster, GameObject* target, const Vec3* point, const Vec3* point2, const void* path,
                      int32_t level);

    // Stand-in until spell indicators land: draws the spell's route indicator along the path
    // (node positions) from start to end, once per frame while the location draws; draws nothing.
    void DrawIndicator(const std::vector<Vec3>& path, const Vec3& start, const Vec3& end, int flag,
                       Location* location);
};
