/*
 * Computes skill bonuses on demand: a hook looks up its value at the skill's current level when it
 * is called and no result is kept, so a new level counts from the next call. The values arrive
 * through ReadKey, or through CopyFrom in a clone. ReadKeys first writes the class traits into the
 * skill and then hands the list to the base; ReadKey takes the keys of its own class and passes
 * the rest on. Describe works from the level it is given instead, so its text can show a level the
 * skill does not have.
 */
#include "magic/skills/support_skills.h"

#include <algorithm>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "items/item.h"
#include "items/item_types.h"
#include "magic/skills/skill.h"

namespace {
// Named apart: the library is compiled in batches of sources.
namespace support_skill_parts {

// A logic without a skill counts as level 0, so the hooks that need no owner still give a value.
int32_t LevelOf(const SkillLogic& logic) { return logic.skill ? logic.skill->level : 0; }

float At(const SkillLogic& logic, const LevelScaledValue& value) { return value.ValueAt(LevelOf(logic)); }

// The class's hook mask and target go into its skill before the keys are read; without a target the
// skill keeps its own.
void WriteTraits(SkillLogic& logic, int32_t id, bool withTarget = true) {
    if (logic.skill) SkillLogicTraits(id, &logic.skill->flags, withTarget ? &logic.skill->target : nullptr);
}

const char* KeyOf(ParconCursor& keyList) { return keyList.list ? keyList.list->Name() : nullptr; }

// On a different name the value stays untouched, which lets callers chain several reads with ||
// and end with the base class; the first match stops the chain.
bool ReadValue(ParconCursor& keyList, const char* key, LevelScaledValue& value) {
    if (!IsKey(KeyOf(keyList), key)) return false;
    value.Load(keyList);
    return true;
}

// Chance tests of these skills pass only when the probability is above the draw.
bool ChanceAbove(float probability) { return probability > RandomWhole(0.0f, 1.0f); }

}  // namespace support_skill_parts
}  // namespace

using namespace support_skill_parts;

// --- SingleValueSkillLogic ---

void SingleValueSkillLogic::CopyFrom(const SkillLogic& other) {
    // Any single-value logic is accepted as the source, whatever its id; another class leaves the
    // value alone. The id and key are not copied, as the constructor of the concrete class has
    // already set them.
    if (const auto* source = dynamic_cast<const SingleValueSkillLogic*>(&other)) value = source->value;
}

void SingleValueSkillLogic::ReadKeys(ParconCursor& typeList) {
    WriteTraits(*this, id);
    SkillLogic::ReadKeys(typeList);
}

bool SingleValueSkillLogic::ReadKey(ParconCursor& keyList) {
    return ReadValue(keyList, key, value) || SkillLogic::ReadKey(keyList);
}

float SingleValueSkillLogic::Current() const { return At(*this, value); }

// --- The hero's own state ---

std::unique_ptr<SkillLogic> SteadfastFaithLogic::Clone() const {
    // The concrete class is built here so that the copy keeps its own hook, id and key. CopyFrom
    // brings over the value but not the link to the skill. The other clones below follow the same
    // pattern.
    auto copy = std::make_unique<SteadfastFaithLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void SteadfastFaithLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.beliefIncr", value.ValueAt(level), 1, kUnitPerSecond);
}

bool SteadfastFaithLogic::BeliefRecovery(float* rate) {
    // The rate is replaced, not scaled: what the caller had in it is lost. The answer is true even
    // without a place to write to.
    if (rate) *rate = Current();
    return true;
}

std::unique_ptr<SkillLogic> ManaRegenerationLogic::Clone() const {
    auto copy = std::make_unique<ManaRegenerationLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void ManaRegenerationLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.manaIncr", value.ValueAt(level), 1, kUnitPerSecond);
}

bool ManaRegenerationLogic::ManaRecovery(float* rate) {
    if (rate) *rate = Current();
    return true;
}

std::unique_ptr<SkillLogic> StaminaLogic::Clone() const {
    auto copy = std::make_unique<StaminaLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void StaminaLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // The value is the share of the drain that remains, while the text shows the share saved: 0.8
    // gives (1 - 0.8) * 100 = 20 percent.
    SkillDescribeLine(memo, colour, "skillProp.lessDecrStamina", (1.0f - value.ValueAt(level)) * 100.0f, 0,
                      kUnitPercent);
}

