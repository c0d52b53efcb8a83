#pragma once
// The skills that change the damage someone takes: magic resistance (RESIST_MAGIC), stepping out
// of a blow (DODGE), freezing the attacker (DIVINE_PUNISHMENT) and lowering enemies' resistance to
// one magic school (REDUCE_RESIST1 .. 3, one class for the three).
//
// Keys inside the skill's "type" list, each a levelled value (BASE [STEP] ...) except "magic":
//   RESIST_MAGIC       (damage F)            magic damage taken x F
//   DODGE              (probablity P)
//   DIVINE_PUNISHMENT  (probablity P) (time T)
//   REDUCE_RESIST*     (magic FIRE|WATER|ETHER) (resist F)

#include <cstdint>
#include <memory>

#include "magic/spells/level_scaled_value.h"
#include "magic/skills/skill_logic.h"

class ResistMagicLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    // Fire, water and ether damage x "damage"; other damage unchanged.
    bool OnDamageTaken(Actor* victim, DynamicObject* attacker, uint32_t typeBits, float* damage,
                       float* absorption) override;

    LevelScaledValue damage;
};

class DodgeLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    // By chance the damage is 0, the victim flickers and the damage ends there (false).
    bool OnDamageTaken(Actor* victim, DynamicObject* attacker, uint32_t typeBits, float* damage,
                       float* absorption) override;

    LevelScaledValue probablity;
};

class DivinePunishmentLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    // By chance the attacker freezes for "time"; the damage itself always goes on (true).
    bool OnDamageTaken(Actor* victim, DynamicObject* attacker, uint32_t typeBits, float* damage,
                       float* absorption) override;

    LevelScaledValue probablity, time;
};

class ReduceResistLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    // Damage of the school: absorption below 0.999 x "resist".
    bool OnDamageTaken(Actor* victim, DynamicObject* attacker, uint32_t typeBits, float* damage,
                       float* absorption) override;
    // The school's resistance percent below 100 x "resist", truncated.
    bool ModifyResistance(Actor* actor, int32_t school, int32_t* percent) override;

    LevelScaledValue resist;
    uint8_t school = 0;        // MagicSchoolFromName of "magic": FIRE 1, WATER 2, ETHER 4; 0 none
    uint32_t damageBit = 0;    // TargetKindBit of the school: 128, 256, 512; 0 none
};

// The model effect a dodge shows on the victim, and for how long.
inline constexpr const char* kDodgeLayer = "invis";
inline constexpr float kDodgeLayerTime = 0.2f;
// The model effect definition that freezes a punished attacker.
inline constexpr const char* kFreezeDefinition = "freeze";
