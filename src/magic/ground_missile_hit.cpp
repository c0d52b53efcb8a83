#include "magic/ground_missile_hit.h"

void GroundMissileHitEffects(DynamicObject* /*object*/, MagicHitRecord* /*record*/) {}
