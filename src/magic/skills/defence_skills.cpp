/*
 * The four logics here change damage while it is being dealt, or freeze whoever dealt it.
 * Skill::CallDamageTakenHook calls OnDamageTaken on a learnt skill; the method edits the damage or
 * the absorption through the pointers it gets, and answers true to let the damage go on or false
 * to end it. Factors and chances are looked up at the skill's current level during the call, so a
 * level change needs no recalculation here. The numbers come from the skill's file: ReadKeys
 * writes the skill's traits before reading, and ReadKey passes keys it does not know to
 * SkillLogic.
 */
#include "magic/skills/defence_skills.h"

#include "characters/actor/actor.h"
#include "foundation/math/float_to_int.h"
#include "foundation/formats/parcon.h"
#include "items/weapon.h"
#include "magic/skills/skill.h"
#include "magic/skills/skill_values.h"
#include "magic/spells/spell.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_library.h"

namespace {

// An id is the 1-based place of the name in kSkillNames of skill.cpp: DODGE is the 21st name, so
// 21. Reordering that table means changing these as well. REDUCE_RESIST1 to 3 hold places 24 to
// 26, but their shared class uses the traits of 24 for all three.
constexpr int32_t kResistMagicSkillId = 18, kDodgeSkillId = 21, kDivinePunishmentSkillId = 22,
                  kReduceResistSkillId = 24;
// Fire, water and ether damage.
constexpr uint32_t kResistMagicDamageBits = 0x380;
// Absorption at or above this is left alone.
constexpr float kReduceResistFullAbsorption = 0.999f;
// The matching limit for ModifyResistance, which works in whole percent instead of a fraction.
constexpr int32_t kReduceResistImmunePercent = 100;

}  // namespace

// --- RESIST_MAGIC ---

std::unique_ptr<SkillLogic> ResistMagicLogic::Clone() const {
    auto copy = std::make_unique<ResistMagicLogic>();
    // Skill::CopyFrom points the clone at its new skill once this has returned.
    copy->CopyFrom(*this);
    return copy;
}

void ResistMagicLogic::CopyFrom(const SkillLogic& other) {
    SkillLogic::CopyFrom(other);
    // A logic of another class gives null here, and the current factor stays.
    if (const auto* same = SameSkillLogic<ResistMagicLogic>(other)) damage = same->damage;
}

void ResistMagicLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kResistMagicSkillId);
    SkillLogic::ReadKeys(typeList);
}

bool ResistMagicLogic::ReadKey(ParconCursor& keyList) {
    return ReadSkillValue(keyList, kSkillLogicKeys("damage"), damage) || SkillLogic::ReadKey(keyList);
}

void ResistMagicLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // The factor is the share of damage that remains, while the text shows the share removed: 0.75
    // reads as 25 percent.
    SkillDescribeLine(memo, colour, "skillProp.resistMagic", (1.0f - damage.ValueAt(level)) * 100.0f, 0, kUnitPercent);
}

bool ResistMagicLogic::OnDamageTaken(Actor* /*victim*/, DynamicObject* /*attacker*/, uint32_t typeBits,
                                     float* damageTaken, float* /*absorption*/) {
    // One matching bit is enough to scale the whole blow, even if it carries other types too: 40
    // damage with bits 0x81 and a factor of 0.75 becomes 30.
    if (typeBits & kResistMagicDamageBits) *damageTaken *= damage.ValueAt(SkillLevelOf(*this));
    return true;
}

// --- DODGE ---

std::unique_ptr<SkillLogic> DodgeLogic::Clone() const {
    auto copy = std::make_unique<DodgeLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void DodgeLogic::CopyFrom(const SkillLogic& other) {
    SkillLogic::CopyFrom(other);
    if (const auto* same = SameSkillLogic<DodgeLogic>(other)) probablity = same->probablity;
}

void DodgeLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kDodgeSkillId);
    SkillLogic::ReadKeys(typeList);
}

bool DodgeLogic::ReadKey(ParconCursor& keyList) {
    return ReadSkillValue(keyList, kSkillLogicKeys("probablity"), probablity) || SkillLogic::ReadKey(keyList);
}

void DodgeLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.prob", probablity.ValueAt(level) * 100.0f, 0, kUnitPercent);
}

bool DodgeLogic::OnDamageTaken(Actor* victim, DynamicObject* /*attacker*/, uint32_t /*typeBits*/, float* damage,
                               float* /*absorption*/) {
    // A failed chance leaves the damage untouched and lets it go on.
    if (!SkillChancePasses(probablity.ValueAt(SkillLevelOf(*this)))) return true;
    *damage = 0.0f;
    if (victim) victim->StartModelEffect(kDodgeLayer, kDodgeLayerTime);
    // CallDamageTakenHook hands this false on to its caller unchanged.
    return false;
}

// --- DIVINE_PUNISHMENT ---

