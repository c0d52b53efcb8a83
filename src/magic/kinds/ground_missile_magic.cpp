/*
 * Sends a missile along a path drawn on the ground and gives it what it needs to hurt whatever it
 * touches. Reading a definition fills levelled values and sets bits in paramFlags; item magic may
 * later replace some values and set further bits. CastOnPath turns the caster and picks the
 * animation, while ExecuteOnPath does the sending: it clones the prototype, starts the clone on
 * the path, packs the flagged values into a hit record and hands the missile to the location's
 * object manager. The prototype stays with the kind, so every execution starts from a fresh clone.
 */
#include "magic/kinds/ground_missile_magic.h"

#include "characters/actor/actor.h"
#include "characters/companions/ground_missile.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/ground_missile_hit.h"
#include "magic/spells/item_magic_columns.h"
#include "magic/spells/magic_sweep.h"
#include "magic/spells/spell.h"
#include "world/location/location.h"

namespace {

// The keys of GROUND_MISSILE magic.
constexpr auto kGroundMissileMagicKeys = MakeKeyTable("ground missile magic", "*.spell", "layer", "missile",
    "motion", "fxs", "away", "damage", "damageRange", "recoil", "life", "time", "speed");
const KeyTableRegistration kGroundMissileMagicKeysRegistered(kGroundMissileMagicKeys);

// The kind's attachment lists carry the code-only state bit with REMOVE_ON_DIE.
constexpr uint8_t kGroundMissileFxState = 0x05;

// Each sub-list (key value...) of the key list whose key is one of the names loads its value.
struct GroundSubValue {
    const char* name;
    LevelScaledValue* value;
};

// Walks the sub-lists of a key such as (motion (speed ...) (time ...)) and loads the values whose
// names match. A sub-list with an unknown name is passed over without a report. layerName is null
// for a key that has no name to take.
void ReadGroundSubValues(ParconCursor& keyList, std::initializer_list<GroundSubValue> values, std::string* layerName) {
    while (keyList.Next()) {
        ParconList* sub = keyList.CurrentList();
        // Entries that are not lists, and lists with nothing in them, carry no key and are
        // skipped.
        if (!sub || sub->Count() == 0) continue;
        ParconCursor subList(sub);
        const char* name = sub->Name();
        // The inner (layer NAME) holds a word and not a levelled value, so it is taken before the
        // value table is tried.
        if (layerName && IsKey(name, kGroundMissileMagicKeys("layer"))) {
            // When no word can be read, the name found earlier stays.
            if (const char* word = subList.NextString(true, nullptr)) *layerName = word;
            continue;
        }
        for (const GroundSubValue& entry : values)
            if (IsKey(name, entry.name)) entry.value->Load(subList);
    }
}

}  // namespace

// Constructor and destructor are defined here because the header only declares GroundMissile: the
// unique_ptr member needs the complete class to be able to delete it.
GroundMissileMagic::GroundMissileMagic() = default;
GroundMissileMagic::~GroundMissileMagic() = default;

// Copies through CopyFrom, so a new member has to be added there to survive cloning.
std::unique_ptr<MagicEffect> GroundMissileMagic::Clone() const {
    auto copy = std::make_unique<GroundMissileMagic>();
    copy->CopyFrom(*this);
    return copy;
}

void GroundMissileMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const GroundMissileMagic*>(&other);
    // The base part is copied even from another kind; the members below then keep their values.
    // The self check matters because effects is cleared further down, which would empty the source
    // as well.
    if (!from || from == this) return;
    // Each kind owns its prototype, so the missile is cloned and the pointer is not shared.
    prototype.reset(from->prototype ? AsGroundMissile(from->prototype->Clone()) : nullptr);
    paramFlags = from->paramFlags;
    damage = from->damage;
    damageRange = from->damageRange;
    motionTime = from->motionTime;
    layerTime = from->layerTime;
    motionSpeed = from->motionSpeed;
    motionValue = from->motionValue;
    recoil = from->recoil;
    life = from->life;
    awayRange = from->awayRange;
    awayDistance = from->awayDistance;
    awayTime = from->awayTime;
    effects.clear();
    FxAttachment::CopyList(effects, from->effects, nullptr);
    layerName = from->layerName;
}

