#pragma once
// Stand-in for the missile until magic lands: the values a missile generator gives each shot and
// the launch it asks for. It never flies: Launch answers false.

#include <cstdint>

#include "characters/dynamic_object.h"
#include "foundation/vector.h"

class Missile : public DynamicObject {
public:
    GameObject* Clone() override;
    // Sets up the flight from the point to the aim; false when no flight can be set up.
    virtual bool Launch(const Vec3& from, const Vec3& to, int32_t a, int32_t b);

    float maxLife = 0.0f;      // "mxlf"
    float speed = 0.0f;        // "spee"
    float currentSpeed = 0.0f;
    float angle = 0.0f;        // "ang", saved as "mxan"
    Vec3 origin = {0.0f, 0.0f, 0.0f};  // "posO"
    int32_t weaponType = 0;    // "wpnT"
    uint32_t targetMask = 0;   // "targ"
    float damage = 0.0f;       // "dam"
    uint8_t positionFix[2] = {0, 0};  // "poFi": ground shot, launched by a wall
};

// The object as a missile when it is one, else null.
Missile* AsMissile(GameObject* object);
