/*
 * Implements four spell effects that act on the enemies around a centre, either at once or through
 * a field left in the location. ReadKey fills a kind from its key list, and item magic can replace
 * some of the values through SetParameter. Execute then works the values out for the cast level
 * and sweeps the enemies, adds a field to the location's damage fields, or does both. Attachment
 * lists belong to the kind and get their radius or lifetime written in just before they are
 * started. Clones are built by CopyFrom, so a new member has to be added there as well.
 */
#include "magic/kinds/flash_magic.h"

#include <algorithm>
#include <string>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "events/fields/damage_fields.h"
#include "events/fields/electric_fields.h"
#include "events/fields/field_effect_manager.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "fx/core/effect.h"
#include "fx/core/effect_list.h"
#include "level/navigation_map.h"
#include "magic/spells/item_magic_columns.h"
#include "magic/spells/magic_sweep.h"
#include "magic/spells/spell.h"
#include "models/objects/dev_fx.h"
#include "models/placed/placed_model.h"
#include "world/location/location.h"

namespace {

// The attachment lists of the kinds carry the code-only state bit with REMOVE_ON_DIE.
constexpr uint8_t kKindFxState = 0x05;

// A cursor without a current list yields a null key, which the readers pass on to IsKey.
const char* KeyOf(ParconCursor& keyList) { return keyList.list ? keyList.list->Name() : nullptr; }

// Reads a levelled value when the key is the given one.
bool ReadValue(ParconCursor& keyList, const char* key, const char* wanted, LevelScaledValue& value) {
    // The cursor is left alone unless the key matches, which lets callers try one reader after
    // another on the same entry.
    if (!IsKey(key, wanted)) return false;
    value.Load(keyList);
    return true;
}

bool ReadFxList(ParconCursor& keyList, const char* key, const char* wanted, FxAttachmentList& list) {
    if (!IsKey(key, wanted)) return false;
    FxAttachment::ParseList(keyList, list, nullptr, kKindFxState);
    return true;
}

// Kind must be the object's own class: the copy is built as that class, so the cast inside its
// CopyFrom succeeds and its own members are carried over.
template <class Kind>
std::unique_ptr<MagicEffect> CloneOf(const Kind& kind) {
    auto copy = std::make_unique<Kind>();
    copy->CopyFrom(kind);
    return copy;
}

// The flash's effects on the caster take the radius first.
void StartFlashEffects(Actor* caster, FxAttachmentList& fxsFlash, float radius) {
    // This writes into the kind's own list, so the next cast has to set its radius again before
    // starting the effects.
    SetPrototypeModifier(fxsFlash, radius);
    StartKindEffects(caster, fxsFlash, 0);
}

// The keys of the flash kinds (FLASH, ICEFLASH, DAM_FLASH) and of CALL, and the words they take.
constexpr auto kFlashKeys = MakeKeyTable("flash magic", "*.spell", "layer", "effect", "FX", "MODEL", "damageRange",
    "fxsFlash", "flashTime", "magicTime", "motionSpeed", "damage", "recoil", "fxsMagic", "life", "range", "fxsActor",
    "fxsPoint");
// Registered during static initialisation. The words the ReadKey methods look up through
// kFlashKeys stand in this table, so a new key is added here too.
const KeyTableRegistration kFlashKeysRegistered(kFlashKeys);

}  // namespace

// --- FLASH ---

std::unique_ptr<MagicEffect> FlashMagic::Clone() const { return CloneOf(*this); }

// The base part is copied whatever the other effect is. If it is not a FlashMagic, the members
// declared here keep their values.
void FlashMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const FlashMagic*>(&other);
    if (!from) return;
    damageRange = from->damageRange;
    currentRange = from->currentRange;
    FxAttachment::CopyList(fxsFlash, from->fxsFlash, nullptr);
}

bool FlashMagic::ReadKey(ParconCursor& keyList) {
    const char* key = KeyOf(keyList);
    if (ReadValue(keyList, key, kFlashKeys("damageRange"), damageRange)) {
        // Gives currentRange a value for the level known while loading; Execute works it out again
        // for the level at the cast.
        currentRange = damageRange.ValueAt(CastLevel(*this));
        return true;
    }
    if (ReadFxList(keyList, key, kFlashKeys("fxsFlash"), fxsFlash)) return true;
    return MagicEffect::ReadKey(keyList);
}

