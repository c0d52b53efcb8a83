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

#include "magic/level_scaled_value.h"
#include "magic/magic_effect.h"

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
