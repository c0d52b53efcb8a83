#pragma once
// Two small magic kinds of the caster's own movement and likeness:
//   TELEPORT  the caster draws a path on the ground and is moved to its end;
//   HOLOGRAM  a hologram of the caster stands at a point, replacing the caster's earlier ones.
//
// Keys inside the spell's "type" list (levelled values as level_scaled_value.h):
//   TELEPORT  none of its own
//   HOLOGRAM  (life ...) (damageFactor ...) (consumption ...) (layer NAME)

#include <optional>
#include <string>

#include "magic/spells/level_scaled_value.h"
#include "magic/spells/magic_effect.h"

class TeleportMagic : public MagicEffect {
public:
    std::unique_ptr<MagicEffect> Clone() const override;
    // The spell is aimed along a path and repeats while held.
    bool ReadKeys(ParconCursor& list) override;
    // Refused while the caster attacks and for no path; with two nodes or more the caster turns
    // toward the second and shows the model effect "blank" for half a second.
    uint8_t CastOnPath(Actor* caster, const SpellPath* path) override;
    // The caster goes idle and stands at the last node; the path is taken over and freed.
    bool ExecuteOnPath(Actor* caster, std::unique_ptr<SpellPath>& path) override;
};

class HologramMagic : public MagicEffect {
public:
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    // The spell is aimed at a point on the walk network.
    bool ReadKeys(ParconCursor& list) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Turns the caster toward the point.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    // Removes the caster's earlier holograms and stands a new one at the point: its life and damage
    // factor (level-scaled) take the bonus, its mana cost per point of damage does not.
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;
    // The damage factor and the life.
    float GetParameter(int kind, int level) override;

    LevelScaledValue life;          // seconds
    LevelScaledValue damageFactor;  // dealt back to each attacker
    LevelScaledValue consumption;   // the caster's mana per point of damage the hologram takes
    std::string layerName;          // the model effect of the hologram's look
};
