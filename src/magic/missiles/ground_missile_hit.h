#pragma once
// The ground missile's hit callback ("phgm"): the object a ground missile owns and calls for every
// object it touches. It holds the hit handler, the cast's record and the caster's id; each frame of
// contact runs the handler and deals the record's damage per second × the frame time. Saved with
// the missile: the handler by its name in the "OnMagicGroundMissileHit" table, the record inside.

#include <cstdint>
#include <memory>

#include "level/navigation_zone.h"
#include "magic/spells/hit_effects.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/spells/magic_hit_record.h"

class GroundMissileHit : public PriorityItem {
public:
    GroundMissileHit();

    // "cbtp", "prio", then "cb" ("func", "par" with the record) when the handler has a name, and
    // "ownI" after it.
    void WriteState(ChunkWriter& writer) override;
    // "cb": the handler by name (an unknown one skips the rest of the list) and the record from
    // each "par"; "ownI"; others to the base.
    void ReadChunk(ChunkReader& reader) override;
    GroundMissileHit* Clone() const override;
    // The base, a clone of the record, the handler and the owner.
    void CopyFrom(const PriorityItem& other) override;

    // The handler with (object, record), then factor × the record's damage from the owner found by
    // id in the object's location; nothing without the object, and no damage without a record,
    // a location or the owner.
    void Apply(DynamicObject* object, float factor);
    // The ground missile's hit area: its ring count (the record's damage range) and the seconds it
    // outlives the missile (the record's life); 0 without a record.
    float AreaRings() const { return record ? record->damageRange : 0.0f; }
    float AreaLifetime() const { return record ? record->life : 0.0f; }

    GroundMissileHitHandler handler = nullptr;  // normally GroundMissileHitEffects
    std::unique_ptr<MagicHitRecord> record;
    int32_t ownerId = 0;  // the caster; 0 none
};
