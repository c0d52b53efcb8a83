/*
 * Implements skill logics that adjust an attack while it is being worked out. Loading goes through
 * ReadKeys, which writes the skill's traits before handing the list to the base, and ReadKey,
 * which tries the logic's own keys before the base's. At run time the hooks evaluate those values
 * at the skill's current level and change the caller's numbers through pointers. The two critical
 * blows share one effect routine, which either shows the target's effects at once or leaves them
 * on a missile for CriticalMissileHit. The light instead starts and stops effects on its owner,
 * matched by name.
 */
#include "magic/skills/attack_skills.h"

#include <cmath>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/formats/parcon.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "items/weapon.h"
#include "magic/spells/magic_hit_record.h"
#include "magic/missiles/missile.h"
#include "magic/skills/skill.h"
#include "magic/skills/skill_values.h"
#include "world/location/location.h"

namespace {

// Each id is passed to WriteSkillTraits by the ReadKeys of the matching logic.
constexpr int32_t kStrongHitSkillId = 6, kFinishHitSkillId = 8, kSwirlOfDeadSkillId = 9, kDaringCommandSkillId = 2,
                  kSacrificeSkillId = 3, kPrudentCommandSkillId = 13, kFaithLightSkillId = 7, kIntimidateSkillId = 16;
// Each commander level the target stands above the attacker makes a finishing blow this much harder.
constexpr float kFinishHitLevelBase = 1.075f;
// Day-time factors are kept as bytes in steps of this size.
constexpr float kFaithLightFactorStep = 0.02f;
constexpr float kFaithLightWeakening = 0.9f;
// Effect::SetModifier's selector the light's range goes to.
constexpr int kFaithLightRangeModifier = 1;
// World units per metre in the description lines.
constexpr float kAttackSkillUnitsPerMetre = 25.0f;

// The effect list spawned into the location of the object, at its aim point.
void SpawnCriticalHitFx(const FxAttachmentList& list, DynamicObject* object) {
    // The effects are spawned through the location's own effect list, so an object outside a
    // location, or in one without such a list, shows nothing.
    if (list.empty() || !object->location || !object->location->effects) return;
    Vec3 point;
    ActorTargetPoint(object, point);
    object->location->effects->SpawnAttachments(list, point, nullptr, nullptr, nullptr, 0, nullptr);
}

}  // namespace

// Left on the weapon's missile and carried by the shot launched next (LaunchMissile). The routine has
// no name in the missiles' table: a shot saved in flight lands without these effects.
void CriticalMissileHit(Actor* /*owner*/, Actor* hit, const Vec3& /*point*/, MagicCallback* record) {
    // The callback receives the base record type, so the cast gives null for any other kind of
    // record and the hit then shows nothing. The effects go to the aim point of the actor hit, not
    // to the point passed in.
    auto* critical = dynamic_cast<MagicHitRecord*>(record);
    if (hit && critical) SpawnCriticalHitFx(critical->effects, hit);
}

namespace {

// A critical blow: the ACTOR effects on the attacker, the glow on its weapon and the ENEMY effects
// where the target is hit.
void StartCriticalHitEffects(const Skill& skill, Actor* attacker, Actor* target) {
    // The attacker is used unchecked, so callers must rule out null first, as both critical blows
    // do. Its own effects and the weapon glow come before the target test, so they appear even
    // when the target is missing or dead.
    StartSkillFx(attacker, skill.fx[Skill::kFxActor], nullptr);
    Item* weapon = attacker->wieldedWeapon;
    if (weapon) weapon->StartModelEffect(kCriticalHitLayer, kCriticalHitLayerTime);
    if (!target || !target->location || target->IsDead()) return;
    // The type mask is tested before AsWeapon is used. A melee weapon, or a shooting weapon
    // without a missile, leaves shooter or its missile null and falls through to the immediate
    // effects at the end.
    Weapon* shooter = weapon && (weapon->typeMask & Weapon::kTypeShooting) ? AsWeapon(weapon) : nullptr;
    if (shooter && shooter->missile) {
        // The effects wait for whatever the next shot hits.
        auto record = std::make_unique<MagicHitRecord>();
        // SetLayer takes the time before the name, the reverse of StartModelEffect above.
        record->SetFx(skill.fx[Skill::kFxEnemy]);
        record->SetLayer(kCriticalHitLayerTime, kCriticalHitLayer);
        // release() gives up the unique_ptr's hold, so the record must not be used or freed here
        // after this call.
        shooter->missile->SetHitCallback(CriticalMissileHit, record.release(), true);
        return;
    }
    SpawnCriticalHitFx(skill.fx[Skill::kFxEnemy], target);
}

}  // namespace

