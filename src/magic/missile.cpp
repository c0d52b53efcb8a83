/*
 * Copies a missile's values and notes the ids and start of a shot, but sets up no flight: both
 * Launch calls end in false, so callers must treat the shot as not launched.
 */
#include "magic/missile.h"

GameObject* Missile::Clone() {
    auto* copy = new Missile;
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
    copy->aimAngles[0] = aimAngles[0];
    copy->aimAngles[1] = aimAngles[1];
    return copy;
}

bool Missile::Launch(const Vec3& /*from*/, const Vec3& /*to*/, int32_t /*a*/, int32_t /*b*/) { return false; }

bool Missile::Launch(const Vec3& from, const Vec3& to, DynamicObject* target, DynamicObject* shooter) {
    // Id 0 stands for no target or no shooter.
    targetId = target ? target->id : 0;
    shooterId = shooter ? shooter->id : 0;
    segmentStart = from;
    return Launch(from, to, 0, shooterId);
}

Missile* AsMissile(GameObject* object) { return dynamic_cast<Missile*>(object); }
