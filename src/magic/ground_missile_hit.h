#pragma once
// The ground missile's hit callback: the handler that applies a cast's record to every object a
// ground missile touches.

class DynamicObject;
class MagicHitRecord;

// "OnMagicGroundMissileHit": motion, effects, drive, layer and recoil of the record on the object.
// Stand-in until the ground missile hit lands: nothing happens.
void GroundMissileHitEffects(DynamicObject* object, MagicHitRecord* record);