// --- STRONG_HIT ---

std::unique_ptr<SkillLogic> StrongHitLogic::Clone() const {
    // Cloning is a fresh object plus CopyFrom, so a new field must be added to CopyFrom or clones
    // will lose it. The other logics work the same way.
    auto copy = std::make_unique<StrongHitLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void StrongHitLogic::CopyFrom(const SkillLogic& other) {
    SkillLogic::CopyFrom(other);
    // When SameSkillLogic gives null, only the base part is copied and this logic's own value
    // stays as it was.
    if (const auto* same = SameSkillLogic<StrongHitLogic>(other)) probablity = same->probablity;
}

void StrongHitLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kStrongHitSkillId);
    SkillLogic::ReadKeys(typeList);
}

bool StrongHitLogic::ReadKey(ParconCursor& keyList) {
    // The base is asked only when ReadSkillValue returns false, so a key taken here never reaches
    // it.
    return ReadSkillValue(keyList, kSkillLogicKeys("probablity"), probablity) || SkillLogic::ReadKey(keyList);
}

void StrongHitLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // The chance is stored as a fraction, so 0.25 reads as 25 percent.
    SkillDescribeLine(memo, colour, "skillProp.prob", probablity.ValueAt(level) * 100.0f, 0, kUnitPercent);
}

bool StrongHitLogic::ModifyAttackDamage(Actor* attacker, Actor* target, float* damage, float shareFactor,
                                        float* /*conditionFactor*/) {
    // The chance is tested before the attacker and weapon. Once all pass, the damage is replaced,
    // not scaled: with a share of 0.5 and a weapon maximum of 40 it becomes 20, whatever earlier
    // steps had put there.
    if (!SkillChancePasses(probablity.ValueAt(SkillLevelOf(*this))) || !attacker || !attacker->wieldedWeapon)
        return false;
    *damage = shareFactor * attacker->wieldedWeapon->valueRange.high;
    // Without a skill the new damage still stands; only the effects are left out.
    if (skill) StartCriticalHitEffects(*skill, attacker, target);
    return true;
}

// --- FINISH_HIT ---

std::unique_ptr<SkillLogic> FinishHitLogic::Clone() const {
    auto copy = std::make_unique<FinishHitLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void FinishHitLogic::CopyFrom(const SkillLogic& other) {
    SkillLogic::CopyFrom(other);
    if (const auto* same = SameSkillLogic<FinishHitLogic>(other)) damage = same->damage;
}

void FinishHitLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kFinishHitSkillId);
    SkillLogic::ReadKeys(typeList);
}

bool FinishHitLogic::ReadKey(ParconCursor& keyList) {
    return ReadSkillValue(keyList, kSkillLogicKeys("damage"), damage) || SkillLogic::ReadKey(keyList);
}

void FinishHitLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // The value is a multiplier, so 1.5 reads as 50 percent more damage.
    SkillDescribeLine(memo, colour, "skillProp.moreDamage", (damage.ValueAt(level) - 1.0f) * 100.0f, 0, kUnitPercent);
}