bool GroundMissileMagic::ReadKeys(ParconCursor& list) {
    // The target kind belongs to this kind of magic and not to a key. Without a spell there is
    // nothing to mark, and the keys are read all the same.
    if (spell) {
        spell->targetKind = kTargetPath;
        spell->repeatFlag = 1;
    }
    return MagicEffect::ReadKeys(list);
}

// A string names a definition file; anything else is read in place as the missile's own nodes. The
// old prototype goes first, so a second "missile" key replaces the first. If nothing usable comes
// out, the prototype stays null and ExecuteOnPath answers false.
void GroundMissileMagic::ReadMissile(ParconCursor& keyList) {
    prototype.reset();
    if (keyList.IsNextString()) {
        std::string buffer;
        const char* path = keyList.NextPath(&buffer, true, nullptr);
        DynamicObject* made = path ? DynamicObjectManager::CreateByName(path, 0, "GROUNDMISSILE") : nullptr;
        prototype.reset(AsGroundMissile(made));
        // An object of another class has no owner at this point and is deleted here. Deleting null
        // does nothing.
        if (!prototype) delete made;
    } else {
        prototype = std::make_unique<GroundMissile>();
        prototype->ReadDefinitionNodes(keyList);
    }
}

// Keys that are one levelled value go through the table, and those with an inner structure follow
// below. The flag matters as much as the value: ExecuteOnPath leaves out of the hit record
// whatever has no bit set.
bool GroundMissileMagic::ReadKey(ParconCursor& keyList) {
    const char* key = keyList.list ? keyList.list->Name() : nullptr;
    const struct {
        const char* name;
        LevelScaledValue* value;
        uint16_t flag;
    } plain[] = {{kGroundMissileMagicKeys("damage"), &damage, kGroundDamage},
                 {kGroundMissileMagicKeys("damageRange"), &damageRange, kGroundDamageRange},
                 {kGroundMissileMagicKeys("recoil"), &recoil, kGroundRecoil},
                 {kGroundMissileMagicKeys("life"), &life, kGroundLife}};
    for (const auto& entry : plain) {
        if (!IsKey(key, entry.name)) continue;
        entry.value->Load(keyList);
        paramFlags |= entry.flag;
        return true;
    }
    if (IsKey(key, kGroundMissileMagicKeys("missile"))) {
        ReadMissile(keyList);
    } else if (IsKey(key, kGroundMissileMagicKeys("layer"))) {
        paramFlags |= kGroundLayer;
        ReadGroundSubValues(keyList, {{kGroundMissileMagicKeys("time"), &layerTime}}, &layerName);
    } else if (IsKey(key, kGroundMissileMagicKeys("motion"))) {
        paramFlags |= kGroundMotion;
        ReadGroundSubValues(keyList,
                            {{kGroundMissileMagicKeys("speed"), &motionSpeed},
                             {kGroundMissileMagicKeys("motion"), &motionValue},
                             {kGroundMissileMagicKeys("time"), &motionTime}},
                            nullptr);
    } else if (IsKey(key, kGroundMissileMagicKeys("fxs"))) {
        paramFlags |= kGroundEffects;
        FxAttachment::ParseList(keyList, effects, nullptr, kGroundMissileFxState);
    } else if (IsKey(key, kGroundMissileMagicKeys("away"))) {
        // The word is tested for and not read, so its text makes no difference; an "away" key
        // without a word sets no bit.
        if (keyList.IsNextString()) paramFlags |= kGroundAway;
    } else {
        return MagicEffect::ReadKey(keyList);
    }
    return true;
}

uint8_t GroundMissileMagic::CastOnPath(Actor* caster, const SpellPath* path) {
    if (!caster || (caster->actionState & Actor::kActionAttacking)) return kCastRefused;
    // The count is tested before the second node is indexed. A shorter path leaves the caster's
    // heading as it is.
    if (path && path->count >= 2 && (*path)[1]) caster->TurnToward((*path)[1]->centre, 1.0f);
    return kCastAnimGround;
}

