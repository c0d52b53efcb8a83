#pragma once
// The hit effects of magic that does its work when something is hit: the mana shield's answer to
// an actor that hurts the shielded one.

class Actor;

// The shield's hit handler ("OnManaShieldHit"): the shielded actor answers the attacker with the
// record's damage, motion, effects, drive and layer. Stand-in until the hit effects land: nothing happens.
void ManaShieldHit(Actor* shielded, Actor* attacker, void* record);
