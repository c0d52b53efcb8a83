#pragma once
// The hit effects of magic that does its work when something is hit: the mana shield's answer to
// an actor that hurts the shielded one, and a ground missile's touch. Both apply a cast's
// MagicHitRecord and share one motion step: the victim is slowed to the record's motion value for
// its motion time, unless it is slower already or held longer at that value.

class Actor;
class DynamicObject;
class MagicHitRecord;

// The shield's hit handler ("OnManaShieldHit"): the shielded actor answers the attacker with the
// record's damage, then (unless the attacker is immune or resists fully) its motion, effects, drive
// and layer. The record is the shield's MagicHitRecord; anything else does nothing. The answer's own
// hit provokes no answer from a shield of the attacker.
void ManaShieldHit(Actor* shielded, Actor* attacker, void* record);

// "OnMagicGroundMissileHit": motion, effects (at most once per two seconds), drive, layer and
// recoil of the record on an actor with a side, with the record's owner found in its location as
// the attacker. It deals no damage: GroundMissileHit::Apply does.
void GroundMissileHitEffects(DynamicObject* object, MagicHitRecord* record);
