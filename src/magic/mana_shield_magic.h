#pragma once
// The mana shield magic. Its hit handler, ManaShieldHit, lives with the other hit effects.

#include "magic/hit_effects.h"