std::unique_ptr<SkillLogic> DivinePunishmentLogic::Clone() const {
    auto copy = std::make_unique<DivinePunishmentLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void DivinePunishmentLogic::CopyFrom(const SkillLogic& other) {
    SkillLogic::CopyFrom(other);
    if (const auto* same = SameSkillLogic<DivinePunishmentLogic>(other)) {
        probablity = same->probablity;
        time = same->time;
    }
}

void DivinePunishmentLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kDivinePunishmentSkillId);
    SkillLogic::ReadKeys(typeList);
}

bool DivinePunishmentLogic::ReadKey(ParconCursor& keyList) {
    return ReadSkillValue(keyList, kSkillLogicKeys("probablity"), probablity) ||
           ReadSkillValue(keyList, kSkillLogicKeys("time"), time) ||
           SkillLogic::ReadKey(keyList);
}

void DivinePunishmentLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.prob", probablity.ValueAt(level) * 100.0f, 0, kUnitPercent);
    SkillDescribeLine(memo, colour, "skillProp.time", time.ValueAt(level), 1, kUnitSeconds);
}

bool DivinePunishmentLogic::OnDamageTaken(Actor* /*victim*/, DynamicObject* attacker, uint32_t /*typeBits*/,
                                          float* /*damage*/, float* /*absorption*/) {
    if (!attacker) return true;
    // Only actors can be immune; any other attacker freezes as well.
    Actor* attackerActor = AsActor(attacker);
    // Immunity is tested before the chance, so an immune attacker costs no draw.
    if (attackerActor && attackerActor->HasImmunity(Actor::kImmuneFreeze)) return true;
    const int32_t level = SkillLevelOf(*this);
    if (!SkillChancePasses(probablity.ValueAt(level))) return true;
    ModelEffectDefinition* freeze = modelEffectLibrary.Find(kFreezeDefinition);
    // Without the definition there is no fade-in time to slow down by, so the attacker is neither
    // covered nor stopped.
    if (!freeze) return true;
    const float seconds = time.ValueAt(level);
    // The crust and the halted time get the same number of seconds, so that the attacker does not
    // move inside the crust or stand still without it.
    attacker->StartModelEffectRecord(freeze, seconds);
    // The crust's fade-in is how long the attacker takes to stiffen.
    attacker->ChangeTimeScale(0.0f, freeze->timeStart, seconds);
    return true;
}

// --- REDUCE_RESIST1 .. 3 ---

std::unique_ptr<SkillLogic> ReduceResistLogic::Clone() const {
    auto copy = std::make_unique<ReduceResistLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void ReduceResistLogic::CopyFrom(const SkillLogic& other) {
    SkillLogic::CopyFrom(other);
    if (const auto* same = SameSkillLogic<ReduceResistLogic>(other)) {
        // school and damageBit describe the same school in two codings and must be copied
        // together, or the two hooks below would act on different schools.
        resist = same->resist;
        school = same->school;
        damageBit = same->damageBit;
    }
}

void ReduceResistLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kReduceResistSkillId);
    SkillLogic::ReadKeys(typeList);
}

bool ReduceResistLogic::ReadKey(ParconCursor& keyList) {
    if (IsKey(keyList.list ? keyList.list->Name() : nullptr, kSkillLogicKeys("magic"))) {
        // The value is a word, not a levelled number, so it is read here. WATER gives school 2 and
        // damage bit 256. If the key is absent both stay 0, no mask test succeeds and the skill
        // changes nothing.
        school = MagicSchoolFromName(keyList.NextString(true, nullptr));
        damageBit = TargetKindBit(school);
        return true;
    }
    return ReadSkillValue(keyList, kSkillLogicKeys("resist"), resist) || SkillLogic::ReadKey(keyList);
}

void ReduceResistLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.lessResist", (1.0f - resist.ValueAt(level)) * 100.0f, 0, kUnitPercent);
}

bool ReduceResistLogic::OnDamageTaken(Actor* /*victim*/, DynamicObject* /*attacker*/, uint32_t typeBits,
                                      float* /*damage*/, float* absorption) {
    // The damage types are matched by damageBit, not by school. An absorption of 0.5 with a factor
    // of 0.8 drops to 0.4, so more of the damage gets through.
    if ((typeBits & damageBit) && *absorption < kReduceResistFullAbsorption)
        *absorption *= resist.ValueAt(SkillLevelOf(*this));
    return true;
}

bool ReduceResistLogic::ModifyResistance(Actor* /*actor*/, int32_t magicSchool, int32_t* percent) {
    // Here the school arrives in the coding of MagicSchoolFromName, so it is tested against school
    // and not damageBit. A resistance of 45 with a factor of 0.5 gives 22.5 and is stored as 22;
    // 100 or more stays as it is.
    if ((magicSchool & school) && *percent < kReduceResistImmunePercent)
        *percent = DoubleToInt32(resist.ValueAt(SkillLevelOf(*this)) * static_cast<float>(*percent));
    return true;
}
