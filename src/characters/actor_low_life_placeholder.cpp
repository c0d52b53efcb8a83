// Stand-in for the release of a summoned creature, until summoning lands.

#include "characters/actor.h"

void Actor::ReleaseSummon(Actor* demon) {
    if (!demon) return;
    summoned.RemoveAll(demon);
    if (demon->master == this) demon->master = nullptr;
}
