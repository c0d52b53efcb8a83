#pragma once
// What makes a skill do something. Each skill owns one logic, chosen by its type; when the logic
// reads its keys it writes into its skill the hook kinds it takes part in and whom it applies to.
// The game calls the hooks only through the skill's forwarders (Skill::Call...Hook).

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/formats/key_table.h"

// The keys the kinds of skill logic read from a skill's file, below the skill's own.
inline constexpr auto kSkillLogicKeys = MakeKeyTable("skill logic", "*.skill", "probablity", "probability",
    "probablityStop", "damage", "armor", "range", "speed", "time", "resist", "magic", "dist", "force", "factor",
    "heal", "shortFactor", "reqStr", "reqDex", "reqKn", "recovery", "decrease", "spoil", "fxLight", "fxPoison",
    "fxShake", "fxsFirePos");

class Actor;
class DynamicObject;
class GUIMemo;
class Item;
class Missile;
class ParconCursor;
class Skill;
class Spell;

class SkillLogic {
public:
    virtual ~SkillLogic() = default;
    // A new logic of the same class with the same values; the caller sets the back link.
    virtual std::unique_ptr<SkillLogic> Clone() const;
    virtual void CopyFrom(const SkillLogic& other);
    // The cursor inside the "type" list: each following sub-list goes to ReadKey; plain values are skipped.
    virtual void ReadKeys(ParconCursor& typeList);
    // The cursor on a sub-list; false for a key the logic does not know.
    virtual bool ReadKey(ParconCursor& keyList);
    virtual void Describe(GUIMemo* memo, int32_t level, uint32_t colour);

    // The hooks, one per hook kind (Skill's kHook... bits).
    virtual bool OnAttackStart(Actor* attacker, Actor* target, bool* attackFlag, bool* swirl);
    virtual bool ModifyAttackSpeed(Actor* attacker, float* speed);
    virtual bool HoldsInPlace(Actor* actor, int32_t escapeKind);
    virtual bool BeliefRecovery(float* rate);
    virtual bool ModifyAttackDamage(Actor* attacker, Actor* target, float* damage, float shareFactor,
                                    float* conditionFactor);
    virtual void OnHitLanded(Actor* attacker, DynamicObject* victim, int32_t hitIndex);
    virtual void OnItemDropped(Item* item);
    virtual bool ModifyStaminaDrain(float* change);
    // False ends the damage at once.
    virtual bool OnDamageTaken(Actor* victim, DynamicObject* attacker, uint32_t typeBits, float* damage,
                               float* absorption);
    virtual bool ModifyResistance(Actor* actor, int32_t school, int32_t* percent);
    virtual bool OnFriendUpdate(Actor* actor);
    virtual bool ModifyPursuitTime(float* timeLimit);
    virtual bool ModifyLookRange(float* range);
    virtual void OnMagicMissile(Missile* missile, Spell* spell);
    virtual bool ManaRecovery(float* rate);
    virtual void OnMissileCreated(Missile* missile);
    // The record: strength, dexterity, knowledge, spare.
    virtual void RequirementReduction(int16_t* record);
    virtual bool ModifyWear(float* wear);
    virtual bool ModifySpeed(float* factor);
    virtual bool AcceptsEnemy(Actor* owner, Actor* actor);
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void LevelChanged() {}

    Skill* skill = nullptr;  // the owning skill
};

// A new logic for the skill id; null for ids outside 1..31.
std::unique_ptr<SkillLogic> CreateSkillLogic(int32_t id);

// The hook mask and target kind the class of the skill id writes; false outside 1..31.
bool SkillLogicTraits(int32_t id, uint32_t* hookMask, uint8_t* target);

// Unit kinds of SkillDescribeLine.
enum SkillUnit : int32_t { kUnitNone = 0, kUnitPercent = 1, kUnitSeconds = 2, kUnitPerSecond = 3, kUnitDistance = 4 };

// One description line: the localised key's text, a blank, the value with the decimals, the unit.
// A missing key adds nothing. Distances are scaled by the configured length scale when it is set.
void SkillDescribeLine(GUIMemo* memo, uint32_t colour, const char* key, float value, int32_t decimals, int32_t unit);
// The same line as text; empty when the key is missing.
std::string SkillDescribeText(const char* key, float value, int32_t decimals, int32_t unit);

// How many skills one hook point collects at most. Each walk keeps its own list, so a hook that
// leads to another hook point cannot overwrite the list its caller walks.
inline constexpr int kSkillScratchSize = 8;