bool GroundMissileMagic::ExecuteOnPath(Actor* caster, std::unique_ptr<SpellPath>& path) {
    // What the launch needs is tested before anything is cloned, so a refusal here has nothing to
    // clean up and leaves the path with the caller.
    if (!prototype || !path || path->count == 0 || !caster || !caster->location ||
        !caster->location->dynamicObjects)
        return false;
    // The factor k scales motion time, layer time, life and damage, but not speeds, ranges,
    // distances or recoil. With k at 1.5, a damage of 40 is recorded as 60, while a damage range
    // of 40 stays 40.
    const float k = BonusFactor(*this, caster);
    // Two levels are in use: the values scaled by k read the spell's own level, or 1 without a
    // spell, and the unscaled ones read what CastLevel returns.
    const int level = spell ? spell->level : 1;
    const int castLevel = CastLevel(*this);
    const float m = motionTime.ValueAt(level) * k, l = life.ValueAt(level) * k, d = damage.ValueAt(level) * k;

    // A prototype that cannot be cloned sends nothing. Answering true for it would report a failure
    // as success: the spell would charge its cost and spend its path on a cast that sent nothing.
    GroundMissile* missile = AsGroundMissile(prototype->Clone());
    if (!missile) return false;
    // The location is lent to the clone for the time of the set-up and is cleared again on both
    // ways out, before the delete and before Add.
    missile->location = caster->location;
    // On failure the clone still belongs to this method and has to be deleted here.
    if (!missile->Start(path)) {
        missile->location = nullptr;
        delete missile;
        return false;
    }

    // The mask covers the eight parameter bits, 0x01 to 0x80. With none of them set, the missile
    // goes out without a hit callback from here.
    if (paramFlags & 0xFF) {
        auto record = std::make_unique<MagicHitRecord>();
        record->SetElement(CastSchool(*this));
        if (paramFlags & kGroundMotion)
            record->SetMotion(m, motionSpeed.ValueAt(castLevel), motionValue.ValueAt(castLevel));
        if (paramFlags & kGroundEffects) record->SetFx(effects);
        if (paramFlags & kGroundAway)
            record->SetAway(awayRange.ValueAt(castLevel), awayDistance.ValueAt(castLevel),
                            awayTime.ValueAt(castLevel));
        if (paramFlags & kGroundLayer)
            record->SetLayer(layerTime.ValueAt(level) * k, layerName.empty() ? nullptr : layerName.c_str());
        if (paramFlags & kGroundRecoil) record->SetRecoil(recoil.ValueAt(castLevel));
        if (paramFlags & kGroundDamage) record->SetDamage(d);
        if (paramFlags & kGroundLife) record->life = l;
        if (paramFlags & kGroundDamageRange) record->damageRange = damageRange.ValueAt(castLevel);
        // The caster is remembered by id and not by pointer, in the record and in the callback,
        // because the missile may outlast the caster.
        record->ownerId = caster->id;
        auto* hit = new GroundMissileHit;
        hit->record = std::move(record);
        hit->ownerId = caster->id;
        hit->handler = &GroundMissileHitEffects;
        missile->SetHitCallback(hit);
    }

    missile->location = nullptr;
    caster->location->dynamicObjects->Add(missile, true);
    return true;
}

// A column overwrites what the definition gave and sets the matching bit, so it works even when
// the definition lacks that key. Any one of the three away columns switches the drive away on; the
// other two values stay as they were. An unknown tag changes nothing.
void GroundMissileMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (!value) return;
    if (tag == ParameterTag(kItemMagicColumns("DAMA"))) {
        damage = *value;
        paramFlags |= kGroundDamage;
    } else if (tag == ParameterTag(kItemMagicColumns("LIFE"))) {
        life = *value;
        paramFlags |= kGroundLife;
    } else if (tag == ParameterTag(kItemMagicColumns("ATIM"))) {
        awayTime = *value;
        paramFlags |= kGroundAway;
    } else if (tag == ParameterTag(kItemMagicColumns("ARAN"))) {
        awayRange = *value;
        paramFlags |= kGroundAway;
    } else if (tag == ParameterTag(kItemMagicColumns("ADIS"))) {
        awayDistance = *value;
        paramFlags |= kGroundAway;
    }
}

// The values are plain ones for the level, without the bonus that ExecuteOnPath applies. Damage
// answers to the damage per second kind here, and a kind not listed gives 0.
float GroundMissileMagic::GetParameter(int kind, int level) {
    if (kind == kParamDamagePerSecond) return damage.ValueAt(level);
    if (kind == kParamTime) return life.ValueAt(level);
    if (kind == kParamSlowTime) return motionTime.ValueAt(level);
    return 0.0f;
}
