/*
 * Carries three spell kinds from their definition to their effect on one target. ReadKey takes the
 * keys a kind knows and hands the rest to the base class; item modifiers can later replace the
 * life value through SetParameter. Cast only accepts or refuses the target and picks the
 * animation, so a target it accepts can still fail in Execute, which tests the target again.
 * Resistance, immunity and the null-tolerant casts come from the shared helpers at the top.
 */
#include "magic/kinds/single_target_magic.h"

#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "magic/spells/item_magic_columns.h"
#include "magic/spells/magic_sweep.h"
#include "magic/spells/spell.h"

namespace {

const char* TargetKindKey(ParconCursor& keyList) { return keyList.list ? keyList.list->Name() : nullptr; }

// Kind is deduced from the caller's *this, so each class gets a copy of its own type. The copy
// starts with default values and CopyFrom fills it, so a new field must be added to the class's
// CopyFrom or clones lose it.
template <class Kind>
std::unique_ptr<MagicEffect> CloneTargetKind(const Kind& kind) {
    auto copy = std::make_unique<Kind>();
    copy->CopyFrom(kind);
    return copy;
}

// A dynamic_cast of null gives null, so callers may pass a missing target and test only the
// result.
DynamicObject* TargetObject(GameObject* object) { return dynamic_cast<DynamicObject*>(object); }

void TurnCasterTo(Actor* caster, GameObject* target) {
    if (DynamicObject* object = TargetObject(target); caster && object) caster->TurnToward(object->position, 1.0f);
}

// The victim's resistance factor and effect scale for the spell's school; a target that is no
// creature has no resistance.
float SingleTargetFactor(const MagicEffect& kind, DynamicObject* target, Actor* caster, float* scale) {
    *scale = 1.0f;
    // The scale is already 1 here, so a target that is no creature leaves with factor 1 and an
    // unchanged duration.
    Actor* victim = AsActor(target);
    return victim ? VictimFactor(victim, caster, CastSchool(kind), scale) : 1.0f;
}

// The flags must be up to date, so both Execute methods that use this call RefreshActionFlags
// first. A target that is no creature is never immune.
bool TargetIsImmune(DynamicObject* target, uint8_t actionFlags) {
    Actor* victim = AsActor(target);
    return victim && victim->HasImmunity(actionFlags);
}

// The keys of STONE, POSSESSION and RESURRECT_OTHER magic.
constexpr auto kSingleTargetKeys = MakeKeyTable("single target magic", "*.spell", "layer", "life", "fxPossession",
    "resProb", "resRange");
const KeyTableRegistration kSingleTargetKeysRegistered(kSingleTargetKeys);

}  // namespace

// --- STONE ---

std::unique_ptr<MagicEffect> StoneMagic::Clone() const { return CloneTargetKind(*this); }

void StoneMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const StoneMagic*>(&other);
    // With another kind as the source, only the base class part is copied and the fields below
    // keep their values.
    if (!from) return;
    layer = from->layer;
    life = from->life;
}

bool StoneMagic::ReadKeys(ParconCursor& list) {
    if (spell) spell->targetKind = kTargetEnemy;
    return MagicEffect::ReadKeys(list);
}

bool StoneMagic::ReadKey(ParconCursor& keyList) {
    const char* key = TargetKindKey(keyList);
    if (IsKey(key, kSingleTargetKeys("layer"))) {
        layer = keyList.NextString(true, "");
        return true;
    }
    if (IsKey(key, kSingleTargetKeys("life"))) {
        life.Load(keyList);
        return true;
    }
    return MagicEffect::ReadKey(keyList);
}

uint8_t StoneMagic::Cast(Actor* caster, GameObject* target, const Vec3* /*point*/) {
    // Immunity and resistance are not tested here: a cast at an immune target is accepted and
    // fails in Execute.
    if (!layer || !target) return kCastRefused;
    TurnCasterTo(caster, target);
    return kCastAnimFire;
}

bool StoneMagic::Execute(Actor* caster, GameObject* target, const Vec3* /*point*/) {
    DynamicObject* victim = TargetObject(target);
    if (!victim) return false;
    RefreshActionFlags(*this);
    // The time is built in two steps: a life of 4 seconds with bonus 1.5 gives 6, and an effect
    // scale of 0.5 then makes it 3.
    float t = life.ValueAt(CastLevel(*this)) * BonusFactor(*this, caster);
    float scale = 1.0f;
    const float factor = SingleTargetFactor(*this, victim, caster, &scale);
    // The factor only decides whether the spell works; 0.3 and 1 give the same duration. Written
    // as a negated comparison, the test also turns away a NaN.
    if (TargetIsImmune(victim, actionFlags) || !(factor > 0.0f)) return false;
    t *= scale;
    if (!layer || !victim->StartModelEffect(layer->c_str(), t)) return false;
    // Comes after the layer has started, so a victim whose layer fails keeps its normal speed.
    // Both get the same t.
    victim->ChangeTimeScale(0.0f, 0.0f, t);
    return true;
}

void StoneMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    // The new value replaces life as a whole, for every level; a null value or another tag changes
    // nothing.
    if (value && tag == ParameterTag(kItemMagicColumns("LIFE"))) life = *value;
}

// The plain value for the level, before the caster's bonus and the victim's effect scale that
// Execute applies.
float StoneMagic::GetParameter(int kind, int level) { return kind == kParamTime ? life.ValueAt(level) : 0.0f; }

// --- POSSESSION ---

std::unique_ptr<MagicEffect> PossessionMagic::Clone() const { return CloneTargetKind(*this); }

void PossessionMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const PossessionMagic*>(&other);
    if (!from) return;
    life = from->life;
    // The list holds smart pointers, so it goes through CopyList instead of a plain assignment
    // like the fields around it.
    FxAttachment::CopyList(fxPossession, from->fxPossession, nullptr);
    layer = from->layer;
}

bool PossessionMagic::ReadKeys(ParconCursor& list) {
    if (spell) spell->targetKind = kTargetEnemy;
    return MagicEffect::ReadKeys(list);
}

bool PossessionMagic::ReadKey(ParconCursor& keyList) {
    const char* key = TargetKindKey(keyList);
    if (IsKey(key, kSingleTargetKeys("life"))) {
        life.Load(keyList);
        return true;
    }
    if (IsKey(key, kSingleTargetKeys("fxPossession"))) {
        // Removed when the possessed dies.
        FxAttachment::ParseList(keyList, fxPossession, nullptr, 0x01);
        return true;
    }
    if (IsKey(key, kSingleTargetKeys("layer"))) {
        layer = keyList.NextString(true, "");
        return true;
    }
    return MagicEffect::ReadKey(keyList);
}

uint8_t PossessionMagic::Cast(Actor* caster, GameObject* target, const Vec3* /*point*/) {
    Actor* victim = AsActor(target);
    // Possession works through the AI controller, so a target without one is refused before the
    // caster turns.
    if (!victim || !victim->aiController) return kCastRefused;
    TurnCasterTo(caster, target);
    return kCastAnimGround;
}

bool PossessionMagic::Execute(Actor* caster, GameObject* target, const Vec3* /*point*/) {
    DynamicObject* victim = TargetObject(target);
    if (!victim) return false;
    RefreshActionFlags(*this);
    if (TargetIsImmune(victim, actionFlags)) return false;
    float t = life.ValueAt(CastLevel(*this)) * BonusFactor(*this, caster);
    float scale = 1.0f;
    // As with stone, the factor only gates the spell, while scale changes its length.
    if (SingleTargetFactor(*this, victim, caster, &scale) == 0.0f) return false;
    t *= scale;
    Actor* possessed = AsActor(victim);
    // An object that is no creature passes the immunity and resistance tests above, so this check
    // is what stops it before the controller is used.
    if (!possessed || !possessed->aiController) return false;
    // The conditional covers the whole masked expression: without a caster the mask is 0,
    // otherwise enemy bits outside kSweepKindMask are dropped.
    const uint32_t enemies = caster ? caster->EnemyMask() & kSweepKindMask : 0;
    possessed->aiController->BeginPossession(t, enemies);
    if (!fxPossession.empty()) {
        // The vector only borrows the attachments; fxPossession keeps owning them.
        std::vector<FxAttachment*> definitions;
        for (const auto& attachment : fxPossession) definitions.push_back(attachment.get());
        // Naming DynamicObject calls its version directly, bypassing an override in a derived
        // class.
        possessed->DynamicObject::StartFxList(definitions, "POSSESSION", 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
    }
    // The result is ignored, unlike in StoneMagic: possession has already begun and counts as a
    // success without its layer.
    if (layer) possessed->StartModelEffect(layer->c_str(), t);
    return true;
}

void PossessionMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (value && tag == ParameterTag(kItemMagicColumns("LIFE"))) life = *value;
}

float PossessionMagic::GetParameter(int kind, int level) { return kind == kParamTime ? life.ValueAt(level) : 0.0f; }

// --- RESURRECT_OTHER ---

std::unique_ptr<MagicEffect> ResurrectOtherMagic::Clone() const { return CloneTargetKind(*this); }

void ResurrectOtherMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const ResurrectOtherMagic*>(&other);
    if (!from) return;
    resProb = from->resProb;
    for (int i = 0; i < 3; ++i) resRange[i] = from->resRange[i];
}

bool ResurrectOtherMagic::ReadKey(ParconCursor& keyList) {
    const char* key = TargetKindKey(keyList);
    if (IsKey(key, kSingleTargetKeys("resProb"))) {
        // Cast and Execute below use neither this chance nor the distances.
        resProb = keyList.NextFloat(true, resProb);
        return true;
    }
    if (IsKey(key, kSingleTargetKeys("resRange"))) {
        // Each present value is passed as the fallback, so in a fresh effect (resRange 90 110)
        // gives 90, 110 and 170.
        for (float& value : resRange) value = keyList.NextFloat(true, value);
        return true;
    }
    return MagicEffect::ReadKey(keyList);
}

uint8_t ResurrectOtherMagic::Cast(Actor* /*caster*/, GameObject* target, const Vec3* /*point*/) {
    DynamicObject* dead = TargetObject(target);
    // The tests run left to right, so a missing target is refused before its fields are read.
    return dead && (dead->kindMask & kKindToDestroyBit) && dead->IsDead() ? kCastAnimMagic : kCastRefused;
}

// Death is not tested here as it is in Cast; the outcome is whatever Resurrect returns.
bool ResurrectOtherMagic::Execute(Actor* /*caster*/, GameObject* target, const Vec3* /*point*/) {
    DynamicObject* object = TargetObject(target);
    if (!object || !(object->kindMask & kKindToDestroyBit)) return false;
    // The destructible's own raising (death cleared, full hit points, state 1): the actor's, which the
    // cheat box uses for the hero, would also close the hero's death question.
    auto* destructible = dynamic_cast<DestructibleObject*>(object);
    // The class name before Resurrect turns virtual dispatch off; a plain call on a creature would
    // reach the actor's own version. The null test covers an object that has the kind bit but is
    // of another class.
    return destructible && destructible->DestructibleObject::Resurrect();
}