bool FlashMagic::Execute(Actor* caster, GameObject* /*target*/, const Vec3* /*point*/) {
    if (!caster) return false;
    RefreshActionFlags(*this);
    // The range is taken afresh because the level or the item magic may have changed it since
    // loading.
    const float radius = currentRange = damageRange.ValueAt(CastLevel(*this));
    for (const SweepVictim& victim : SweepEnemies(*this, caster, caster->position, radius, true)) {
        Actor* actor = victim.actor;
        if (!actor) continue;
        // Distance and time both shrink with the victim's scale. With radius 100, scale 0.5 and a
        // draw of 0.4, the distance is 60 and t is 0.2.
        const float t = RandomWhole(0.15f, 0.55f) * victim.scale;
        actor->KeepAttackDistance(caster, radius * 1.2f * victim.scale, t, false, 0);
        // Victims without an AI controller are still pushed back but have no off time to set.
        AiController* ai = actor->aiController;
        if (!ai) continue;
        const float stun = victim.scale * ai->offTime;
        if (RandomWhole(1.0f, 1.6f) + t >= stun) ai->offTime = RandomWhole(1.0f, 1.6f) + t;
        else ai->offTime = stun;
    }
    StartFlashEffects(caster, fxsFlash, currentRange);
    return true;
}

// Only the levelled range is replaced. The new value reaches currentRange at the next Execute.
void FlashMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (value && tag == ParameterTag(kItemMagicColumns("RANG"))) damageRange = *value;
}

// --- ICEFLASH ---

std::unique_ptr<MagicEffect> IceFlashMagic::Clone() const { return CloneOf(*this); }

void IceFlashMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const IceFlashMagic*>(&other);
    if (!from) return;
    damageRange = from->damageRange;
    flashTime = from->flashTime;
    magicTime = from->magicTime;
    motionSpeed = from->motionSpeed;
    damage = from->damage;
    recoil = from->recoil;
    awayDistance = from->awayDistance;
    awayTime = from->awayTime;
    currentRange = from->currentRange;
    layer = from->layer;
    FxAttachment::CopyList(fxsFlash, from->fxsFlash, nullptr);
    FxAttachment::CopyList(fxsMagic, from->fxsMagic, nullptr);
}

bool IceFlashMagic::ReadKey(ParconCursor& keyList) {
    const char* key = KeyOf(keyList);
    // The chain stops at the first reader that knows the key, so one entry fills one member. The
    // away distance and away time have no key here and come from SetParameter.
    if (ReadValue(keyList, key, kFlashKeys("damageRange"), damageRange) ||
        ReadValue(keyList, key, kFlashKeys("flashTime"), flashTime) ||
        ReadValue(keyList, key, kFlashKeys("magicTime"), magicTime) ||
        ReadValue(keyList, key, kFlashKeys("motionSpeed"), motionSpeed) ||
        ReadValue(keyList, key, kFlashKeys("damage"), damage) ||
        ReadValue(keyList, key, kFlashKeys("recoil"), recoil) ||
        ReadFxList(keyList, key, kFlashKeys("fxsFlash"), fxsFlash) ||
        ReadFxList(keyList, key, kFlashKeys("fxsMagic"), fxsMagic))
        return true;
    if (IsKey(key, kFlashKeys("layer"))) {
        // The name stays unset until this key is read, and Execute then passes null for it instead
        // of a string.
        layer = keyList.NextString(true, "");
        return true;
    }
    return MagicEffect::ReadKey(keyList);
}

