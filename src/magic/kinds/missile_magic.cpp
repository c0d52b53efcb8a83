/*
 * Launches missiles singly, as a fan or as a ring, and carries out what happens when one hits.
 * Cast turns the caster and either executes at once or asks for an animation. Execute gathers
 * level, bonus and launch point in a Volley, sends a ring if one is wanted, then a fan or a single
 * missile. Each shot is a clone of a prototype: Equip gives it a hit record built from the flagged
 * values, and Launch starts it and hands it to the location. On impact OnMagicMissileHit works
 * from that record and the owner, without going back to the kind.
 */
#include "magic/kinds/missile_magic.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "foundation/formats/key_table.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/float_to_int.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "fx/core/effect.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/item_magic_columns.h"
#include "magic/spells/magic_hit_record.h"
#include "magic/spells/magic_sweep.h"
#include "magic/missiles/missile.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "world/location/location.h"

namespace {

constexpr float kMissileTwoPi = 6.2831855f;
// Ring missiles show smaller effects than the aimed ones.
constexpr float kMissileRingFxScale = 0.6f;
// A ring without a generator range keeps this radius.
constexpr float kMissileRingRadius = 70.0f;
// Gap between neighbouring bullets of a fan, across the aim.
constexpr float kMissileFanSpacing = 20.0f;
// The kind bit of destructible objects: only those are handed to a ring missile as its target.
constexpr uint32_t kMissileDestructibleKind = 0x8;

// One in five draws flies flat.
float MissileLaunchAngle(float steep) { return RandomInt(1, 5) < 5 ? steep : 10.0f; }

bool AnyMissileParameter(int16_t flags) { return (flags & kMissileAnyParameter) != 0; }

// The hit record carried by a missile; a saved parameter of another class counts as none.
MagicHitRecord* AsMissileHitRecord(MagicCallback* parameter) {
    // The tag is compared first, then the class itself is confirmed; a callback that fails either
    // test gives null, and the hit then does nothing.
    if (!parameter || parameter->type != MagicCallback::TagFromString("ump")) return nullptr;
    return dynamic_cast<MagicHitRecord*>(parameter);
}

// Makes a view of plain pointers for calls that want one. The attachments still belong to the
// list, which has to outlive the result.
std::vector<FxAttachment*> MissileRecordFxList(const FxAttachmentList& list) {
    std::vector<FxAttachment*> out;
    for (const auto& attachment : list) out.push_back(attachment.get());
    return out;
}

// The creatures of the search mask around the centre, the last found first. A mask with no kind bit
// left (a hit without an owner or a generator missile) takes every creature, as any search with 0.
// References: the hit's callers act on each in turn.
std::vector<WeakRef<Actor>> MissileHitEnemies(Location* location, const Vec3& centre, float radius, float height,
                                              uint32_t mask, Actor* owner) {
    std::vector<WeakRef<Actor>> out;
    if (!location || !location->dynamicObjects) return out;
    std::vector<DynamicObject*> found;
    location->dynamicObjects->FindInRadius(centre, radius, height, mask & kSweepKindMask, kSweepStateMask, &found,
                                           owner, nullptr, true);
    // The countdown tests before it decrements, so the unsigned index stops at 0 without wrapping:
    // three finds are visited as 2, 1, 0. The order matters to OnMagicMissileHit, where one victim
    // can end the hit for those after it.
    for (size_t i = found.size(); i-- > 0;)
        if (Actor* actor = AsActor(found[i])) out.push_back(actor);
    return out;
}

// The keys of MISSILE magic.
constexpr auto kMissileMagicKeys = MakeKeyTable("missile magic", "*.spell", "missile", "range", "quantity", "scale",
    "bulletsCount", "shotAround", "damage", "damageRange", "life", "recoil", "fxs", "layer", "time", "motion",
    "speed", "poison", "MissGen", "bonusFxScale");
const KeyTableRegistration kMissileMagicKeysRegistered(kMissileMagicKeys);

}  // namespace

MissileMagic::MissileMagic() = default;
MissileMagic::~MissileMagic() = default;

