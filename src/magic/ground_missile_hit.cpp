/*
 * Gives the ground missile's hit callback its type tag and a clone made through CopyFrom, while
 * the handler and Apply do nothing and the area values are zero.
 */
#include "magic/ground_missile_hit.h"

void GroundMissileHitEffects(DynamicObject* /*object*/, MagicHitRecord* /*record*/) {}

GroundMissileHit::GroundMissileHit() { type = TagFromString("phgm"); }

GroundMissileHit* GroundMissileHit::Clone() const {
    auto* copy = new GroundMissileHit;
    copy->CopyFrom(*this);
    return copy;
}

void GroundMissileHit::Apply(DynamicObject* /*object*/, float /*factor*/) {}

float GroundMissileHit::AreaRings() const { return 0.0f; }

float GroundMissileHit::AreaLifetime() const { return 0.0f; }
