#pragma once
// MANA_SHIELD: a shield on the caster that pays the damage it takes out of its mana (consumption:
// mana per point of damage) and can answer every actor that hurts it with damage, a slowed motion,
// effects, a model effect layer and a drive away. The shield itself lives in the actor; the kind
// raises it and hands the actor a hit record with the handler ManaShieldHit (hit_effects.h).
//
// Keys inside the spell's "type" list (levelled values as level_scaled_value.h, attachment lists as
// fx_attachment.h):
//   (consumption ...) (fxManaShield ...)                 the shield and its effects on the caster
//   (damage ...) (motion (speed ...) (motion ...) (time ...)) (fxs ...) (layer (layer NAME) (time ...))
//   (away WORD)                                         the answers; the away values come only from
//                                                       item magic ("ARAN", "ADIS", "ATIM")

#include <cstdint>
#include <optional>
#include <string>

#include "fx/core/fx_attachment.h"
#include "magic/spells/hit_effects.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/spells/magic_effect.h"

struct ParconList;

class ManaShieldMagic : public MagicEffect {
public:
    // parts: the answers given to an attacker.
    enum : uint16_t { kPartDamage = 0x01, kPartMotion = 0x02, kPartEffects = 0x04, kPartLayer = 0x08, kPartAway = 0x10,
                     kAnyPart = kPartDamage | kPartMotion | kPartEffects | kPartLayer | kPartAway };

    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Raises the shield at once; refused while the same spell's shield is up. Another shield ends.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;
    // Damage; the slow time (the motion time).
    float GetParameter(int kind, int level) override;

    uint16_t parts = 0;
    LevelScaledValue motionTime, layerTime, motionSpeed, motionValue, consumption, damage;
    LevelScaledValue awayRange, awayDistance, awayTime;
    FxAttachmentList fxManaShield;  // on the caster while the shield is up
    FxAttachmentList fxs;           // started on the attacker
    std::optional<std::string> layer;

private:
    // Warns, naming the key's file and line, when the consumption is below 0 at a level of the spell.
    void WarnOfNegativeConsumption(const ParconList& key) const;
    void ReadLayer(ParconCursor& keyList);
    void ReadMotion(ParconCursor& keyList);
};