std::unique_ptr<MagicEffect> MissileMagic::Clone() const {
    auto copy = std::make_unique<MissileMagic>();
    copy->CopyFrom(*this);
    return copy;
}

void MissileMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const MissileMagic*>(&other);
    // A source of another kind fills the base part only.
    if (!from) return;
    // Both prototypes are cloned, so that each kind owns its missiles and can change or drop them
    // without touching the other's.
    missilePrototype.reset(from->missilePrototype ? AsMissile(from->missilePrototype->Clone()) : nullptr);
    generatorPrototype.reset(from->generatorPrototype ? AsMissile(from->generatorPrototype->Clone()) : nullptr);
    paramFlags = from->paramFlags;
    layerName = from->layerName;
    FxAttachment::CopyList(effects, from->effects, nullptr);
    damage = from->damage;
    damageRange = from->damageRange;
    time = from->time;
    layerTime = from->layerTime;
    motionSpeed = from->motionSpeed;
    motionValue = from->motionValue;
    recoil = from->recoil;
    life = from->life;
    generatorQuantity = from->generatorQuantity;
    bulletsCount = from->bulletsCount;
    generatorRange = from->generatorRange;
    generatorScale = from->generatorScale;
    poisonDamage = from->poisonDamage;
    poisonTime = from->poisonTime;
    shotAround = from->shotAround;
    bonusFxScale[0] = from->bonusFxScale[0];
    bonusFxScale[1] = from->bonusFxScale[1];
    awayRange = from->awayRange;
    awayTime = from->awayTime;
    awayDistance = from->awayDistance;
}

bool MissileMagic::ReadKeys(ParconCursor& list) {
    if (spell) {
        spell->targetKind = kTargetEnemyOrPoint;
        spell->repeatFlag = 1;
    }
    return MagicEffect::ReadKeys(list);
}

// Serves the aimed missile and the generator alike. A string names a definition file, anything
// else is read in place. The slot is emptied first, so a later key replaces an earlier one, and a
// path that yields no missile leaves the slot null.
void MissileMagic::ReadPrototype(ParconCursor& cursor, std::unique_ptr<Missile>& slot) {
    slot.reset();
    if (cursor.IsNextString()) {
        std::string buffer;
        const char* path = cursor.NextPath(&buffer, true, nullptr);
        DynamicObject* made = path ? DynamicObjectManager::CreateByName(path, 0, "MISSILE") : nullptr;
        slot.reset(AsMissile(made));
        // An object of another class was not taken by the slot, so it is deleted here.
        if (!slot) delete made;
    } else {
        slot = std::make_unique<Missile>();
        slot->ReadDefinitionNodes(cursor);
    }
    if (slot) slot->spellMissile = 1;
}

// Order counts in this block. A sub-list other than "missile" clones the aimed missile if there is
// no generator yet, so the aimed missile's key has to be read before this block for that to work.
// A "missile" sub-list that comes later still replaces the clone.
void MissileMagic::ReadGenerator(ParconCursor& keyList) {
    while (keyList.Next()) {
        ParconList* child = keyList.CurrentList();
        if (!child) continue;
        ParconCursor sub(child);
        const char* name = child->Name();
        if (IsKey(name, kMissileMagicKeys("missile"))) {
            ReadPrototype(sub, generatorPrototype);
            continue;
        }
        // Without a "missile" of its own the block reuses the aimed missile.
        if (!generatorPrototype && missilePrototype) generatorPrototype.reset(AsMissile(missilePrototype->Clone()));
        if (IsKey(name, kMissileMagicKeys("range"))) generatorRange.Load(sub);
        else if (IsKey(name, kMissileMagicKeys("quantity"))) generatorQuantity.Load(sub);
        else if (IsKey(name, kMissileMagicKeys("scale"))) generatorScale.Load(sub);
    }
    paramFlags |= kMissileGenerator;
}