bool FinishHitLogic::ModifyAttackDamage(Actor* attacker, Actor* target, float* damageDealt, float shareFactor,
                                        float* conditionFactor) {
    if (!target) return false;
    // The blow already kills, so it is accepted unchanged and without critical effects.
    if (*damageDealt >= target->hitPoints) return true;
    // The hook point only asks for armed attacks.
    if (!attacker || !attacker->wieldedWeapon) return false;
    // With share 1, weapon maximum 40, condition factor 0.8 and a skill factor of 1.5, the value
    // is 48.
    float value =
        shareFactor * attacker->wieldedWeapon->valueRange.high * *conditionFactor * damage.ValueAt(SkillLevelOf(*this));
    // The level gap works as an exponent: a target two levels above the attacker gives 1.075
    // squared, about 1.156, turning 48 into about 55.5. A target below the attacker lowers the
    // value, and a target of level 0 skips the step.
    if (const int32_t targetLevel = target->CommanderLevel(); targetLevel != 0)
        value *= std::pow(kFinishHitLevelBase, static_cast<float>(targetLevel - attacker->CommanderLevel()));
    // Against 50 hit points, 48 is refused and the caller's numbers stay untouched, while 55.5
    // goes through. The condition factor is then set to 1 because the value already contains it;
    // left alone, it could count twice.
    if (value < target->hitPoints) return false;
    *damageDealt = value;
    *conditionFactor = 1.0f;
    if (skill) StartCriticalHitEffects(*skill, attacker, target);
    return true;
}

// --- SWIRL_OF_DEAD ---

std::unique_ptr<SkillLogic> SwirlOfDeadLogic::Clone() const {
    auto copy = std::make_unique<SwirlOfDeadLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void SwirlOfDeadLogic::CopyFrom(const SkillLogic& other) {
    SkillLogic::CopyFrom(other);
    if (const auto* same = SameSkillLogic<SwirlOfDeadLogic>(other)) probablity = same->probablity;
}

void SwirlOfDeadLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kSwirlOfDeadSkillId);
    SkillLogic::ReadKeys(typeList);
}

bool SwirlOfDeadLogic::ReadKey(ParconCursor& keyList) {
    return ReadSkillValue(keyList, kSkillLogicKeys("probablity"), probablity) || SkillLogic::ReadKey(keyList);
}

void SwirlOfDeadLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.prob", probablity.ValueAt(level) * 100.0f, 0, kUnitPercent);
}

bool SwirlOfDeadLogic::OnAttackStart(Actor* attacker, Actor* /*target*/, bool* /*attackFlag*/, bool* swirl) {
    // Attackers without the swirl animation are turned away before the chance is tested.
    if (!attacker || !(attacker->animationBits & Actor::kHasSwirl)) return false;
    if (!SkillChancePasses(probablity.ValueAt(SkillLevelOf(*this)))) return false;
    const Weapon* weapon = attacker->wieldedWeapon ? AsWeapon(attacker->wieldedWeapon) : nullptr;
    // The flags are compared for equality, so a weapon that has any other attack flag besides
    // melee is refused, as is an unarmed attacker.
    if (!weapon || weapon->attackFlags != Weapon::kMelee) return false;
    *swirl = true;
    if (skill) StartSkillFx(attacker, skill->fx[Skill::kFxActor], nullptr);
    return true;
}

// --- The commands ---

void CommandSkillLogic::CopyFrom(const SkillLogic& other) {
    SkillLogic::CopyFrom(other);
    if (const auto* same = SameSkillLogic<CommandSkillLogic>(other)) {
        damage = same->damage;
        armor = same->armor;
    }
}

bool CommandSkillLogic::ReadKey(ParconCursor& keyList) {
    // The keys are tried from left to right and the first match ends the search. The three
    // commands inherit this, so their own ReadKeys differ only in the id.
    return ReadSkillValue(keyList, kSkillLogicKeys("damage"), damage) ||
           ReadSkillValue(keyList, kSkillLogicKeys("armor"), armor) ||
           SkillLogic::ReadKey(keyList);
}

// Scales whatever damage is already there, so it adds to the effect of earlier changes: 20 with a
// value of 1.25 becomes 25. A value below 1 weakens the blow.
bool CommandSkillLogic::ModifyAttackDamage(Actor* /*attacker*/, Actor* /*target*/, float* damageDealt,
                                           float /*shareFactor*/, float* /*conditionFactor*/) {
    *damageDealt *= damage.ValueAt(SkillLevelOf(*this));
    return true;
}

bool CommandSkillLogic::OnDamageTaken(Actor* /*victim*/, DynamicObject* /*attacker*/, uint32_t /*typeBits*/,
                                      float* damageTaken, float* /*absorption*/) {
    // Armor works as a divisor: 30 damage becomes 20 at 1.5 but 40 at 0.75. The test also keeps a
    // zero from being divided by.
    const float divisor = armor.ValueAt(SkillLevelOf(*this));
    if (divisor > 0.0f) *damageTaken /= divisor;
    return true;
}

