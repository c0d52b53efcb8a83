#pragma once
// The ground missile's hit callback: the handler that applies a cast's record to every object a
// ground missile touches.

#include "level/navigation_zone.h"

class DynamicObject;
class MagicHitRecord;

// "OnMagicGroundMissileHit": motion, effects, drive, layer and recoil of the record on the object.
// Stand-in until the ground missile hit lands: nothing happens.
void GroundMissileHitEffects(DynamicObject* object, MagicHitRecord* record);

// The saved callback ("phgm") a ground missile holds and its hit area applies to whatever stands in
// it. Stand-in until the ground missile hit lands: no handler, no record, no damage.
class GroundMissileHit : public PriorityItem {
public:
    GroundMissileHit();
    GroundMissileHit* Clone() const override;
    // The handler on the object, then the record's damage times factor (the frame time).
    void Apply(DynamicObject* object, float factor);
    // The record's ring count of the hit area and the seconds the area outlives the missile; 0
    // without a record.
    float AreaRings() const;
    float AreaLifetime() const;
};