// The flag set beside a load is what Equip looks at; a value without its flag does not reach the
// missile. "bulletsCount" and "shotAround" have none, because Execute reads them directly and
// takes 0 as not wanted.
bool MissileMagic::ReadKey(ParconCursor& keyList) {
    const char* key = keyList.list ? keyList.list->Name() : nullptr;
    if (IsKey(key, kMissileMagicKeys("missile"))) {
        ReadPrototype(keyList, missilePrototype);
    } else if (IsKey(key, kMissileMagicKeys("bulletsCount"))) {
        bulletsCount.Load(keyList);
    } else if (IsKey(key, kMissileMagicKeys("shotAround"))) {
        shotAround.Load(keyList);
    } else if (IsKey(key, kMissileMagicKeys("damage"))) {
        damage.Load(keyList);
        paramFlags |= kMissileDamage;
    } else if (IsKey(key, kMissileMagicKeys("damageRange"))) {
        damageRange.Load(keyList);
        paramFlags |= kMissileDamageRange;
    } else if (IsKey(key, kMissileMagicKeys("life"))) {
        life.Load(keyList);
        paramFlags |= kMissileLife;
    } else if (IsKey(key, kMissileMagicKeys("recoil"))) {
        recoil.Load(keyList);
        paramFlags |= kMissileRecoil;
    } else if (IsKey(key, kMissileMagicKeys("fxs"))) {
        FxAttachment::ParseList(keyList, effects, nullptr, 0x05);
        paramFlags |= kMissileEffects;
    } else if (IsKey(key, kMissileMagicKeys("layer"))) {
        while (keyList.Next()) {
            ParconList* child = keyList.CurrentList();
            if (!child) continue;
            ParconCursor sub(child);
            if (IsKey(child->Name(), kMissileMagicKeys("layer"))) layerName = sub.NextString(true, "");
            else if (IsKey(child->Name(), kMissileMagicKeys("time"))) layerTime.Load(sub);
        }
        paramFlags |= kMissileLayer;
    } else if (IsKey(key, kMissileMagicKeys("motion"))) {
        // The time read in this block goes into the member time, which the item column "TIME" also
        // writes and GetParameter reports as the slow time.
        while (keyList.Next()) {
            ParconList* child = keyList.CurrentList();
            if (!child) continue;
            ParconCursor sub(child);
            if (IsKey(child->Name(), kMissileMagicKeys("speed"))) motionSpeed.Load(sub);
            else if (IsKey(child->Name(), kMissileMagicKeys("motion"))) motionValue.Load(sub);
            else if (IsKey(child->Name(), kMissileMagicKeys("time"))) time.Load(sub);
        }
        paramFlags |= kMissileMotion;
    } else if (IsKey(key, kMissileMagicKeys("poison"))) {
        // The poison's own (fxs ...) is parsed into the same effects list as the top-level key,
        // and Equip passes that one list to both SetFx and SetPoison.
        while (keyList.Next()) {
            ParconList* child = keyList.CurrentList();
            if (!child) continue;
            ParconCursor sub(child);
            if (IsKey(child->Name(), kMissileMagicKeys("damage"))) poisonDamage.Load(sub);
            else if (IsKey(child->Name(), kMissileMagicKeys("time"))) poisonTime.Load(sub);
            else if (IsKey(child->Name(), kMissileMagicKeys("fxs")))
                FxAttachment::ParseList(sub, effects, nullptr, 0x01);
        }
        paramFlags |= kMissilePoison;
    } else if (IsKey(key, kMissileMagicKeys("MissGen"))) {
        ReadGenerator(keyList);
    } else if (IsKey(key, kMissileMagicKeys("bonusFxScale"))) {
        // Two plain numbers and not levelled values; a missing one reads as 0.
        bonusFxScale[0] = keyList.NextFloat(true, 0.0f);
        bonusFxScale[1] = keyList.NextFloat(true, 0.0f);
    } else {
        return MagicEffect::ReadKey(keyList);
    }
    return true;
}

uint8_t MissileMagic::Cast(Actor* caster, GameObject* target, const Vec3* point) {
    // The aimed missile is required even for a spell that also sends a ring: a generator alone
    // does not get past this test.
    if (!missilePrototype || !caster) return kCastRefused;
    // A given point wins over the target, and Execute chooses its aim in the same order.
    if (point) caster->TurnToward(*point, 1.0f);
    else if (auto* object = dynamic_cast<DynamicObject*>(target)) caster->TurnToward(object->position, 1.0f);
    // A caster already in an attack gets no casting animation: the shot leaves at once, and the
    // result of Execute decides between done and refused.
    if (caster->actionState & Actor::kActionAttacking) return Execute(caster, target, point) ? kCastDone : kCastRefused;
    return kCastAnimFire;
}

