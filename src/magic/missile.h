#pragma once
// The missile: a shot that flies from its shooter and hurts what it meets. Stand-in until magic
// lands: the values the shooters give each shot and the launch they ask for. It never flies.

#include <cstdint>

#include "characters/dynamic_object.h"
#include "foundation/vector.h"

class Missile : public DynamicObject {
public:
    GameObject* Clone() override;
    // Sets up the flight from the point to the aim; false when no flight can be set up.
    virtual bool Launch(const Vec3& from, const Vec3& to, int32_t a, int32_t b);
    // The actor's shot at the target object (or none); the stand-in launches as the shooter's id.
    bool Launch(const Vec3& from, const Vec3& to, DynamicObject* target, DynamicObject* shooter);

    float maxLife = 0.0f;      // "mxlf"
    float speed = 0.0f;        // "spee"
    float currentSpeed = 0.0f;
    float angle = 0.0f;        // "ang", saved as "mxan"
    Vec3 origin = {0.0f, 0.0f, 0.0f};  // "posO"
    int32_t weaponType = 0;    // "wpnT"
    uint32_t targetMask = 0;   // "targ"
    float damage = 0.0f;       // "dam"
    uint8_t positionFix[2] = {0, 0};  // "poFi": ground shot, launched by a wall
    // The shooter's link, its weapon-hit skills and the aim angles a weapon reads (stand-ins until
    // magic lands).
    int32_t shooterId = 0;
    int32_t targetId = 0;
    int32_t skillIds[8] = {};
    int32_t skillCount = 0;
    Vec3 segmentStart = {0.0f, 0.0f, 0.0f};
    float aimAngles[2] = {0.0f, 0.0f};  // degrees: normal and extended range; 0 aims at the target
};

// The object as a missile when it is one, else null.
Missile* AsMissile(GameObject* object);
