#include "magic/mana_shield_magic.h"

void ManaShieldHit(Actor* /*shielded*/, Actor* /*attacker*/, void* /*record*/) {}