bool StaminaLogic::ModifyStaminaDrain(float* change) {
    // Scales what the caller passes in, so it compounds with changes made before: at 0.8 a change
    // of 5 becomes 4.
    if (change) *change *= Current();
    return true;
}

std::unique_ptr<SkillLogic> SpeedLogic::Clone() const {
    auto copy = std::make_unique<SpeedLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void SpeedLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // Here the value is a factor around 1 and the text shows the gain: 1.2 reads as 20 percent.
    SkillDescribeLine(memo, colour, "skillProp.speed", (value.ValueAt(level) - 1.0f) * 100.0f, 0, kUnitPercent);
}

bool SpeedLogic::ModifySpeed(float* factor) {
    if (factor) *factor *= Current();
    return true;
}

std::unique_ptr<SkillLogic> CareVirtueLogic::Clone() const {
    auto copy = std::make_unique<CareVirtueLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void CareVirtueLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.lessSpoil", (1.0f - value.ValueAt(level)) * 100.0f, 0, kUnitPercent);
}

bool CareVirtueLogic::ModifyWear(float* wear) {
    // The value is the share of wear that remains: at 0.75 a wear of 4 becomes 3, which Describe
    // shows as 25 percent less.
    if (wear) *wear *= Current();
    return true;
}

// --- The enemies' AI ---

std::unique_ptr<SkillLogic> CamouflageLogic::Clone() const {
    auto copy = std::make_unique<CamouflageLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void CamouflageLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.lessLookRange", (1.0f - value.ValueAt(level)) * 100.0f, 0,
                      kUnitPercent);
}

bool CamouflageLogic::ModifyLookRange(float* range) {
    // The owner's last-targeted time comes from the game time, so while that runs forward the range
    // shrinks in every step; only a time far ahead of it (a clock set back) leaves the range alone.
    const Actor* owner = skill ? skill->owner : nullptr;
    // At game time 100 a last-targeted time of 106 still lets the range shrink, while 106.5
    // returns false and leaves it untouched. Without an owner the test is skipped and the range is
    // scaled.
    if (owner && static_cast<double>(owner->lastAttackedTime) > gameTime + kTargetedAhead) return false;
    if (range) *range *= Current();
    return true;
}

std::unique_ptr<SkillLogic> ImprisonLogic::Clone() const {
    auto copy = std::make_unique<ImprisonLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void ImprisonLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // The value is in the units of DistanceTo, as HoldsInPlace compares the two directly; 25 of
    // them show as 1.0, so 250 reads as 10.0.
    SkillDescribeLine(memo, colour, "skillProp.range", value.ValueAt(level) / 25.0f, 1, kUnitDistance);
}

bool ImprisonLogic::HoldsInPlace(Actor* actor, int32_t /*escapeKind*/) {
    Actor* owner = skill ? skill->owner : nullptr;
    // An actor exactly at the distance is still held. The kind of escape plays no part, and
    // without an owner or an actor nothing is held.
    return owner && actor && Current() >= owner->DistanceTo(actor);
}

// --- HappinessLogic ---

std::unique_ptr<SkillLogic> HappinessLogic::Clone() const {
    auto copy = std::make_unique<HappinessLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void HappinessLogic::CopyFrom(const SkillLogic& other) {
    const auto* source = dynamic_cast<const HappinessLogic*>(&other);
    if (!source) return;
    probability = source->probability;
    factor = source->factor;
}

void HappinessLogic::ReadKeys(ParconCursor& typeList) {
    // Its target stays as the skill was made: anyone, as the drop point matches no actor.
    WriteTraits(*this, 23, false);
    SkillLogic::ReadKeys(typeList);
}

bool HappinessLogic::ReadKey(ParconCursor& keyList) {
    return ReadValue(keyList, kSkillLogicKeys("probablity"), probability) ||
           ReadValue(keyList, kSkillLogicKeys("factor"), factor) ||
           SkillLogic::ReadKey(keyList);
}

void HappinessLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.prob", probability.ValueAt(level) * 100.0f, 0, kUnitPercent);
}

