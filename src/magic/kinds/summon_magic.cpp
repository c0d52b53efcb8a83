/*
 * Owns one creature per spell effect and sends that same object into the world at each cast.
 * ReadKey makes it from a definition path and CopyFrom clones it, so each effect has its own. Cast
 * answers only whether the creature is free; Execute leads to Summon, which places it and hands it
 * to the location and the caster while ownership stays here.
 */
#include "magic/kinds/summon_magic.h"

#include <string>

#include "characters/actor/actor.h"
#include "characters/companions/demon.h"
#include "foundation/formats/parcon.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "magic/spells/spell.h"
#include "world/location/location.h"

namespace {

// The clone comes back as a plain GameObject, so a result that is no Demon is deleted here and the
// caller gets null. The flag is set again on the clone because the copying effect becomes its
// owner.
Demon* CloneSummoned(const Demon& demon) {
    GameObject* copy = const_cast<Demon&>(demon).Clone();
    Demon* clone = AsDemon(copy);
    if (!clone) {
        delete copy;
        return nullptr;
    }
    clone->keptByOwner = 1;
    return clone;
}

const KeyTableRegistration kSummonKeysRegistered(kSummonKeys);

}  // namespace

SummonMagic::~SummonMagic() { DropDemon(); }

// The order matters: the master and the location must let go of the creature before the delete, or
// they would be left with a dangling pointer.
void SummonMagic::DropDemon() {
    if (!demon) return;
    if (!demon->IsFree()) {
        if (demon->master) demon->master->ReleaseSummoned(demon, false);
        if (demon->location && demon->location->dynamicObjects)
            demon->location->dynamicObjects->Remove(demon, false);
    }
    delete demon;
    demon = nullptr;
}

void SummonMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const SummonMagic*>(&other);
    if (!from) return;
    // The creature is cloned, never shared, since each effect's destructor deletes its own.
    DropDemon();
    if (from->demon) demon = CloneSummoned(*from->demon);
}

bool SummonMagic::ReadKeys(ParconCursor& list) {
    if (spell) spell->targetKind = kTargetEnemyOrPoint;
    return MagicEffect::ReadKeys(list);
}

bool SummonMagic::ReadKey(ParconCursor& keyList) {
    if (!IsKey(keyList.list ? keyList.list->Name() : nullptr, key)) return MagicEffect::ReadKey(keyList);
    std::string path = keyList.NextPath(nullptr, true, "");
    // The earlier creature goes before the new one is made. If the path yields no Demon, the
    // effect is left with none and CanCast refuses.
    DropDemon();
    DynamicObject* made = DynamicObjectManager::CreateByName(path.c_str(), 0, "DEMON");
    demon = AsDemon(made);
    if (!demon) {
        delete made;
    } else {
        demon->keptByOwner = 1;
    }
    return true;
}

bool SummonMagic::CanCast() { return demon && demon->IsFree(); }

bool SummonMagic::Summon(Actor* caster, GameObject* target, const Vec3* point, bool fromCaster, float lifeFactor,
                         float nextLifeTime) {
    // Execute does not ask CanCast, so the creature is tested again here; nothing has been changed
    // yet when one of these checks fails.
    if (!demon || !caster || !point || !demon->IsFree()) return false;
    Location* location = caster->location;
    if (!location || !location->navigationMap || !location->dynamicObjects) return false;
    Vec3 at;
    if (!location->navigationMap->NearestWalkablePoint(*point, &at, nullptr, nullptr)) return false;
    if (!fromCaster) caster->TurnToward(at, 1.0f);
    const Vec3 along = {at.x - caster->position.x, at.y - caster->position.y, at.z - caster->position.z};
    demon->TurnTowardDirection(along, 1.0f);
    demon->FaceWantedHeading();
    demon->SetLocation(location);
    auto* targetObject = dynamic_cast<DynamicObject*>(target);
    if (!demon->Appear(fromCaster ? caster->position : at, at, targetObject, lifeFactor)) {
        // SetLocation has already run, so a failed appearance must undo it: the creature was never
        // added to this location's objects.
        demon->location = nullptr;
        return false;
    }
    // Written after Appear, so a new life time counts from the next appearance. DEMON passes 0 and
    // leaves the field alone.
    if (nextLifeTime > 0.0f) demon->demonLifeTime = nextLifeTime;
    location->dynamicObjects->Add(demon, true);
    demon->dirtyFlags |= DynamicObject::kDirtyModelMatrix | DynamicObject::kDirtyGridCell;
    caster->AdoptSummoned(demon, targetObject);
    return true;
}

// --- DEMON ---

std::unique_ptr<MagicEffect> DemonMagic::Clone() const {
    auto copy = std::make_unique<DemonMagic>();
    copy->CopyFrom(*this);
    return copy;
}

uint8_t DemonMagic::Cast(Actor* caster, GameObject* /*target*/, const Vec3* point) {
    if (!CanCast()) return kCastRefused;
    if (caster && point) caster->TurnToward(*point, 1.0f);
    return kCastAnimMagic;
}

bool DemonMagic::Execute(Actor* caster, GameObject* target, const Vec3* point) {
    return caster && Summon(caster, target, point, true, caster->DemonStrengthFactor(), 0.0f);
}

// --- DUMMY ---

std::unique_ptr<MagicEffect> DummyMagic::Clone() const {
    auto copy = std::make_unique<DummyMagic>();
    copy->CopyFrom(*this);
    return copy;
}

uint8_t DummyMagic::Cast(Actor* /*caster*/, GameObject* /*target*/, const Vec3* /*point*/) {
    return CanCast() ? kCastAnimMagic : kCastRefused;
}

bool DummyMagic::Execute(Actor* caster, GameObject* target, const Vec3* point) {
    return Summon(caster, target, point, false, 1.0f, kDummyLifeTime);
}
