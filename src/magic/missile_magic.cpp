#include "magic/missile_magic.h"

void OnMagicMissileHit(Actor* /*owner*/, Actor* /*hit*/, const Vec3& /*point*/, MagicCallback* /*record*/) {}
