#pragma once
// THUNDER: lightning from the caster's weapon to the target creature and on from creature to
// creature around it, or from the weapon to an aimed point and on to every enemy around it, or (the
// "killAround" form) from the caster to every enemy around the aimed point. Each struck enemy takes
// damage, may show a model effect for a moment, and is driven away and stunned (magic_sweep.h).
//
// Keys inside the spell's "type" list: (layer NAME) (damage ...) (damageRange ...) (killAround 0|1)
// (fxs ...) the bolt effects, spawned between two points; (awayDistance ...) and (awayTime ...) come
// only as item magic modifiers.

#include <memory>
#include <optional>
#include <string>

#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/spells/magic_effect.h"

class DynamicObject;

class ThunderMagic : public MagicEffect {
public:
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    // The spell aims at an enemy or a point and repeats while the cast button is held.
    bool ReadKeys(ParconCursor& list) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Turns the caster toward the target, or the point without one.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;
    float GetParameter(int kind, int level) override;

    std::optional<std::string> layer;  // the model effect shown on each struck enemy
    LevelScaledValue damage;
    uint8_t killAround = 0;
    LevelScaledValue damageRange;
    FxAttachmentList fxs;  // the bolt
    LevelScaledValue awayDistance, awayTime;

private:
    struct Strike {
        float amount;
        Vec3 source;
        const Vec3* boltOrigin;  // none: no bolt
        Vec3 awayCentre;
        float scale;
        bool targetSpared;
    };
    // The damage first; then, unless the victim is immune or resists fully: the bolt, the layer and
    // the drive with the stun.
    void StrikeVictim(Actor* caster, Actor* victim, float factor, GameObject* target, const Strike& strike);
    void Bolt(Actor* caster, const Vec3& from, const Vec3& to);
};
