/*
 * These logics react when a hit lands or a missile is made, reached through the CallOnHitHook,
 * CallMissileCreatedHook and CallMagicMissileHook forwarders of Skill, which pass over skills that
 * are not learnt. A hook first rules out targets it cannot affect, then, except for ThickAirLogic,
 * draws a chance, and finally changes the victim or the missile in place. Values are taken at the
 * skill's current level through the small helpers at the top. Effect definitions stay with the
 * logic or its skill and are lent to the objects as plain pointers. Pushing creatures can delete
 * objects, so ShakeLogic holds weak references while it does so.
 */
#include "magic/skills/hit_skills.h"

#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/objects/flight_path.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "world/location/location.h"

namespace {
// Named apart: the library is compiled in batches of sources.
namespace hit_skill_parts {

// A logic not yet tied to a skill counts as level 0.
int32_t LevelOf(const SkillLogic& logic) { return logic.skill ? logic.skill->level : 0; }

// The value at the skill's current level.
float At(const SkillLogic& logic, const LevelScaledValue& value) { return value.ValueAt(LevelOf(logic)); }

// The class's hook mask and target go into its skill before the keys are read.
void WriteTraits(SkillLogic& logic, int32_t id) {
    // Skill::ReadKey sets the skill pointer before it calls ReadKeys; without that pointer the
    // mask and target would silently not be written.
    if (logic.skill) SkillLogicTraits(id, &logic.skill->flags, &logic.skill->target);
}

const char* KeyOf(ParconCursor& keyList) { return keyList.list ? keyList.list->Name() : nullptr; }

bool ReadValue(ParconCursor& keyList, const char* key, LevelScaledValue& value) {
    // False means the key is a different one, so the || chains in the ReadKey methods go on to the
    // next candidate. True ends the chain, and SkillLogic does not see the key.
    if (!IsKey(KeyOf(keyList), key)) return false;
    value.Load(keyList);
    return true;
}

bool ReadEffects(ParconCursor& keyList, const char* key, FxAttachmentList& list) {
    if (!IsKey(KeyOf(keyList), key)) return false;
    FxAttachment::ParseList(keyList, list, nullptr, 0);
    return true;
}

// The list on the object, under the instance name (null: none).
void StartEffects(DynamicObject* object, const FxAttachmentList& list, const char* name) {
    if (!object || list.empty()) return;
    // StartFxList takes plain pointers, so the list keeps ownership and only this vector is
    // temporary.
    std::vector<FxAttachment*> definitions;
    for (const auto& definition : list) definitions.push_back(definition.get());
    // The qualified name calls DynamicObject's own version even if the object's class has one of
    // its own.
    object->DynamicObject::StartFxList(definitions, name, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
}

// A chance test passes when the probability is at least the draw.
bool ChancePasses(float probability) { return probability >= RandomWhole(0.0f, 1.0f); }

}  // namespace hit_skill_parts
}  // namespace

using namespace hit_skill_parts;

// --- PoisonKnowledgeLogic ---

std::unique_ptr<SkillLogic> PoisonKnowledgeLogic::Clone() const {
    auto copy = std::make_unique<PoisonKnowledgeLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void PoisonKnowledgeLogic::CopyFrom(const SkillLogic& other) {
    const auto* source = dynamic_cast<const PoisonKnowledgeLogic*>(&other);
    // A logic of another class has none of these values, so nothing is changed.
    if (!source) return;
    probability = source->probability;
    time = source->time;
    damage = source->damage;
    FxAttachment::CopyList(fxPoison, source->fxPoison, nullptr);
}

void PoisonKnowledgeLogic::ReadKeys(ParconCursor& typeList) {
    // 4 is the 1-based place of POISON_KNOWLEDGE in kSkillNames; the other ReadKeys methods here
    // pass their ids by the same rule.
    WriteTraits(*this, 4);
    SkillLogic::ReadKeys(typeList);
}

bool PoisonKnowledgeLogic::ReadKey(ParconCursor& keyList) {
    // The key keeps the spelling used in the data; correcting it here would leave the chance
    // unread.
    return ReadValue(keyList, kSkillLogicKeys("probablity"), probability) ||
           ReadValue(keyList, kSkillLogicKeys("time"), time) ||
           ReadValue(keyList, kSkillLogicKeys("damage"), damage) ||
           ReadEffects(keyList, kSkillLogicKeys("fxPoison"), fxPoison) ||
           SkillLogic::ReadKey(keyList);
}

void PoisonKnowledgeLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // Takes the level asked for, not the skill's current one, so a level not yet reached can be
    // described too.
    SkillDescribeLine(memo, colour, "skillProp.prob", probability.ValueAt(level) * 100.0f, 0, kUnitPercent);
    SkillDescribeLine(memo, colour, "skillProp.damage", damage.ValueAt(level), 1, kUnitPerSecond);
    SkillDescribeLine(memo, colour, "skillProp.time", time.ValueAt(level), 1, kUnitSeconds);
}

void PoisonKnowledgeLogic::OnHitLanded(Actor* attacker, DynamicObject* victim, int32_t hitIndex) {
    Actor* target = victim ? AsActor(victim) : nullptr;
    // Hits are counted from 0, so indexes 0 and 1 pass and later hits of the same attack do not
    // poison. Objects that are not actors are passed over.
    if (!target || target->HasImmunity(Actor::kImmunePoison) || hitIndex > 1) return;
    // The draw is made before the attacker is ruled out as his own victim.
    if (!ChancePasses(At(*this, probability)) || target == attacker) return;
    std::vector<FxAttachment*> effects;
    for (const auto& definition : fxPoison) effects.push_back(definition.get());
    // The vector lives only until this method returns; the definitions in it belong to fxPoison.
    target->SetPoison(At(*this, damage), At(*this, time), &effects);
}

// --- RebukeHitLogic ---

std::unique_ptr<SkillLogic> RebukeHitLogic::Clone() const {
    auto copy = std::make_unique<RebukeHitLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void RebukeHitLogic::CopyFrom(const SkillLogic& other) {
    const auto* source = dynamic_cast<const RebukeHitLogic*>(&other);
    if (!source) return;
    probability = source->probability;
    time = source->time;
}

void RebukeHitLogic::ReadKeys(ParconCursor& typeList) {
    WriteTraits(*this, 5);
    SkillLogic::ReadKeys(typeList);
}

bool RebukeHitLogic::ReadKey(ParconCursor& keyList) {
    return ReadValue(keyList, kSkillLogicKeys("probablity"), probability) ||
           ReadValue(keyList, kSkillLogicKeys("time"), time) ||
           SkillLogic::ReadKey(keyList);
}

void RebukeHitLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.prob", probability.ValueAt(level) * 100.0f, 0, kUnitPercent);
    SkillDescribeLine(memo, colour, "skillProp.time", time.ValueAt(level), 1, kUnitSeconds);
}

void RebukeHitLogic::OnHitLanded(Actor* attacker, DynamicObject* victim, int32_t hitIndex) {
    Actor* target = victim ? AsActor(victim) : nullptr;
    // The possession runs on the victim's AI controller, so a creature without one cannot be
    // possessed.
    if (!target || !target->aiController || target->HasImmunity(Actor::kImmuneMind) || hitIndex > 1) return;
    if (!ChancePasses(At(*this, probability))) return;
    // Read once, so that the possession and the victim's model effect last equally long.
    const float seconds = At(*this, time);
    // The possessed creature takes its sides from the skill's owner; the attacker stands in only
    // when no owner is known.
    Actor* owner = skill && skill->owner ? skill->owner : attacker;
    // & binds tighter than ?:, so the mask applies to the owner's enemies, and without an owner
    // the sides are 0.
    target->aiController->BeginPossession(seconds, owner ? owner->EnemyMask() & kPossessionSides : 0);
    if (attacker && skill) {
        StartEffects(attacker, skill->fx[Skill::kFxActor], nullptr);
        // The weapon's effect has a fixed length, whatever the length of the possession.
        if (attacker->wieldedWeapon) attacker->wieldedWeapon->StartModelEffect("possession", 2.0f);
    }
    target->StartModelEffect("possession", seconds);
    // Under the possession's name, so they stop when it ends.
    if (skill) StartEffects(target, skill->fx[Skill::kFxEnemy], "POSSESSION");
}

// --- ShakeLogic ---

std::unique_ptr<SkillLogic> ShakeLogic::Clone() const {
    auto copy = std::make_unique<ShakeLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void ShakeLogic::CopyFrom(const SkillLogic& other) {
    const auto* source = dynamic_cast<const ShakeLogic*>(&other);
    if (!source) return;
    probability = source->probability;
    range = source->range;
    dist = source->dist;
    FxAttachment::CopyList(fxShake, source->fxShake, nullptr);
}

void ShakeLogic::ReadKeys(ParconCursor& typeList) {
    WriteTraits(*this, 20);
    SkillLogic::ReadKeys(typeList);
}

bool ShakeLogic::ReadKey(ParconCursor& keyList) {
    return ReadValue(keyList, kSkillLogicKeys("probablity"), probability) ||
           ReadValue(keyList, kSkillLogicKeys("range"), range) ||
           ReadValue(keyList, kSkillLogicKeys("dist"), dist) ||
           ReadEffects(keyList, kSkillLogicKeys("fxShake"), fxShake) ||
           SkillLogic::ReadKey(keyList);
}

void ShakeLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // Lengths are divided by 25 for display: a dist of 100 is shown as 4.
    SkillDescribeLine(memo, colour, "skillProp.thrust", dist.ValueAt(level) / 25.0f, 1, kUnitDistance);
    SkillDescribeLine(memo, colour, "skillProp.range", range.ValueAt(level) / 25.0f, 1, kUnitDistance);
    SkillDescribeLine(memo, colour, "skillProp.prob", probability.ValueAt(level) * 100.0f, 0, kUnitPercent);
}

void ShakeLogic::OnHitLanded(Actor* attacker, DynamicObject* victim, int32_t hitIndex) {
    if (!attacker || hitIndex >= 2) return;
    const Weapon* weapon = attacker->wieldedWeapon ? AsWeapon(attacker->wieldedWeapon) : nullptr;
    // The flags must equal kMelee exactly; a weapon with a further flag set makes no shock wave.
    if (!weapon || weapon->attackFlags != Weapon::kMelee) return;
    if (!attacker->location || !attacker->location->dynamicObjects) return;
    std::vector<DynamicObject*> found;
    // The attacker's own radius is added, so range counts from the edge of its body and not from
    // its centre.
    attacker->location->dynamicObjects->FindInRadius(
        attacker->position, At(*this, range) + attacker->GetRadius(), kSearchHeight,
        attacker->EnemyMask() & kSearchSides, DynamicObject::kLivingActionStates, &found, victim);
    // Read once before anything is pushed, so the whole wave uses the same chance and strength.
    const float probabilityNow = At(*this, probability), strength = At(*this, dist);
    // A pushed creature's hit animation may strike, and a death may delete others of them at once (a
    // hero's hologram or summoned helper), or the attacker: each is read only while it exists.
    const std::vector<WeakRef<DynamicObject>> around = DynamicObjectManager::KeptCopy(found);
    const WeakRef<Actor> pusher = attacker;
    bool pushed = false;
    // The index is tested before it is lowered, so three creatures are visited as 2, 1, 0 and the
    // unsigned index is never used after wrapping. The loop also ends as soon as the attacker is
    // gone.
    for (size_t i = around.size(); i-- > 0 && pusher;) {
        Actor* actor = AsActor(around[i]);
        // A creature deleted by an earlier push comes back as null here.
        if (!actor || actor == pusher || !(actor->animationBits & kRecoilAnimations)) continue;
        // The same rule as ChancePasses, turned round, with a fresh draw for each creature: some
        // may be thrown back while their neighbours stay.
        if (RandomWhole(0.0f, 1.0f) > probabilityNow) continue;
        // The push varies by up to 30 percent either way: a strength of 100 gives 70 to 130.
        actor->Recoil(pusher->position, strength * RandomWhole(0.7f, 1.3f), 2);
        // This may delete the creature, so actor must not be used after it.
        actor->PlayHitEvents(false);
        pushed = true;
    }
    // The attacker's effects start once however many were pushed, and not at all if none was.
    if (pushed && pusher) StartEffects(pusher, fxShake, nullptr);
}

// --- PunctureLogic ---

std::unique_ptr<SkillLogic> PunctureLogic::Clone() const {
    auto copy = std::make_unique<PunctureLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void PunctureLogic::CopyFrom(const SkillLogic& other) {
    if (const auto* source = dynamic_cast<const PunctureLogic*>(&other)) probability = source->probability;
}

void PunctureLogic::ReadKeys(ParconCursor& typeList) {
    WriteTraits(*this, 10);
    SkillLogic::ReadKeys(typeList);
}

bool PunctureLogic::ReadKey(ParconCursor& keyList) {
    return ReadValue(keyList, kSkillLogicKeys("probablity"), probability) || SkillLogic::ReadKey(keyList);
}

void PunctureLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    SkillDescribeLine(memo, colour, "skillProp.prob", probability.ValueAt(level) * 100.0f, 0, kUnitPercent);
}

void PunctureLogic::OnMissileCreated(Missile* missile) {
    if (!missile || !ChancePasses(At(*this, probability))) return;
    const int32_t level = LevelOf(*this);
    // Raises the value to level + 1 but never lowers it: at level 3 a missile with 2 gets 4, and
    // one with 5 keeps 5.
    if (missile->puncture <= level) missile->puncture = static_cast<int16_t>(level + 1);
}

// --- ThickAirLogic ---

std::unique_ptr<SkillLogic> ThickAirLogic::Clone() const {
    auto copy = std::make_unique<ThickAirLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void ThickAirLogic::CopyFrom(const SkillLogic& other) {
    if (const auto* source = dynamic_cast<const ThickAirLogic*>(&other)) speed = source->speed;
}

void ThickAirLogic::ReadKeys(ParconCursor& typeList) {
    WriteTraits(*this, 15);
    SkillLogic::ReadKeys(typeList);
}

bool ThickAirLogic::ReadKey(ParconCursor& keyList) {
    return ReadValue(keyList, kSkillLogicKeys("speed"), speed) || SkillLogic::ReadKey(keyList);
}

void ThickAirLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // The factor is the speed that remains: 0.75 is shown as 25 percent slower.
    SkillDescribeLine(memo, colour, "skillProp.slowMissile", (1.0f - speed.ValueAt(level)) * 100.0f, 0, kUnitPercent);
}

void ThickAirLogic::OnMissileCreated(Missile* missile) {
    // Multiplying keeps slowdowns already on the flight, so two factors of 0.8 leave 0.64 of the
    // speed.
    if (missile && missile->flight) missile->flight->speedFactor *= At(*this, speed);
}

// --- EnergyConcentrationLogic ---

std::unique_ptr<SkillLogic> EnergyConcentrationLogic::Clone() const {
    auto copy = std::make_unique<EnergyConcentrationLogic>();
    copy->CopyFrom(*this);
    return copy;
}

void EnergyConcentrationLogic::CopyFrom(const SkillLogic& other) {
    const auto* source = dynamic_cast<const EnergyConcentrationLogic*>(&other);
    if (!source) return;
    force = source->force;
    probability = source->probability;
}

void EnergyConcentrationLogic::ReadKeys(ParconCursor& typeList) {
    WriteTraits(*this, 11);
    SkillLogic::ReadKeys(typeList);
}

bool EnergyConcentrationLogic::ReadKey(ParconCursor& keyList) {
    return ReadValue(keyList, kSkillLogicKeys("force"), force) ||
           ReadValue(keyList, kSkillLogicKeys("probability"), probability) ||
           SkillLogic::ReadKey(keyList);
}

void EnergyConcentrationLogic::Describe(GUIMemo* memo, int32_t level, uint32_t colour) {
    SkillLogic::Describe(memo, level, colour);
    // Force is a multiplier and the text shows the gain: 1.5 reads as 50 percent.
    SkillDescribeLine(memo, colour, "skillProp.moreMagPower", (force.ValueAt(level) - 1.0f) * 100.0f, 0,
                      kUnitPercent);
    SkillDescribeLine(memo, colour, "skillProp.prob", probability.ValueAt(level) * 100.0f, 0, kUnitPercent);
}

void EnergyConcentrationLogic::OnMagicMissile(Missile* missile, Spell* spell) {
    // A missile that does no damage is left alone before the chance is drawn.
    if (!missile || missile->damage == 0.0f || !ChancePasses(At(*this, probability))) return;
    // One factor serves damage, range and speed, so they grow in step.
    const float f = At(*this, force);
    missile->damage *= f;
    missile->damageRange *= f;
    missile->speedMin *= f;
    missile->speedMax *= f;
    // The visible size grows less than the force: 2 gives 1.2 times the size, while 1.5 gives 0.9,
    // a little smaller than before.
    missile->fxScale *= kEffectScaleShare * f;
    // The stronger missile pushes what it hurts within its new damage range.
    missile->recoilRange = missile->damageRange;
    missile->recoilStrength = kRecoilStrength;
    missile->recoilThreshold = kRecoilThreshold;
    // Without a spell the stronger values stay and only the extra effects are left out.
    if (!spell) return;
    const FxAttachmentList& extra = spell->effectLists[kFxSkill];
    // The missile gets its own clones, so it does not depend on the spell's list. They are added
    // from last to first.
    for (size_t i = extra.size(); i-- > 0;) missile->fxStop.push_back(extra[i]->Clone(nullptr));
}
