/*
 * Raises a mana shield on an actor and prepares the answer that attackers get. The keys fill
 * levelled values and set bits in parts, one for each sort of answer, and item magic can replace
 * some of the values. Cast ends the shield that was up, writes the new ratio and spell code into
 * the actor and starts the shield's effects. If any answer bit is set, it also packs the answers
 * into a hit record and gives the actor that record, its handler and the function that deletes it.
 */
#include "magic/kinds/mana_shield_magic.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/level_scaling.h"
#include "foundation/formats/key_table.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "magic/spells/item_magic_columns.h"
#include "magic/spells/magic_hit_record.h"
#include "magic/spells/magic_sweep.h"
#include "magic/spells/spell.h"

namespace {

// The shield's effects go when the caster dies; the attacker's carry the code-only bit besides.
constexpr uint8_t kShieldFxState = 0x01;
constexpr uint8_t kShieldAnswerFxState = 0x05;
// The name the shield's effects run under, so that ending the shield stops them.
constexpr const char* kShieldFxName = "MANA_SHIELD";

// The record travels as a void pointer and has to be cast back to its real type before the delete,
// or its destructor would not run.
void DeleteShieldRecord(void* record) { delete static_cast<MagicHitRecord*>(record); }

// The keys of MANA_SHIELD magic.
constexpr auto kManaShieldKeys = MakeKeyTable("mana shield magic", "*.spell", "consumption", "fxManaShield",
    "damage", "layer", "motion", "fxs", "away", "time", "speed");
const KeyTableRegistration kManaShieldKeysRegistered(kManaShieldKeys);

}  // namespace

std::unique_ptr<MagicEffect> ManaShieldMagic::Clone() const {
    auto copy = std::make_unique<ManaShieldMagic>();
    copy->CopyFrom(*this);
    return copy;
}

void ManaShieldMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const ManaShieldMagic*>(&other);
    // A source of another kind has filled the base part by now; the shield's own members stay as
    // they are.
    if (!from) return;
    parts = from->parts;
    motionTime = from->motionTime;
    layerTime = from->layerTime;
    motionSpeed = from->motionSpeed;
    motionValue = from->motionValue;
    consumption = from->consumption;
    damage = from->damage;
    awayRange = from->awayRange;
    awayDistance = from->awayDistance;
    awayTime = from->awayTime;
    FxAttachment::CopyList(fxManaShield, from->fxManaShield, nullptr);
    FxAttachment::CopyList(fxs, from->fxs, nullptr);
    layer = from->layer;
}

// "consumption" and "fxManaShield" set no bit because they describe the shield itself, which Cast
// handles whatever parts holds. The bits mark answers for the hit record.
bool ManaShieldMagic::ReadKey(ParconCursor& keyList) {
    const char* key = keyList.list ? keyList.list->Name() : nullptr;
    if (IsKey(key, kManaShieldKeys("consumption"))) {
        consumption.Load(keyList);
        // The list can be dereferenced here: the key that just matched is its name.
        WarnOfNegativeConsumption(*keyList.list);
    } else if (IsKey(key, kManaShieldKeys("fxManaShield"))) {
        FxAttachment::ParseList(keyList, fxManaShield, nullptr, kShieldFxState);
    } else if (IsKey(key, kManaShieldKeys("damage"))) {
        damage.Load(keyList);
        parts |= kPartDamage;
    } else if (IsKey(key, kManaShieldKeys("layer"))) {
        ReadLayer(keyList);
        parts |= kPartLayer;
    } else if (IsKey(key, kManaShieldKeys("motion"))) {
        ReadMotion(keyList);
        parts |= kPartMotion;
    } else if (IsKey(key, kManaShieldKeys("fxs"))) {
        FxAttachment::ParseList(keyList, fxs, nullptr, kShieldAnswerFxState);
        parts |= kPartEffects;
    } else if (IsKey(key, kManaShieldKeys("away"))) {
        // A word or a list after the key is enough to switch the drive away on; what it says is
        // not read.
        if (keyList.IsNextString() || keyList.IsNextList()) parts |= kPartAway;
    } else {
        return MagicEffect::ReadKey(keyList);
    }
    return true;
}

void ManaShieldMagic::WarnOfNegativeConsumption(const ParconList& key) const {
    if (!debugLog) return;
    // At least level 1 is tested, also without a spell or with a maxLevel of 0.
    const int levels = spell && spell->maxLevel > 1 ? spell->maxLevel : 1;
    for (int level = 1; level <= levels; ++level) {
        if (consumption.Evaluate(level) >= 0.0f) continue;
        // The key's own source file comes first, then the spell's file; with neither, the warning
        // goes out without a file name.
        const char* file = key.sourceFile ? key.sourceFile : spell ? spell->fileName.c_str() : nullptr;
        debugLog->Warning(file, key.line, "consumption below 0 at level %d: the mana shield is not raised", level);
        // The first level below 0 is named and the rest are not tested: with 2, 0.5, -1 and -2.5
        // at levels 1 to 4, the one warning names level 3.
        return;
    }
}

