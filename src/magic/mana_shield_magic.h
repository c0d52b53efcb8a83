#pragma once
// The mana shield magic.

class Actor;

// The shield's hit handler ("OnManaShieldHit"): the shielded actor answers the attacker with the
// record's effects. Stand-in until the mana shield lands: nothing happens.
void ManaShieldHit(Actor* shielded, Actor* attacker, void* record);