void HappinessLogic::OnItemDropped(Item* item) {
    if (!item || !(item->typeMask & kItemGold)) return;
    // The comparison with the draw is strict, so a probability of 0 never passes, even on a draw
    // of 0. The cap test keeps richer piles out of the line below, where the minimum would cut a
    // pile of 800 down to 500.
    if (!ChanceAbove(At(*this, probability)) || !(item->valueRange.low < kGoldCap)) return;
    // With a factor of 3 a pile of 100 becomes 300, while one of 200 would reach 600 and stops at
    // 500.
    item->valueRange.low = std::min(At(*this, factor) * item->valueRange.low, kGoldCap);
}

// --- HealFriendLogic ---

std::unique_ptr<SkillLogic> HealFriendLogic::Clone() const {
    auto copy = std::make_unique<HealFriendLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void HealFriendLogic::CopyFrom(const SkillLogic& other) {
    const auto* source = dynamic_cast<const HealFriendLogic*>(&other);
    if (!source) return;
    heal = source->heal;
    dist = source->dist;
    // The attachments are held through owning pointers, so the list goes through CopyList rather
    // than a plain assignment.
    FxAttachment::CopyList(fxsFirePos, source->fxsFirePos, nullptr);
}

void HealFriendLogic::ReadKeys(ParconCursor& typeList) {
    WriteTraits(*this, 19);
    SkillLogic::ReadKeys(typeList);
}

bool HealFriendLogic::ReadKey(ParconCursor& keyList) {
    // This key holds a list of attachments, not a level-scaled value, so it is handled before the
    // chain of ReadValue calls.
    if (IsKey(KeyOf(keyList), kSkillLogicKeys("fxsFirePos"))) {
        FxAttachment::ParseList(keyList, fxsFirePos, nullptr, 0);
        return true;
    }
    return ReadValue(keyList, kSkillLogicKeys("heal"), heal) || ReadValue(keyList, kSkillLogicKeys("dist"), dist) ||
           SkillLogic::ReadKey(keyList);
}

void HealFriendLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.hpIncr", heal.ValueAt(level), 1, kUnitPerSecond);
    SkillDescribeLine(memo, colour, "skillProp.range", dist.ValueAt(level) / 25.0f, 1, kUnitDistance);
}