bool IceFlashMagic::Execute(Actor* caster, GameObject* /*target*/, const Vec3* point) {
    if (!caster || !point) return false;
    RefreshActionFlags(*this);
    const int level = CastLevel(*this);
    // The bonus multiplies the field's damage and magic time, but not its range, flash time,
    // motion speed or recoil. Damage 10 with a bonus of 1.5 becomes 15.
    const float bonus = BonusFactor(*this, caster);
    currentRange = damageRange.ValueAt(level);
    Location* location = caster->location;
    // Without a field manager only the field is left out: the enemies are still driven away, the
    // caster's effects still start, and the cast counts as done.
    if (location && location->damageFields) {
        auto* field = new AreaField;
        field->ownerId = caster->id;
        field->immunityBits = actionFlags;
        // The recoil is cut to a whole number towards zero, so 2.9 is handed over as 2.
        field->Setup(*point, currentRange, flashTime.ValueAt(level), damage.ValueAt(level) * bonus,
                     motionSpeed.ValueAt(level), &fxsMagic, layer ? layer->c_str() : nullptr,
                     magicTime.ValueAt(level) * bonus, static_cast<int32_t>(recoil.ValueAt(level)));
        // The mask is set before Add, so the field is complete when the manager receives it.
        field->targetMask = static_cast<int32_t>(caster->EnemyMask());
        location->damageFields->Add(field);
    }
    const float away = awayDistance.ValueAt(level);
    for (const SweepVictim& victim : SweepEnemies(*this, caster, *point, currentRange, true)) {
        Actor* actor = victim.actor;
        // A zero away distance skips the stun along with the push. Heroes and the dead are passed
        // over too.
        if (!actor || (actor->kindMask & kSideHero) || away == 0.0f || actor->IsDead()) continue;
        // Both values follow the victim's scale: distance 200 and time 2 at scale 0.5 become 100
        // and 1.
        DriveAwayAndStun(actor, *point, away * victim.scale, awayTime.ValueAt(level) * victim.scale);
    }
    StartFlashEffects(caster, fxsFlash, currentRange);
    return true;
}

// The first number is ignored; the second replaces the levelled damage.
void IceFlashMagic::SetFixedDamage(float /*first*/, float second) { damage = LevelScaledValue::Constant(second); }

// Tags not listed here are ignored, so flash time, motion speed and recoil keep what the key list
// gave them.
void IceFlashMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (!value) return;
    if (tag == ParameterTag(kItemMagicColumns("DAMA"))) damage = *value;
    else if (tag == ParameterTag(kItemMagicColumns("TIME"))) magicTime = *value;
    else if (tag == ParameterTag(kItemMagicColumns("RANG"))) damageRange = *value;
    else if (tag == ParameterTag(kItemMagicColumns("ATIM"))) awayTime = *value;
    else if (tag == ParameterTag(kItemMagicColumns("ADIS"))) awayDistance = *value;
}

// These are the plain levelled values, without the caster's bonus that Execute applies to damage
// and magic time. Other kinds of parameter give 0.
float IceFlashMagic::GetParameter(int kind, int level) {
    if (kind == kParamDamagePerSecond) return damage.ValueAt(level);
    if (kind == kParamSlowTime) {
        const uint8_t* code = spell ? spell->spellCode : nullptr;
        // The bytes are tested in order, so a shorter code stops at its terminator and nothing is
        // read beyond it. The last test rejects longer codes that merely begin with these letters.
        const bool slows = code && code[0] == 'i' && code[1] == 'c' && code[2] == 'f' && code[3] == 0;
        return slows ? magicTime.ValueAt(level) : 0.0f;
    }
    if (kind == kParamRange) return damageRange.ValueAt(level);
    return 0.0f;
}

// --- DAM_FLASH ---

DamFlashMagic::DamFlashMagic() = default;
// Defined here because the header only forward-declares LevelObject, and deleting the owned effect
// needs the complete type.
DamFlashMagic::~DamFlashMagic() = default;

std::unique_ptr<MagicEffect> DamFlashMagic::Clone() const { return CloneOf(*this); }

void DamFlashMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const DamFlashMagic*>(&other);
    if (!from) return;
    damageRange = from->damageRange;
    damage = from->damage;
    life = from->life;
    magicTime = from->magicTime;
    motionSpeed = from->motionSpeed;
    // The piece has a single owner, so a copy gets its own clone. A source without one clears
    // whatever this effect held.
    effect = from->effect ? CloneFieldPiece(*from->effect) : nullptr;
    FxAttachment::CopyList(fxsMagic, from->fxsMagic, nullptr);
}