// Writes the cast's values onto a clone. Damage, damage range and life go to two places, the
// record for the hit handler and the missile's own fields, and the two have to agree. With no
// parameter flag set, the missile keeps what its definition gave it and gets no hit record here.
void MissileMagic::Equip(Missile& shot, const Volley& volley, Column column) {
    if (!AnyMissileParameter(paramFlags)) return;
    const int level = volley.level;
    // With a bonus of 1.5, a damage of 10 becomes 15 in all three patterns, while a motion time of
    // 4 becomes 6 for a single or ring missile and stays 4 in a fan.
    const float k = volley.bonus;
    // Motion time, layer time and poison take the bonus except in a fan.
    const float timed = column == Column::kFan ? 1.0f : k;
    const uint8_t school = CastSchool(*this);
    auto record = std::make_unique<MagicHitRecord>();
    record->SetElement(school);
    record->SetActionFlags(actionFlags);
    if (paramFlags & kMissileDamage) {
        const float amount = damage.ValueAt(level) * k;
        record->SetDamage(amount);
        shot.damage = amount;
        shot.damageKind = TargetKindBit(school);
    }
    if (paramFlags & kMissileDamageRange) {
        record->damageRange = damageRange.ValueAt(level) * k;
        shot.damageRange = record->damageRange;
    }
    if (paramFlags & kMissileMotion)
        record->SetMotion(time.ValueAt(level) * timed, motionSpeed.ValueAt(level), motionValue.ValueAt(level));
    if (paramFlags & kMissileEffects) record->SetFx(effects);
    if (paramFlags & kMissileAway)
        record->SetAway(awayRange.ValueAt(level), awayDistance.ValueAt(level), awayTime.ValueAt(level));
    if (paramFlags & kMissileLayer)
        record->SetLayer(layerTime.ValueAt(level) * timed, layerName.empty() ? nullptr : layerName.c_str());
    if (paramFlags & kMissileRecoil) record->SetRecoil(recoil.ValueAt(level));
    if (paramFlags & kMissileLife) {
        record->life = life.ValueAt(level) * k;
        shot.maxLife = record->life;
    }
    // Both are tested because the flag is set by the "MissGen" block even when no generator
    // missile came out of it.
    if ((paramFlags & kMissileGenerator) && generatorPrototype) {
        // The mask is written before the generator goes into the record, because the hit handler
        // falls back on the generator's mask when the owner is gone.
        generatorPrototype->targetMask = volley.caster->EnemyMask();
        record->SetGenerator(generatorPrototype.get(), generatorQuantity.ValueAt(level), generatorRange.ValueAt(level),
                             generatorScale.ValueAt(level));
    }
    // Damage and time of the poison both take the timed factor: 3 for a time of 5 becomes 6 for 10
    // with a bonus of 2, but stays 3 for 5 in a fan.
    if (paramFlags & kMissilePoison)
        record->SetPoison(poisonDamage.ValueAt(level) * timed, poisonTime.ValueAt(level) * timed, effects);
    // The unique_ptr gives the record up only at this last step, so an early way out before it
    // would not leak the record.
    shot.SetHitCallback(&OnMagicMissileHit, record.release(), true);
}

// Takes the shot by value: on a null result the missile is destroyed together with the parameter.
// Otherwise the location's manager holds it, and the caller gets a plain pointer that it must not
// delete.
Missile* MissileMagic::Launch(std::unique_ptr<Missile> shot, const Volley& volley, const Vec3& to,
                              DynamicObject* target) {
    Actor* caster = volley.caster;
    // The caster's skills get the missile after Equip and before the start, so they can still
    // alter the values of this cast. They run even if the launch fails afterwards.
    HookedSkills(caster, Skill::kHookMagicMissile, caster).Walk([&](Skill* skill) {
        Skill::CallMagicMissileHook(skill, shot.get(), spell);
    });
    Location* location = caster->location;
    if (!location || !location->dynamicObjects) return nullptr;
    // As with the ground missile, the location is set for the start and cleared before the missile
    // is destroyed or added.
    shot->location = location;
    if (!shot->Launch(volley.from, to, target, caster)) {
        shot->location = nullptr;
        return nullptr;
    }
    shot->segmentStart = volley.from;
    shot->location = nullptr;
    // After the release the missile is reached through the plain pointer; shot is empty and must
    // not be used any more.
    Missile* missile = shot.release();
    location->dynamicObjects->Add(missile, true);
    missile->updateFlags |= DynamicObject::kUpdateLaunched;
    return missile;
}