// Called for a friend with the time of one frame to cover. False means there is no owner or actor,
// or the actor is too far away; an actor exactly at the distance is healed.
bool HealFriendLogic::OnFriendUpdate(Actor* actor) {
    Actor* owner = skill ? skill->owner : nullptr;
    if (!owner || !actor || owner->DistanceTo(actor) > At(*this, dist)) return false;
    // The heal value is per second, so it is scaled by the frame time: 10 per second over a frame
    // of 0.02 seconds adds 0.2.
    actor->AddHitPoints(At(*this, heal) * static_cast<float>(frameTime));
    // Tested after healing, so an actor that is full already, or that this very step fills, shows
    // no effect; the answer is still true.
    if (actor->hitPoints >= actor->maxHitPoints) return true;
    actor->StartModelEffect("heal2", kHealEffectTime);
    Item* weapon = owner->wieldedWeapon;
    if (!fxsFirePos.empty() && weapon && (weapon->typeMask & kItemMagicWeapon)) {
        // These pointers are only lent for the call; fxsFirePos keeps ownership of the
        // definitions.
        std::vector<FxAttachment*> definitions;
        for (const auto& definition : fxsFirePos) definitions.push_back(definition.get());
        // The qualified name picks DynamicObject's own StartFxList, even where the item's class
        // has one of its own.
        weapon->DynamicObject::StartFxList(definitions, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
        return true;
    }
    // Reached when there are no weapon effects to start or the owner wields no magic weapon: the
    // owner then shows the same model effect as the healed actor.
    owner->StartModelEffect("heal2", kHealEffectTime);
    return true;
}

// --- BraveLookLogic ---

std::unique_ptr<SkillLogic> BraveLookLogic::Clone() const {
    auto copy = std::make_unique<BraveLookLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void BraveLookLogic::CopyFrom(const SkillLogic& other) {
    const auto* source = dynamic_cast<const BraveLookLogic*>(&other);
    if (!source) return;
    probabilityStop = source->probabilityStop;
    shortFactor = source->shortFactor;
}

void BraveLookLogic::ReadKeys(ParconCursor& typeList) {
    WriteTraits(*this, 1);
    SkillLogic::ReadKeys(typeList);
}

bool BraveLookLogic::ReadKey(ParconCursor& keyList) {
    return ReadValue(keyList, kSkillLogicKeys("probablityStop"), probabilityStop) ||
           ReadValue(keyList, kSkillLogicKeys("shortFactor"), shortFactor) ||
           SkillLogic::ReadKey(keyList);
}

void BraveLookLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // The factor is the share of the pursuit time that remains, so 0.6 reads as 40 percent. The
    // chance of the near-immediate stop gets its own line below.
    SkillDescribeLine(memo, colour, "skillProp.enemyStop", (1.0f - shortFactor.ValueAt(level)) * 100.0f, 0,
                      kUnitPercent);
    SkillDescribeLine(memo, colour, "skillProp.prob", probabilityStop.ValueAt(level) * 100.0f, 0, kUnitPercent);
}

bool BraveLookLogic::ModifyPursuitTime(float* timeLimit) {
    if (!timeLimit) return true;
    // One draw decides between two exclusive results: the limit is set to kStopTime, or it is
    // multiplied by the factor, so that at 0.6 a limit of 10 becomes 6. A null limit returns
    // earlier and uses up no draw.
    if (ChanceAbove(At(*this, probabilityStop))) *timeLimit = kStopTime;
    else *timeLimit *= At(*this, shortFactor);
    return true;
}

// --- GiftLogic ---

std::unique_ptr<SkillLogic> GiftLogic::Clone() const {
    auto copy = std::make_unique<GiftLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void GiftLogic::CopyFrom(const SkillLogic& other) {
    const auto* source = dynamic_cast<const GiftLogic*>(&other);
    if (!source) return;
    reqStr = source->reqStr;
    reqDex = source->reqDex;
    reqKn = source->reqKn;
}

void GiftLogic::ReadKeys(ParconCursor& typeList) {
    WriteTraits(*this, 31);
    SkillLogic::ReadKeys(typeList);
}

bool GiftLogic::ReadKey(ParconCursor& keyList) {
    return ReadValue(keyList, kSkillLogicKeys("reqStr"), reqStr) ||
           ReadValue(keyList, kSkillLogicKeys("reqDex"), reqDex) ||
           ReadValue(keyList, kSkillLogicKeys("reqKn"), reqKn) || SkillLogic::ReadKey(keyList);
}

void GiftLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // The table refers to the members rather than copying them; it lives only for this call.
    const struct {
        const char* key;
        const LevelScaledValue& value;
    } lines[] = {{"skillProp.lessReqStr", reqStr}, {"skillProp.lessReqDex", reqDex}, {"skillProp.lessReqKn", reqKn}};
    for (const auto& line : lines) {
        // FloorAt is also what RequirementReduction uses, so the text shows the same whole number
        // that is applied. A reduction of 0 gets no line.
        const int reduction = line.value.FloorAt(level);
        if (reduction != 0) SkillDescribeLine(memo, colour, line.key, static_cast<float>(reduction), 0, kUnitNone);
    }
}

// The record must have room for four entries, in the order strength, dexterity, knowledge and a
// last one that is set to 0. Old contents are overwritten, not added to, and the reductions have
// to fit in 16 bits.
void GiftLogic::RequirementReduction(int16_t* record) {
    if (!record) return;
    const int32_t level = LevelOf(*this);
    record[0] = static_cast<int16_t>(reqStr.FloorAt(level));
    record[1] = static_cast<int16_t>(reqDex.FloorAt(level));
    record[2] = static_cast<int16_t>(reqKn.FloorAt(level));
    record[3] = 0;
}

// The owner has to be told here because it applies the reductions itself; the other logics of this
// group need no such step, as their hooks read the level anew.
void GiftLogic::LevelChanged() {
    if (skill && skill->owner) skill->owner->ApplyRequirementBonusSkill();
}