// Sub-lists with other names are skipped. Without an inner (layer NAME) the optional stays unset,
// and Cast then passes null as the name.
void ManaShieldMagic::ReadLayer(ParconCursor& keyList) {
    while (keyList.Next()) {
        ParconList* child = keyList.CurrentList();
        if (!child) continue;
        ParconCursor childList(child);
        if (IsKey(child->Name(), kManaShieldKeys("layer"))) layer = childList.NextString(true, "");
        else if (IsKey(child->Name(), kManaShieldKeys("time"))) layerTime.Load(childList);
    }
}

// The inner (motion ...) shares its name with the key around it, but it is a levelled value of its
// own and goes into motionValue.
void ManaShieldMagic::ReadMotion(ParconCursor& keyList) {
    while (keyList.Next()) {
        ParconList* child = keyList.CurrentList();
        if (!child) continue;
        ParconCursor childList(child);
        if (IsKey(child->Name(), kManaShieldKeys("speed"))) motionSpeed.Load(childList);
        else if (IsKey(child->Name(), kManaShieldKeys("motion"))) motionValue.Load(childList);
        else if (IsKey(child->Name(), kManaShieldKeys("time"))) motionTime.Load(childList);
    }
}

uint8_t ManaShieldMagic::Cast(Actor* caster, GameObject* /*target*/, const Vec3* /*point*/) {
    if (!caster) return kCastRefused;
    int32_t code = 0;
    // The first bytes of the spell code serve as one integer to tell shields apart. memcpy reads
    // them without demands on alignment. Without a spell the code stays 0.
    if (spell) std::memcpy(&code, spell->spellCode, sizeof code);
    // Both conditions are needed: another spell's shield gets replaced, and a cast that left the
    // ratio at 0 can be repeated.
    if (caster->manaShieldRatio > 0.0f && caster->manaShieldSpellId == code) return kCastRefused;
    // The old shield has to end before the new one's effects start. They run under the same name,
    // so ending it later would stop the new ones too.
    caster->EndManaShield();
    const int level = CastLevel(*this);
    // A value not above 0 raises no shield; a negative one would pay mana to the caster for each hit.
    caster->manaShieldRatio = std::max(0.0f, consumption.ValueAt(level));
    caster->manaShieldSpellId = code;
    if (!fxManaShield.empty()) {
        // The vector is a view for the call; the attachments still belong to fxManaShield.
        std::vector<FxAttachment*> definitions;
        for (const auto& attachment : fxManaShield) definitions.push_back(attachment.get());
        caster->DynamicObject::StartFxList(definitions, kShieldFxName, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
    }
    const float bonus = BonusFactor(*this, caster);
    // Without an answer the shield is complete at this point, and no record is allocated.
    if (!(parts & kAnyPart)) return kCastDone;

    auto* record = new MagicHitRecord;
    record->SetElement(CastSchool(*this));
    if (parts & kPartMotion)
        record->SetMotion(motionTime.ValueAt(level) * bonus, motionSpeed.ValueAt(level), motionValue.ValueAt(level));
    if (parts & kPartEffects) record->SetFx(fxs);
    if (parts & kPartAway) record->SetAway(awayRange.ValueAt(level), awayDistance.ValueAt(level), awayTime.ValueAt(level));
    if (parts & kPartLayer) record->SetLayer(layerTime.ValueAt(level) * bonus, layer ? layer->c_str() : nullptr);
    // The bonus goes on the damage before the level scaling: 20 with a bonus of 1.5 enters Scale
    // as 30. The two times take the bonus as well; speeds, ranges and distances do not.
    if (parts & kPartDamage) record->SetDamage(levelScaling.Scale(damage.ValueAt(level) * bonus));
    record->ownerId = caster->id;
    // Ownership of the record leaves this method here, together with the function that can delete
    // it.
    caster->SetShieldHitCallback(&ManaShieldHit, record, &DeleteShieldRecord);
    return kCastDone;
}

void ManaShieldMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (!value) return;
    if (tag == ParameterTag(kItemMagicColumns("DAMA"))) {
        damage = *value;
    } else if (tag == ParameterTag(kItemMagicColumns("TIME"))) {
        // One column feeds both times, and Cast applies the same bonus to both, so the slowed
        // motion and the layer are given equal lengths.
        motionTime = *value;
        layerTime = *value;
    } else if (tag == ParameterTag(kItemMagicColumns("CONS"))) {
        consumption = *value;
    } else if (tag == ParameterTag(kItemMagicColumns("ATIM"))) {
        awayTime = *value;
        parts |= kPartAway;
    } else if (tag == ParameterTag(kItemMagicColumns("ARAN"))) {
        awayRange = *value;
        parts |= kPartAway;
    } else if (tag == ParameterTag(kItemMagicColumns("ADIS"))) {
        awayDistance = *value;
        parts |= kPartAway;
    }
}

// These are the plain values for the level, without the bonus and the level scaling that Cast
// adds.
float ManaShieldMagic::GetParameter(int kind, int level) {
    if (kind == kParamDamage) return damage.ValueAt(level);
    if (kind == kParamSlowTime) return motionTime.ValueAt(level);
    return 0.0f;
}
