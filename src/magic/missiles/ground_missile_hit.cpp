/*
 * Runs a hit handler on a touched object, deals damage in the caster's name, and carries handler,
 * record and caster id through copies and saves. Each callback owns its record, while the caster
 * is held by id and looked up at each hit, so a caster who is gone means no damage and not a
 * dangling pointer.
 */
#include "magic/missiles/ground_missile_hit.h"

#include "characters/actor/actor.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

GroundMissileHit::GroundMissileHit() { type = TagFromString("phgm"); }

GroundMissileHit* GroundMissileHit::Clone() const {
    auto* copy = new GroundMissileHit;
    copy->CopyFrom(*this);
    return copy;
}

void GroundMissileHit::CopyFrom(const PriorityItem& other) {
    PriorityItem::CopyFrom(other);
    const auto* from = dynamic_cast<const GroundMissileHit*>(&other);
    if (!from || from == this) return;
    // The record is cloned because each callback frees its own.
    record = from->record ? from->record->Clone() : nullptr;
    handler = from->handler;
    ownerId = from->ownerId;
}

void GroundMissileHit::Apply(DynamicObject* object, float factor) {
    if (!object) return;
    if (handler) handler(object, record.get());
    if (!record || !object->location || !object->location->dynamicObjects) return;
    DynamicObject* owner = object->location->dynamicObjects->FindById(ownerId, 0x10);
    if (!owner || ownerId == 0) return;
    // With a record damage of 40 per second and a factor of 0.05 seconds, this contact deals 2.
    const float amount = factor * record->damage;
    if (amount != 0.0f) object->TakeDamage(amount, owner->position, owner, TargetKindBit(record->element), 0, 0);
}

void GroundMissileHit::WriteState(ChunkWriter& writer) {
    PriorityItem::WriteState(writer);
    const char* name = handler ? GroundMissileHitHandlers.FindName(handler) : nullptr;
    if (!name) return;
    writer.BeginList("cb", 0);
    writer.AddString("func", name);
    if (record) {
        writer.BeginList("par", 0);
        record->WriteState(writer);
        writer.EndList();
    }
    writer.EndList();
    if (ownerId != 0) writer.AddInt("ownI", ownerId);
}

void GroundMissileHit::ReadChunk(ChunkReader& reader) {
    if (reader.tag == TagFromString("cb")) {
        Chunk* list = reader.Current();
        if (!list || list->type != 'L') return;
        ChunkReader fields(list);
        if (fields.AtEnd()) return;
        // The name is taken from the first chunk without a look at its tag, so WriteState must
        // keep "func" ahead of "par".
        handler = GroundMissileHitHandlers.Find(fields.GetString(nullptr, false));
        if (!handler) return;
        while (fields.Next()) {
            if (fields.tag != TagFromString("par")) continue;
            MagicCallback* restored = MagicCallback::RestoreFromSave(fields.Current(), TagFromString("ump"));
            // The record takes ownership only when the restored object is of the right class;
            // otherwise it is freed on the next line. A later "par" replaces an earlier one.
            record.reset(dynamic_cast<MagicHitRecord*>(restored));
            if (!record) delete restored;
        }
    } else if (reader.tag == TagFromString("ownI")) {
        ownerId = reader.IntAt(0, ownerId);
    } else {
        PriorityItem::ReadChunk(reader);
    }
}
