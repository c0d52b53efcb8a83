#pragma once
// The skills that act when the hero's hits land and when missiles are made: poison, possession and
// a shock wave on the victims of the first two hits of an attack, more targets for the hero's
// missiles, slower missiles for its enemies, and stronger missiles from its missile spells.
//
// Keys inside the "type" list, each a level-scaled value unless marked (the data spells most of
// them "probablity"; ENERGY_CONCENTRATION alone spells it "probability"):
//   POISON_KNOWLEDGE      (probablity) (time) (damage) (fxPoison attachments...)
//   REBUKE_HIT            (probablity) (time)
//   SHAKE                 (probablity) (range) (dist) (fxShake attachments...)
//   PUNCTURE              (probablity)
//   THICK_AIR             (speed)
//   ENERGY_CONCENTRATION  (force) (probability)

#include <cstdint>
#include <memory>

#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/skills/skill_logic.h"

// Poisons the victim of one of the first two hits of an attack.
class PoisonKnowledgeLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    void OnHitLanded(Actor* attacker, DynamicObject* victim, int32_t hitIndex) override;

    LevelScaledValue probability, time, damage;
    FxAttachmentList fxPoison;
};

// Possession: the victim fights the owner's enemies for a while.
class RebukeHitLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    void OnHitLanded(Actor* attacker, DynamicObject* victim, int32_t hitIndex) override;

    LevelScaledValue probability, time;

    // The owner's enemy sides the possessed creature takes.
    static constexpr uint32_t kPossessionSides = 0x4FFD0010u;
};

// A melee hit throws the attacker's enemies around it back.
class ShakeLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    void OnHitLanded(Actor* attacker, DynamicObject* victim, int32_t hitIndex) override;

    LevelScaledValue probability, range, dist;
    FxAttachmentList fxShake;

    static constexpr float kSearchHeight = 35.0f;
    static constexpr uint32_t kSearchSides = 0xFFFF0000u;
    // The actor's animation bits of "recoil" and "recoil-up": without either it cannot be pushed.
    static constexpr uint8_t kRecoilAnimations = 0x30;
};

// The owner's missiles pass through more objects.
class PunctureLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    void OnMissileCreated(Missile* missile) override;

    LevelScaledValue probability;
};

// The missiles of the owner's enemies fly slower.
class ThickAirLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    void OnMissileCreated(Missile* missile) override;

    LevelScaledValue speed;
};

// The missiles of the owner's missile spells hit harder, reach and fly further, and knock back.
class EnergyConcentrationLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    void OnMagicMissile(Missile* missile, Spell* spell) override;

    LevelScaledValue force, probability;

    static constexpr float kRecoilStrength = 60.0f, kRecoilThreshold = 0.1f, kEffectScaleShare = 0.6f;
};
