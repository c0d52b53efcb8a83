#pragma once
// The GROUND_MISSILE kind: a path spell. The caster draws a path on the ground; each execution
// clones the kind's ground missile, sends it along the path and gives it a hit callback ("phgm")
// holding this cast's MagicHitRecord and the handler "OnMagicGroundMissileHit".
//
// Keys inside the spell's "type" list (levelled values as level_scaled_value.h):
//   (missile PATH) or (missile (key ...) ...)   the ground missile: a "GROUNDMISSILE" definition
//   (damage ...) (damageRange ...) (recoil ...) (life ...)
//   (layer (layer NAME) (time ...))  (motion (speed ...) (motion ...) (time ...))
//   (fxs ...)   effects started on what the missile touches
//   (away WORD) the away order; its values come only from item magic ("ARAN", "ADIS", "ATIM")

#include <cstdint>
#include <memory>
#include <string>

#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/spells/magic_effect.h"

class GroundMissile;

// GroundMissileMagic::paramFlags: the parameters given.
enum : uint16_t {
    kGroundDamage = 0x01,
    kGroundMotion = 0x02,
    kGroundEffects = 0x04,
    kGroundLayer = 0x08,
    kGroundAway = 0x10,
    kGroundRecoil = 0x20,
    kGroundLife = 0x40,
    kGroundDamageRange = 0x80,
};

class GroundMissileMagic : public MagicEffect {
public:
    GroundMissileMagic();
    ~GroundMissileMagic() override;

    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    // The spell aims at a path and repeats.
    bool ReadKeys(ParconCursor& list) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Refused while the caster attacks; otherwise it turns toward the path's second node and plays
    // "magic_ground".
    uint8_t CastOnPath(Actor* caster, const SpellPath* path) override;
    // Sends a clone of the ground missile along the path, which it takes over. False (the path
    // stays with the spell, nothing sent) without a missile, when the clone fails or when the
    // missile cannot follow the path.
    bool ExecuteOnPath(Actor* caster, std::unique_ptr<SpellPath>& path) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;
    float GetParameter(int kind, int level) override;

    uint16_t paramFlags = 0;
    std::string layerName;  // empty: none
    FxAttachmentList effects;
    LevelScaledValue damage, damageRange, motionTime, layerTime, motionSpeed, motionValue, recoil, life;
    LevelScaledValue awayRange, awayDistance, awayTime;
    std::unique_ptr<GroundMissile> prototype;

private:
    void ReadMissile(ParconCursor& keyList);
};