bool DamFlashMagic::ReadKey(ParconCursor& keyList) {
    const char* key = KeyOf(keyList);
    // Handled apart from the others because its value is a kind word followed by paths, not a
    // levelled value or an attachment list.
    if (IsKey(key, kFlashKeys("effect"))) {
        ReadEffect(keyList);
        return true;
    }
    if (ReadFxList(keyList, key, kFlashKeys("fxsMagic"), fxsMagic) ||
        ReadValue(keyList, key, kFlashKeys("damageRange"), damageRange) ||
        ReadValue(keyList, key, kFlashKeys("damage"), damage) || ReadValue(keyList, key, kFlashKeys("life"), life) ||
        ReadValue(keyList, key, kFlashKeys("magicTime"), magicTime) ||
        ReadValue(keyList, key, kFlashKeys("motionSpeed"), motionSpeed))
        return true;
    return MagicEffect::ReadKey(keyList);
}

void DamFlashMagic::ReadEffect(ParconCursor& keyList) {
    // Dropping the old piece first means that an unknown kind word or a model that fails to load
    // leaves none, and a repeated key replaces the earlier one.
    effect.reset();
    const char* kindWord = keyList.NextString(true, "");
    if (IsKey(kindWord, kFlashKeys("FX"))) {
        auto holder = std::make_unique<DevFx>();
        holder->LoadDefaultModel();
        // As every path of a definition: ".\name" lies beside the file, "LOCAL_PATH\name" in the language's.
        std::string buffer;
        while (keyList.Next())
            if (const char* path = keyList.AsPath(&buffer, nullptr)) holder->AddEffect(path, true);
        // The fields' pieces start their own clones.
        holder->startEffects = 0;
        holder->RefreshFlags();
        effect = std::move(holder);
    } else if (IsKey(kindWord, kFlashKeys("MODEL"))) {
        auto model = std::make_unique<PlacedModel>();
        std::string buffer;
        // The model is handed over only once it has loaded; otherwise it is destroyed at the end
        // of this block.
        if (model->Load(keyList.NextPath(&buffer, true, ""), -1)) effect = std::move(model);
    }
}

bool DamFlashMagic::Execute(Actor* caster, GameObject* /*target*/, const Vec3* point) {
    if (!caster || !point) return false;
    Location* location = caster->location;
    if (!location || !location->damageFields) return false;
    // Asked before the field is created, so a refused cast leaves nothing behind to free.
    if (!location->damageFields->AllowsAll(*point)) return false;
    const int level = CastLevel(*this);
    const float bonus = BonusFactor(*this, caster);
    // The bonus lengthens the field's life: 4 at a bonus of 1.25 gives 5. Damage and effect time
    // get it as well, range and motion speed do not.
    const float fieldLife = life.ValueAt(level) * bonus;
    auto* field = new ElectricField;
    field->SetLocation(location);
    // The field gets a plain pointer to the piece, and the kind goes on owning it for later casts.
    field->Setup(*point, damageRange.ValueAt(level), damage.ValueAt(level) * bonus, fieldLife, effect.get(), 0.0f,
                 0.0f);
    field->life = fieldLife;
    field->effectTime = magicTime.ValueAt(level) * bonus;
    field->moti = motionSpeed.ValueAt(level);
    field->targetMask = static_cast<int32_t>(caster->EnemyMask());
    // Copied because the field outlasts this call and must not depend on the kind's own list.
    FxAttachment::CopyList(field->fxList, fxsMagic, nullptr);
    location->damageFields->Add(field);
    return true;
}

void DamFlashMagic::SetFixedDamage(float /*first*/, float second) { damage = LevelScaledValue::Constant(second); }

// Life and motion speed have no tag here, so they stay as the key list set them.
void DamFlashMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (!value) return;
    if (tag == ParameterTag(kItemMagicColumns("DAMA"))) damage = *value;
    else if (tag == ParameterTag(kItemMagicColumns("TIME"))) magicTime = *value;
    else if (tag == ParameterTag(kItemMagicColumns("RANG"))) damageRange = *value;
}

// --- CALL ---

std::unique_ptr<MagicEffect> CallMagic::Clone() const { return CloneOf(*this); }

void CallMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const CallMagic*>(&other);
    if (!from) return;
    FxAttachment::CopyList(fxsPoint, from->fxsPoint, nullptr);
    FxAttachment::CopyList(fxsActor, from->fxsActor, nullptr);
    currentRange = from->currentRange;
    range = from->range;
}