std::unique_ptr<SkillLogic> DaringCommandLogic::Clone() const {
    auto copy = std::make_unique<DaringCommandLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void DaringCommandLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kDaringCommandSkillId);
    SkillLogic::ReadKeys(typeList);
}

void DaringCommandLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // These lines expect damage above 1 and armor below 1: 1.25 reads as 25 percent more damage
    // and 0.8 as 20 percent less defence. Values on the other side of 1 would give negative
    // percentages.
    SkillDescribeLine(memo, colour, "skillProp.moreDamage", (damage.ValueAt(level) - 1.0f) * 100.0f, 0, kUnitPercent);
    SkillDescribeLine(memo, colour, "skillProp.lessDefence", (1.0f - armor.ValueAt(level)) * 100.0f, 0, kUnitPercent);
}

std::unique_ptr<SkillLogic> SacrificeLogic::Clone() const {
    auto copy = std::make_unique<SacrificeLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void SacrificeLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kSacrificeSkillId);
    SkillLogic::ReadKeys(typeList);
}

void SacrificeLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.moreDamage", (damage.ValueAt(level) - 1.0f) * 100.0f, 0, kUnitPercent);
    SkillDescribeLine(memo, colour, "skillProp.lessDefence", (1.0f - armor.ValueAt(level)) * 100.0f, 0, kUnitPercent);
}

std::unique_ptr<SkillLogic> PrudentCommandLogic::Clone() const {
    auto copy = std::make_unique<PrudentCommandLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void PrudentCommandLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kPrudentCommandSkillId);
    SkillLogic::ReadKeys(typeList);
}

void PrudentCommandLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // The signs are the reverse of the other two commands: armor 1.2 reads as 20 percent more
    // defence and damage 0.9 as 10 percent less damage.
    SkillDescribeLine(memo, colour, "skillProp.moreDefence", (armor.ValueAt(level) - 1.0f) * 100.0f, 0, kUnitPercent);
    SkillDescribeLine(memo, colour, "skillProp.lessDamage", (1.0f - damage.ValueAt(level)) * 100.0f, 0, kUnitPercent);
}

// --- FAITH_LIGHT ---

std::unique_ptr<SkillLogic> FaithLightLogic::Clone() const {
    auto copy = std::make_unique<FaithLightLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void FaithLightLogic::CopyFrom(const SkillLogic& other) {
    SkillLogic::CopyFrom(other);
    const auto* same = SameSkillLogic<FaithLightLogic>(other);
    // Copying onto itself must stop here, because the clear below would empty the very list about
    // to be copied.
    if (!same || same == this) return;
    range = same->range;
    damage = same->damage;
    fxLight.clear();
    FxAttachment::CopyList(fxLight, same->fxLight, nullptr);
}

void FaithLightLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kFaithLightSkillId);
    SkillLogic::ReadKeys(typeList);
}

bool FaithLightLogic::ReadKey(ParconCursor& keyList) {
    if (ReadSkillValue(keyList, kSkillLogicKeys("range"), range) ||
        ReadSkillValue(keyList, kSkillLogicKeys("damage"), damage))
        return true;
    // fxLight holds a list of effects rather than a levelled value, so it has its own parser and
    // cannot go through ReadSkillValue.
    if (IsKey(keyList.list ? keyList.list->Name() : nullptr, kSkillLogicKeys("fxLight"))) {
        FxAttachment::ParseList(keyList, fxLight, nullptr, 0);
        return true;
    }
    return SkillLogic::ReadKey(keyList);
}

void FaithLightLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // Ranges are kept in world units: 250 reads as 10.0 metres.
    SkillDescribeLine(memo, colour, "skillProp.range", range.ValueAt(level) / kAttackSkillUnitsPerMetre, 1,
                      kUnitDistance);
    SkillDescribeLine(memo, colour, "skillProp.lessNocturnal", (1.0f - damage.ValueAt(level)) * 100.0f, 0,
                      kUnitPercent);
}

