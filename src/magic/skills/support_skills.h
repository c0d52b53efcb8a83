#pragma once
// The skills that change the hero's regeneration, stamina, speed and equipment wear, the gold that
// dying creatures leave, the health of the hero's followers, how enemies pursue, see and flee from
// the hero, and the hero's attribute requirements.
//
// Keys inside the "type" list, each a level-scaled value unless marked:
//   STEADFAST_FAITH (recovery)     MANA_REGENERATION (recovery)     STAMINA (decrease)
//   SPEED (speed)                  CARE_VIRTUE (spoil)              HAPPINESS (probablity) (factor)
//   HEAL_FRIEND (heal) (dist) (fxsFirePos attachments...)           BRAVE_LOOK (probablityStop) (shortFactor)
//   CAMOUFLAGE (range)             IMPRISON (dist)                  GIFT (reqStr) (reqDex) (reqKn)

#include <cstdint>
#include <memory>

#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/skills/skill_logic.h"

// The base of the skills that read one level-scaled value and hand it to one hook: the five hero
// state skills below, and Camouflage and Imprison.
class SingleValueSkillLogic : public SkillLogic {
public:
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;

    LevelScaledValue value;

protected:
    SingleValueSkillLogic(int32_t id_, const char* key_) : id(id_), key(key_) {}
    // The value at the skill's current level.
    float Current() const;

private:
    int32_t id;
    const char* key;
};

// Belief recovers faster.
class SteadfastFaithLogic : public SingleValueSkillLogic {
public:
    SteadfastFaithLogic() : SingleValueSkillLogic(30, kSkillLogicKeys("recovery")) {}
    std::unique_ptr<SkillLogic> Clone() const override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    bool BeliefRecovery(float* rate) override;
};

// Mana recovers faster.
class ManaRegenerationLogic : public SingleValueSkillLogic {
public:
    ManaRegenerationLogic() : SingleValueSkillLogic(27, kSkillLogicKeys("recovery")) {}
    std::unique_ptr<SkillLogic> Clone() const override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    bool ManaRecovery(float* rate) override;
};

// Running drains less stamina.
class StaminaLogic : public SingleValueSkillLogic {
public:
    StaminaLogic() : SingleValueSkillLogic(12, kSkillLogicKeys("decrease")) {}
    std::unique_ptr<SkillLogic> Clone() const override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    bool ModifyStaminaDrain(float* change) override;
};

// The hero moves faster.
class SpeedLogic : public SingleValueSkillLogic {
public:
    SpeedLogic() : SingleValueSkillLogic(28, kSkillLogicKeys("speed")) {}
    std::unique_ptr<SkillLogic> Clone() const override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    bool ModifySpeed(float* factor) override;
};

// The hero's weapon and armour wear less.
class CareVirtueLogic : public SingleValueSkillLogic {
public:
    CareVirtueLogic() : SingleValueSkillLogic(29, kSkillLogicKeys("spoil")) {}
    std::unique_ptr<SkillLogic> Clone() const override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    bool ModifyWear(float* wear) override;
};

// Enemies see the hero from nearer.
class CamouflageLogic : public SingleValueSkillLogic {
public:
    CamouflageLogic() : SingleValueSkillLogic(14, kSkillLogicKeys("range")) {}
    std::unique_ptr<SkillLogic> Clone() const override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    bool ModifyLookRange(float* range) override;

    // An owner last targeted further ahead than this in game time keeps the range as it is.
    static constexpr double kTargetedAhead = 6.0;
};

// Enemies near the hero cannot flee or back off.
class ImprisonLogic : public SingleValueSkillLogic {
public:
    ImprisonLogic() : SingleValueSkillLogic(17, kSkillLogicKeys("dist")) {}
    std::unique_ptr<SkillLogic> Clone() const override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    bool HoldsInPlace(Actor* actor, int32_t escapeKind) override;
};

// Dying creatures sometimes leave more gold.
class HappinessLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    void OnItemDropped(Item* item) override;

    LevelScaledValue probability, factor;

    // A pile of this much gold or more is left alone, and no pile grows beyond it.
    static constexpr float kGoldCap = 500.0f;
};

// The hero's followers near it heal.
class HealFriendLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    bool OnFriendUpdate(Actor* actor) override;

    LevelScaledValue heal, dist;
    FxAttachmentList fxsFirePos;  // on the owner's magic weapon while it heals

    static constexpr float kHealEffectTime = 0.6f;
};

// Enemies give up their approach to the hero sooner, or almost at once.
class BraveLookLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    bool ModifyPursuitTime(float* timeLimit) override;

    LevelScaledValue probabilityStop, shortFactor;

    static constexpr float kStopTime = 0.25f;
};

// Items and spells ask less strength, dexterity and knowledge of the hero; passive.
class GiftLogic : public SkillLogic {
public:
    std::unique_ptr<SkillLogic> Clone() const override;
    void CopyFrom(const SkillLogic& other) override;
    void ReadKeys(ParconCursor& typeList) override;
    bool ReadKey(ParconCursor& keyList) override;
    void Describe(GUIMemo* memo, int32_t level, uint32_t colour) override;
    void RequirementReduction(int16_t* record) override;
    // The owner takes the new reductions at once.
    void LevelChanged() override;

    LevelScaledValue reqStr, reqDex, reqKn;
};
