#pragma once
// HEALING: the caster, or one of its two helpers, is back at full hit points at once, with the
// spell's "fxObject" effects and the model effect "heal" on the one healed.
//
// Key inside the spell's "type" list: (helper N): 1 heals the helper of the first slot, 2 the helper
// of the second, any other number the caster.

#include <cstdint>

#include "magic/spells/magic_effect.h"

class HealingMagic : public MagicEffect {
public:
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Done at once, or refused when there is nobody to heal or nothing is missing.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;

    int32_t helper = 0;
};