// Sends copies of the generator missile outwards from the launch point, to end points spaced
// evenly on a circle around the caster.
void MissileMagic::Ring(const Volley& volley, int count, GameObject* target) {
    if (!generatorPrototype) {
        // Ring missiles are copies of the generator: without one there is nothing to send round.
        if (!ringReported)
            debugLog->Warning(spell ? spell->fileName.c_str() : nullptr, 0,
                              "\"shotAround\" without a \"MissGen\" missile: no ring is launched");
        // The mark lives in the kind, so repeated casts do not fill the log with the same warning.
        ringReported = true;
        return;
    }
    // A count of 8 sends 7, 8 or 9 missiles, and a count of 1 may send none. The sum is made in 64
    // bits so that the greatest int plus 1 cannot overflow.
    const int64_t total = static_cast<int64_t>(count) + RandomInt(-1, 1);
    if (total < 1) return;
    // The test above keeps the divisor at 1 or more. Eight missiles give a step of about 0.785, an
    // eighth of a turn.
    const float step = kMissileTwoPi / static_cast<float>(total);
    Actor* caster = volley.caster;
    const float fxScale = spell ? spell->fxScale.ValueAt(volley.level) * kMissileRingFxScale : 0.0f;
    float radius = generatorRange.ValueAt(volley.level);
    if (radius == 0.0f) radius = kMissileRingRadius;
    auto* object = dynamic_cast<DynamicObject*>(target);
    DynamicObject* ringTarget = object && (object->kindMask & kMissileDestructibleKind) ? object : nullptr;
    for (int64_t i = 0; i < total; ++i) {
        // A ring needs at least one parameter bit. The flags do not change inside the loop, so
        // this skips either the whole ring or nothing.
        if (paramFlags == 0) continue;
        std::unique_ptr<Missile> shot(AsMissile(generatorPrototype->Clone()));
        if (!shot) continue;
        shot->targetMask = caster->EnemyMask();
        shot->fxScale = fxScale;
        shot->launchFlags = 1;
        shot->launchAngle = MissileLaunchAngle(30.0f);
        const float angle = static_cast<float>(i) * step;
        // The first end point lies in the +x direction. With a radius of 70 and four missiles, the
        // offsets in x and z are about (70, 0), (0, 70), (-70, 0) and (0, -70).
        Vec3 end{caster->position.x + radius * FastCos(angle), caster->position.y,
                 caster->position.z + radius * FastSin(angle)};
        // The height is looked up for each end point, so a ring on a slope still ends at ground
        // level. Without a location the caster's own height stays.
        if (caster->location) end.y = caster->location->TerrainHeightAt(end.x, end.z);
        Equip(*shot, volley, Column::kRing);
        // The mask is written once more after the start, so the caster's enemies stand whatever
        // the skill hooks or the launch did to it.
        if (Missile* launched = Launch(std::move(shot), volley, end, ringTarget))
            launched->targetMask = caster->EnemyMask();
    }
}

