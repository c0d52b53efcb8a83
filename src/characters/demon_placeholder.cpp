// Stand-in for the summoned creature until summoning lands.

#include "characters/demon_placeholder.h"

#include "characters/object_side.h"

Demon::Demon() { kindMask |= kKindDemonBit; }

void Demon::Free() {
    if (master) master->ReleaseSummon(this);
    SetAlpha(1.0f);
}
