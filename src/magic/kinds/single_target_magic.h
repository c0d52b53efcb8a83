#pragma once
// Three magic kinds that act on the one creature the spell is cast at:
//   STONE            the enemy turns to stone for a while: a model effect layer, and it stops moving;
//   POSSESSION       the enemy fights on the caster's side for a while;
//   RESURRECT_OTHER  a dead creature comes back to life; its two keys also steer a computer-controlled
//                    caster's search for the dead (ResurrectSpellReach, ai_controller.h).
// The shared rules (cast level, bonus, resistance, action flags) are in magic_sweep.h.
//
// Keys inside the spell's "type" list (levelled values as level_scaled_value.h, attachment lists as
// fx_attachment.h):
//   STONE            (layer NAME) (life ...)
//   POSSESSION       (life ...) (fxPossession ...) (layer NAME)
//   RESURRECT_OTHER  (resProb CHANCE) (resRange APPROACH CAST SEARCH)

#include <optional>
#include <string>

#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/spells/magic_effect.h"

class StoneMagic : public MagicEffect {
public:
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    // The spell is aimed at an enemy.
    bool ReadKeys(ParconCursor& list) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Refused without a layer or a target; turns the caster toward the target.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    // The layer and a standstill for life x bonus x the target's effect scale; false for the immune
    // and the fully resisting, and when the layer does not start.
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;
    float GetParameter(int kind, int level) override;

    std::optional<std::string> layer;  // the model effect of the stone look
    LevelScaledValue life;             // seconds
};

class PossessionMagic : public MagicEffect {
public:
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    // The spell is aimed at an enemy.
    bool ReadKeys(ParconCursor& list) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Refused without a target or for one without an AI controller (the hero); turns the caster
    // toward the target.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    // The target's AI takes the caster's enemies for life x bonus x its effect scale, showing the
    // effects (named "POSSESSION", which the possession's end stops) and the layer meanwhile.
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;
    float GetParameter(int kind, int level) override;

    LevelScaledValue life;  // seconds
    FxAttachmentList fxPossession;
    std::optional<std::string> layer;
};

class ResurrectOtherMagic : public MagicEffect {
public:
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Only at a dead destructible object or creature.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    // Back to life; false for one that lives again already.
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;

    float resProb = 1.0f;                            // a computer caster's chance to try
    float resRange[3] = {100.0f, 120.0f, 170.0f};  // its approach, casting and search distances
};