// Spreads the end points in a line across the aim, while all bullets leave from the same launch
// point.
void MissileMagic::Fan(const Volley& volley, int count, const Vec3& point) {
    Actor* caster = volley.caster;
    Vec3 d{volley.from.x - point.x, volley.from.y - point.y, volley.from.z - point.z};
    // The length is needed to bring the aim to length 1, and the test for 0 that follows keeps the
    // division valid.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) {
        d = Vec3{d.x / length, d.y / length, d.z / length};
    } else {
        // A point at the launch point gives no aim to spread across: the caster's facing does.
        d = caster->direction;
    }
    Vec3 across{0.0f, 0.0f, 0.0f};
    // The aim is turned by a quarter in the ground plane and its height is left out, so a steep
    // aim narrows the fan: with 0.6 of the aim's length in the plane, the gap of 20 becomes 12.
    RotatePoint(d.x, d.z, -kMissileTwoPi / 4.0f, &across.x, &across.z);
    const float fxScale = spell ? spell->fxScale.ValueAt(volley.level) : 0.0f;
    // Each side keeps its own distance, which grows by 20 per bullet. Five bullets end at 0, +20,
    // -20, +40 and -40 across the aim. Four have none in the middle and end at -20, +20, -40 and
    // +40.
    float right = kMissileFanSpacing, left = kMissileFanSpacing;
    for (int j = 0; j < count; ++j) {
        Vec3 end = point;
        if (j == 0 && (count & 1)) {
        } else if (j & 1) {
            end = Vec3{point.x + across.x * right, point.y, point.z + across.z * right};
            right += kMissileFanSpacing;
        } else {
            end = Vec3{point.x - across.x * left, point.y, point.z - across.z * left};
            left += kMissileFanSpacing;
        }
        std::unique_ptr<Missile> shot(AsMissile(missilePrototype->Clone()));
        if (!shot) continue;
        // Every bullet draws its own factor, so the bullets of one fan need not fly at the same
        // speed.
        shot->speedMin *= RandomWhole(0.8f, 1.2f);
        shot->targetMask = caster->EnemyMask();
        shot->fxScale = fxScale;
        shot->launchFlags = 1;
        Equip(*shot, volley, Column::kFan);
        // The result is not looked at: a bullet that cannot start is dropped, and the rest still
        // go.
        Launch(std::move(shot), volley, end, nullptr);
    }
}

bool MissileMagic::Execute(Actor* caster, GameObject* target, const Vec3* point) {
    if (!caster) return false;
    // The caster takes its heading before WeaponPoint is asked for the launch point, so both
    // belong to the same pose.
    caster->FaceWantedHeading();
    // The bonus of 1 is a filler until the next line sets the real one.
    Volley volley{caster, CastLevel(*this), 1.0f, caster->WeaponPoint(nullptr, nullptr)};
    volley.bonus = BonusFactor(*this, caster);
    // Without a point and without an object as target, the caster's own position is the aim.
    Vec3 aim = caster->position;
    if (point) aim = *point;
    else if (auto* object = dynamic_cast<DynamicObject*>(target)) aim = object->position;

    const int around = DoubleToInt32(shotAround.ValueAt(volley.level));
    // The ring comes in addition to the aimed shots and does not replace them.
    if (around != 0) Ring(volley, around, target);
    if (!missilePrototype) return false;
    // A count other than 0 sends a fan instead of the single missile. The fan answers true without
    // asking how its bullets fared, while the single missile answers with its own launch.
    const int bullets = DoubleToInt32(bulletsCount.ValueAt(volley.level));
    if (bullets != 0) {
        Fan(volley, bullets, aim);
        return true;
    }
    std::unique_ptr<Missile> shot(AsMissile(missilePrototype->Clone()));
    if (!shot) return false;
    shot->targetMask = caster->EnemyMask();
    shot->fxScale = spell ? spell->fxScale.ValueAt(volley.level) : 0.0f;
    shot->launchFlags = 1;
    Equip(*shot, volley, Column::kSingle);
    return Launch(std::move(shot), volley, aim, nullptr) != nullptr;
}

void MissileMagic::TuneEffects(int listIndex, Effect* effect) {
    // Only the list with index 0 is scaled; effects of other lists keep their size.
    if (listIndex != 0 || !effect || !spell) return;
    effect->SetModifier(2, spell->fxScale.ValueAt(spell->castLevel));
}

// The second number replaces the levelled damage and then holds at every level; the first is not
// used.
void MissileMagic::SetFixedDamage(float /*first*/, float second) { damage = LevelScaledValue::Constant(second); }

