#pragma once
// The skills that change how the hero's side attacks: critical blows (STRONG_HIT, FINISH_HIT), the
// swirl attack (SWIRL_OF_DEAD), the three commands that trade damage dealt for damage taken
// (DARING_COMMAND, SACRIFICE, PRUDENT_COMMAND), the light that weakens night creatures (FAITH_LIGHT)
// and the slower attacks of frightened enemies (INTIMIDATE).
//
// Keys inside the skill's "type" list, each a levelled value (BASE [STEP] ...):
//   STRONG_HIT, SWIRL_OF_DEAD  (probablity P)
//   FINISH_HIT                 (damage F)
//   the commands               (damage F) (armor F)   damage dealt x F, damage taken / F
//   FAITH_LIGHT                (range R) (damage F) (fxLight effect ...)
//   INTIMIDATE                 (range R) (speed F)
// The misspelt "probablity" is what the data uses.

#include <cstdint>
#include <memory>

#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/skills/skill_logic.h"

class MagicCallback;
struct Vec3;

class StrongHitLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    // By chance the blow deals share x the weapon's maximum damage, with the critical-hit effects.
    bool ModifyAttackDamage(Actor* attacker, Actor* target, float* damage, float shareFactor,
                            float* conditionFactor) override;

    LevelScaledValue probablity;
};

class FinishHitLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    // A boosted blow that replaces the damage only when it kills the target outright.
    bool ModifyAttackDamage(Actor* attacker, Actor* target, float* damage, float shareFactor,
                            float* conditionFactor) override;

    LevelScaledValue damage;
};

class SwirlOfDeadLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    // By chance a pure melee attacker with a "swirl" animation swirls instead of attacking.
    bool OnAttackStart(Actor* attacker, Actor* target, bool* attackFlag, bool* swirl) override;

    LevelScaledValue probablity;
};

// The three commands share their hooks; they differ by whom they serve and how they read.
class CommandSkillLogic : public SkillLogic {
public:
    void CopyFrom(const SkillLogic& other) override;
    bool ReadKey(ParconCursor& keyList) override;
    bool ModifyAttackDamage(Actor* attacker, Actor* target, float* damage, float shareFactor,
                            float* conditionFactor) override;
    // Divides by "armor"; an "armor" of 0 or less leaves the damage as it is.
    bool OnDamageTaken(Actor* victim, DynamicObject* attacker, uint32_t typeBits, float* damage,
                       float* absorption) override;

    LevelScaledValue damage, armor;
};

class DaringCommandLogic : public CommandSkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void ReadKeys(ParconCursor& typeList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
};

class SacrificeLogic : public CommandSkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void ReadKeys(ParconCursor& typeList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
};

class PrudentCommandLogic : public CommandSkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void ReadKeys(ParconCursor& typeList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
};

class FaithLightLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    // Pulls the condition factor of an attacker that is stronger at night toward its weakest
    // day-time factor (x 0.9).
    bool ModifyAttackDamage(Actor* attacker, Actor* target, float* damage, float shareFactor,
                            float* conditionFactor) override;
    bool AcceptsEnemy(Actor* owner, Actor* actor) override;
    // The light on the owner, "FX_SKILL_LIGHT", its reach set to the range.
    void Activate() override;
    void Deactivate() override;

    LevelScaledValue range, damage;
    FxAttachmentList fxLight;
};

class IntimidateLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    // Attackers within the range of the skill's owner attack at speed x "speed".
    bool ModifyAttackSpeed(Actor* attacker, float* speed) override;

    LevelScaledValue range, speed;
};

// The hit routine a critical hit with a shooting weapon sets on the weapon's missile prototype: the
// record's effects at the aim point of the actor hit, in its location.
void CriticalMissileHit(Actor* owner, Actor* hit, const Vec3& point, MagicCallback* record);

// The name of the model effect a critical hit shows on the weapon, and for how long.
inline constexpr const char* kCriticalHitLayer = "blue";
inline constexpr float kCriticalHitLayerTime = 2.0f;
// The instance name of FAITH_LIGHT's effects on its owner.
inline constexpr const char* kFaithLightFxName = "FX_SKILL_LIGHT";
