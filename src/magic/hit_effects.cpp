#include "magic/hit_effects.h"

void ManaShieldHit(Actor* /*shielded*/, Actor* /*attacker*/, void* /*record*/) {}
