#pragma once
// The missile magic: spells that launch missiles carrying the cast's hit record.

#include "foundation/vector.h"

class Actor;
class MagicCallback;

// "OnMagicMissileHit": applies the missile's record to the actor hit (none: the record's miss).
// Stand-in until the missile magic lands: nothing happens.
void OnMagicMissileHit(Actor* owner, Actor* hit, const Vec3& point, MagicCallback* record);
