/*
 * Copies a missile's shot values into a new object and refuses each launch, so a caller must be
 * ready for false.
 */
#include "magic/missile_placeholder.h"

GameObject* Missile::Clone() {
    auto* copy = new Missile;
    // The base values come first, then the missile's own fields one by one.
    copy->CopyFrom(*this);
    copy->maxLife = maxLife;
    copy->speed = speed;
    copy->currentSpeed = currentSpeed;
    copy->angle = angle;
    copy->origin = origin;
    copy->weaponType = weaponType;
    copy->targetMask = targetMask;
    copy->damage = damage;
    copy->fxScale = fxScale;
    return copy;
}

bool Missile::Launch(const Vec3& /*from*/, const Vec3& /*to*/, int32_t /*a*/, int32_t /*b*/) { return false; }

Missile* AsMissile(GameObject* object) { return dynamic_cast<Missile*>(object); }