bool CallMagic::ReadKeys(ParconCursor& list) {
    // The target kind is set before the keys are read, and skipped when the effect belongs to no
    // spell.
    if (spell) spell->targetKind = kTargetPathPoint;
    return MagicEffect::ReadKeys(list);
}

bool CallMagic::ReadKey(ParconCursor& keyList) {
    const char* key = KeyOf(keyList);
    if (ReadValue(keyList, key, kFlashKeys("range"), range)) {
        // Gives TuneEffects a range to work with even before the first Execute, though without the
        // bonus.
        currentRange = range.ValueAt(CastLevel(*this));
        return true;
    }
    if (ReadFxList(keyList, key, kFlashKeys("fxsActor"), fxsActor) ||
        ReadFxList(keyList, key, kFlashKeys("fxsPoint"), fxsPoint))
        return true;
    return MagicEffect::ReadKey(keyList);
}

uint8_t CallMagic::Cast(Actor* caster, GameObject* /*target*/, const Vec3* point) {
    if (!caster) return kCastRefused;
    // Without a point the caster keeps its heading, but the ground animation is still chosen.
    if (point) caster->TurnToward(*point, 1.0f);
    return kCastAnimGround;
}

bool CallMagic::Execute(Actor* caster, GameObject* /*target*/, const Vec3* point) {
    if (!caster || !point || !caster->location || !caster->location->navigationMap) return false;
    Location* location = caster->location;
    Vec3 goal;
    // Enemies need a reachable goal, so the cast fails before anyone is stunned or moved when no
    // walkable point is found. The sweep below still centres on the aimed point, not on this goal.
    if (!location->navigationMap->NearestWalkablePoint(*point, &goal, nullptr, nullptr)) return false;
    RefreshActionFlags(*this);
    // Unlike the flash kinds, the call widens its range by the caster's bonus.
    currentRange = range.ValueAt(CastLevel(*this)) * BonusFactor(*this, caster);
    // Holds the longest time so far and never falls below 0.5, so the effects at the point have a
    // lifetime even when nobody is called.
    float maxTime = 0.5f;
    for (const SweepVictim& victim : SweepEnemies(*this, caster, *point, currentRange, true)) {
        Actor* called = victim.actor;
        if (!called) continue;
        // A creature that cannot walk would make the time endless and stun it for good: it stands
        // stunned for the random part alone.
        const float walkSpeed = called->moveSpeeds[0];
        float t = RandomWhole(0.15f, 1.0f);
        // Adds the time needed to walk the full range. Range 300 at speed 100 with a draw of 0.5
        // gives 3.5, and a victim of scale 0.5 is then held for at least 1.75.
        if (walkSpeed > 0.0f) t += currentRange / walkSpeed;
        maxTime = std::max(maxTime, t);
        // Taking the larger value means that a call never shortens a stun already running.
        if (called->aiController)
            called->aiController->offTime = std::max(called->aiController->offTime, t * victim.scale);
        called->WalkToPoint(goal, 35);
        // The lifetime is the longest so far, not this victim's own: times of 2, 1 and 3 start
        // effects lasting 2, 2 and 3.
        SetPrototypeLife(fxsActor, maxTime);
        StartKindEffects(called, fxsActor, 1);
        if (spell && spell->layerObject) called->StartModelEffectRecord(spell->layerObject, maxTime * victim.scale);
    }
    // Set after the loop, so the effects at the point last as long as the slowest walker's time.
    SetPrototypeLife(fxsPoint, maxTime);
    if (location->effects && !fxsPoint.empty())
        location->effects->SpawnAttachments(fxsPoint, goal, nullptr, nullptr, nullptr, 0, nullptr);
    return true;
}

void CallMagic::TuneEffects(int listIndex, Effect* target) {
    // Uses the range of the latest cast, bonus included, so a range of 100 sets the modifier to
    // 140. Other effect lists are left untouched.
    if (listIndex == kFxPos && target) target->SetModifier(1, currentRange * 1.4f);
}

void CallMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (value && tag == ParameterTag(kItemMagicColumns("RANG"))) range = *value;
}

// Reports the range for the given level without the caster's bonus, so it can differ from
// currentRange.
float CallMagic::GetParameter(int kind, int level) { return kind == kParamRange ? range.ValueAt(level) : 0.0f; }