// A column overwrites the definition's value and sets its flag, which lets Equip record a
// parameter the definition never had. An unknown tag is ignored.
void MissileMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (!value) return;
    if (tag == ParameterTag(kItemMagicColumns("DAMA"))) {
        damage = *value;
        paramFlags |= kMissileDamage;
    } else if (tag == ParameterTag(kItemMagicColumns("TIME"))) {
        // The time alone switches the slowed motion on; speed and motion value stay as the
        // definition left them.
        time = *value;
        paramFlags |= kMissileMotion;
    } else if (tag == ParameterTag(kItemMagicColumns("RANG"))) {
        damageRange = *value;
        paramFlags |= kMissileDamageRange;
    } else if (tag == ParameterTag(kItemMagicColumns("ATIM"))) {
        awayTime = *value;
        paramFlags |= kMissileAway;
    } else if (tag == ParameterTag(kItemMagicColumns("ARAN"))) {
        awayRange = *value;
        paramFlags |= kMissileAway;
    } else if (tag == ParameterTag(kItemMagicColumns("ADIS"))) {
        awayDistance = *value;
        paramFlags |= kMissileAway;
    }
}

// The values carry no bonus; Equip adds that when a missile is made ready.
float MissileMagic::GetParameter(int kind, int level) {
    if (kind == kParamDamage) return damage.ValueAt(level);
    if (kind == kParamSlowTime) return time.ValueAt(level);
    return 0.0f;
}

// --- The hit ---