bool FaithLightLogic::ModifyAttackDamage(Actor* attacker, Actor* /*target*/, float* /*damage*/, float /*shareFactor*/,
                                         float* conditionFactor) {
    // Only attackers marked as stronger at night are weakened. A stored factor of 0 is skipped
    // too, since it would put the weakest point at zero.
    if (!attacker || !(attacker->dayTimeMask & Actor::kStrongerAtNight) || attacker->lowestDayTimeFactor == 0)
        return false;
    // Example: a stored byte of 40 gives 40 * 0.02 * 0.9 = 0.72. With a current factor of 1.2 and
    // a skill value of 0.5, the result is 0.72 + 0.5 * 0.48 = 0.96. A skill value of 1 changes
    // nothing, and 0 lands exactly on the weakest point.
    const float weakest =
        static_cast<float>(attacker->lowestDayTimeFactor) * kFaithLightFactorStep * kFaithLightWeakening;
    *conditionFactor = weakest + damage.ValueAt(SkillLevelOf(*this)) * (*conditionFactor - weakest);
    return true;
}

// No enemy is turned away here; ModifyAttackDamage does its own filtering by the attacker's
// day-time mask.
bool FaithLightLogic::AcceptsEnemy(Actor* /*owner*/, Actor* /*actor*/) { return true; }

void FaithLightLogic::Activate() {
    Actor* owner = skill ? skill->owner : nullptr;
    if (owner) {
        // The reach is worked out once, at the level held on activation. A later level change does
        // not alter lights already started.
        const float reach = range.ValueAt(SkillLevelOf(*this));
        // The index is unsigned, so it is compared before it is decremented; the loop ends after
        // entry 0 without wrapping and is skipped for an empty list.
        for (size_t i = fxLight.size(); i-- > 0;) {
            // All the lights start under one shared name, which is how Deactivate finds them
            // without keeping any pointers.
            AttachedFx* record =
                owner->StartFx(fxLight[i].get(), kFaithLightFxName, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
            if (record && record->instance && record->instance->effect)
                record->instance->effect->SetModifier(kFaithLightRangeModifier, reach);
        }
    }
    SkillLogic::Activate();
}

void FaithLightLogic::Deactivate() {
    // The name must match the one used in Activate. Without an owner there is nothing to stop, but
    // the base is still told.
    if (Actor* owner = skill ? skill->owner : nullptr) owner->StopFxByName(kFaithLightFxName);
    SkillLogic::Deactivate();
}

// --- INTIMIDATE ---

std::unique_ptr<SkillLogic> IntimidateLogic::Clone() const {
    auto copy = std::make_unique<IntimidateLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void IntimidateLogic::CopyFrom(const SkillLogic& other) {
    SkillLogic::CopyFrom(other);
    if (const auto* same = SameSkillLogic<IntimidateLogic>(other)) {
        range = same->range;
        speed = same->speed;
    }
}

void IntimidateLogic::ReadKeys(ParconCursor& typeList) {
    WriteSkillTraits(*this, kIntimidateSkillId);
    SkillLogic::ReadKeys(typeList);
}

bool IntimidateLogic::ReadKey(ParconCursor& keyList) {
    return ReadSkillValue(keyList, kSkillLogicKeys("range"), range) ||
           ReadSkillValue(keyList, kSkillLogicKeys("speed"), speed) ||
           SkillLogic::ReadKey(keyList);
}

void IntimidateLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.range", range.ValueAt(level) / kAttackSkillUnitsPerMetre, 1,
                      kUnitDistance);
    // The speed value is a multiplier, so 0.7 reads as enemies slowed by 30 percent.
    SkillDescribeLine(memo, colour, "skillProp.slowEnemy", (1.0f - speed.ValueAt(level)) * 100.0f, 0, kUnitPercent);
}

// Distance is measured from the skill's owner, not from the attacker's target.
bool IntimidateLogic::ModifyAttackSpeed(Actor* attacker, float* attackSpeed) {
    Actor* owner = skill ? skill->owner : nullptr;
    if (!owner || !attacker) return false;
    const int32_t level = SkillLevelOf(*this);
    // An attacker exactly at the range still counts. With range 200 and speed 0.8, an attack speed
    // of 1.0 drops to 0.8 at distance 200 and stays 1.0 at 201.
    if (owner->DistanceTo(attacker) > range.ValueAt(level)) return false;
    *attackSpeed *= speed.ValueAt(level);
    return true;
}