void OnMagicMissileHit(Actor* owner, Actor* hit, const Vec3& point, MagicCallback* parameter) {
    // The stages run in a fixed order: slowing and effects around the struck creature, the drive
    // away, new missiles from the generator, then poison. The first and the last need a living
    // struck creature; the two between also work for a hit on the ground.
    MagicHitRecord* record = AsMissileHitRecord(parameter);
    if (!record) return;
    const uint8_t element = record->element;
    const uint32_t immunity = record->immunityFlags;
    // The owner's enemies are asked for at the moment of the hit. If the owner is gone, the
    // generator's mask stands in for them, and without either the mask is 0.
    const uint32_t mask =
        owner ? owner->EnemyMask() : (record->generatorMissile ? record->generatorMissile->targetMask : 0u);
    const uint32_t flags = record->flags;
    // A function and not a stored value, because an earlier stage may change the struck creature's
    // state; each stage asks again.
    auto struckAlive = [&] { return hit && !hit->IsDead(); };

    if (struckAlive()) {
        // The struck creature is the centre of the search. Acting on one victim can remove another
        // from the level, so the list holds weak references, and each is tested for null when its
        // turn comes.
        for (Actor* q : MissileHitEnemies(hit->location, hit->position, record->damageRange, 100.0f, mask, owner)) {
            if (!q || q->HasImmunity(immunity)) continue;
            float t = 1.0f;
            // In this loop the returned factor only decides whether the victim is affected. The
            // durations take t: at 0.5, a motion time of 6 holds for 3.
            const float f = VictimFactor(q, owner, element, &t);
            if (f == 0.0f || q->IsDead()) continue;
            if (flags & kHitMotion) {
                const float m = record->motionValue, total = t * record->motionTime;
                // A victim already slower than this cast, or as slow for longer, ends the whole hit.
                if (m > q->timeScale) return;
                // For equal slowness the longer hold wins: a new total of 4 against a hold of 6
                // ends the hit, while against a hold of 3 it goes through. The return leaves the
                // whole function, so the drive away, the new missiles and the poison are not
                // reached either.
                if (m == q->timeScale && total < q->timeScaleHold) return;
                q->ChangeTimeScale(m, 0.0f, total);
            }
            // Effects and status start together, and a victim whose status still runs gets
            // neither, so several bullets landing close together do not pile effects on it.
            if ((flags & kHitEffects) && !q->StatusRunning()) {
                StartKindEffects(q, record->effects, 0);
                q->StartStatusEffect(2.0f);
            }
            if (flags & kHitLayer) q->StartModelEffect(record->layerName.c_str(), t * record->layerTime);
            if (flags & kHitRecoil) q->Recoil(point, record->recoil, 5);
        }
    }

    if (flags & kHitAway) {
        // A living struck creature becomes the centre and is itself spared. Otherwise the others
        // are driven from the point of impact, in the owner's location.
        const bool onObject = struckAlive();
        // With neither a living struck creature nor an owner the location is null, and the search
        // then returns nobody.
        Location* where = onObject ? hit->location : owner ? owner->location : nullptr;
        const Vec3 centre = onObject ? hit->position : point;
        const float range = record->awayRange;
        for (Actor* q : MissileHitEnemies(where, centre, range, range, mask, owner)) {
            if (!q || q->HasImmunity(immunity)) continue;
            float t = 1.0f;
            const float f = VictimFactor(q, owner, element, &t);
            if (f == 0.0f || record->awayDistance == 0.0f || q->IsDead() || (onObject && q == hit)) continue;
            const float distance = t * record->awayDistance;
            q->WalkAwayFrom(centre, distance, distance, 0, 0);
            // A victim without an AI controller still walks away; it just has no off time to set.
            if (q->aiController) q->aiController->offTime = t * record->awayTime;
        }
    }

    // New missiles are placed in the owner's location and launched in its name, so none appear
    // once the owner is gone.
    Location* ownerLocation = owner ? owner->location : nullptr;
    if ((flags & kHitGenerator) && record->generatorQuantity > 0.0f && record->generatorMissile && ownerLocation &&
        ownerLocation->dynamicObjects) {
        const int64_t count = static_cast<int64_t>(DoubleToInt32(record->generatorQuantity)) + RandomInt(-1, 1);
        // The random part can bring the count to 0 or below; the step then avoids the division,
        // and the loop does not run.
        const float step = count > 0 ? kMissileTwoPi / static_cast<float>(count) : 0.0f;
        const float scale = record->generatorScale;
        for (int64_t i = 0; i < count; ++i) {
            // The angles are spaced evenly, but the distance is drawn anew for each missile, so
            // the end points scatter over an area and do not form a clean circle.
            const float r = RandomWhole(0.1f, 1.2f) * record->generatorRange;
            const float angle = static_cast<float>(i) * step;
            const Vec3 end{point.x + r * FastCos(angle), point.y, point.z + r * FastSin(angle)};
            std::unique_ptr<Missile> shot(AsMissile(record->generatorMissile->Clone()));
            if (!shot) continue;
            shot->damageKind = TargetKindBit(element);
            shot->launchFlags = 1;
            shot->fxScale = scale;
            shot->launchAngle = MissileLaunchAngle(60.0f);
            shot->location = ownerLocation;
            if (!shot->Launch(point, end, nullptr, owner)) {
                shot->location = nullptr;
                // The shot still belongs to the unique_ptr, which deletes it when the loop goes
                // on.
                continue;
            }
            shot->segmentStart = point;
            shot->targetMask = mask;
            // Angle and minimum speed are changed after Launch, so the start itself was worked out
            // with the values from before.
            shot->launchAngle *= RandomWhole(0.1f, 0.9f);
            const float factor = scale != 0.0f ? scale : 1.0f;
            // The scale that sizes the effects also sizes the harm: at 0.5, a damage of 30 and a
            // range of 80 become 15 and 40. A scale of 0 leaves both unchanged. No hit callback is
            // set on these missiles here.
            shot->damage = record->damage * factor;
            shot->damageRange = record->damageRange * factor;
            shot->speedMin *= RandomWhole(0.1f, 1.2f);
            shot->location = nullptr;
            Missile* missile = shot.release();
            ownerLocation->dynamicObjects->Add(missile, true);
            missile->updateFlags |= DynamicObject::kUpdateLaunched;
        }
    }

    // Poison goes to the struck creature alone and not to its neighbours, and only if it is still
    // alive after the stages before.
    if ((flags & kHitPoison) && struckAlive()) {
        float t = 1.0f;
        const float f = VictimFactor(hit, owner, element, &t);
        // The pointers refer to attachments owned by the record, so the record has to stay alive
        // through the call.
        std::vector<FxAttachment*> list = MissileRecordFxList(record->effects);
        if (t > 0.0f) hit->SetPoison(f * record->poisonDamage, t * record->poisonTime, &list);
        else hit->SetPoison(record->poisonDamage, record->poisonTime, &list);
    }
}
