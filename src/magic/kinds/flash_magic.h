#pragma once
// Four magic kinds that strike every enemy around a centre:
//   FLASH      a flash around the caster throws the enemies back and stuns them;
//   ICEFLASH   a lasting area field at the aimed point, the enemies around it driven away and stunned
//              (when an item magic gives the away distance);
//   DAM_FLASH  a lasting electric field at the aimed point;
//   CALL       the enemies around the aimed point walk to it and stand stunned.
// The shared rules (bonus, resistance, sweep, drive and stun) are in magic_sweep.h.
//
// Keys inside the spell's "type" list (levelled values as level_scaled_value.h, attachment lists as
// fx_attachment.h):
//   FLASH      (damageRange ...) (fxsFlash ...)
//   ICEFLASH   (damageRange ...) (flashTime ...) (magicTime ...) (motionSpeed ...) (damage ...)
//              (recoil ...) (layer NAME) (fxsFlash ...) (fxsMagic ...); its away distance and stun time
//              come only from the item magic tags "ADIS" and "ATIM"
//   DAM_FLASH  (effect FX PATH [PATH ...]) or (effect MODEL PATH), (fxsMagic ...), (damageRange ...)
//              (damage ...) (life ...) (magicTime ...) (motionSpeed ...)
//   CALL       (range ...) (fxsActor ...) (fxsPoint ...)

#include <memory>
#include <optional>
#include <string>

#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/spells/magic_effect.h"

class LevelObject;

class FlashMagic : public MagicEffect {
public:
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    bool ReadKey(ParconCursor& keyList) override;
    uint8_t Cast(Actor*, GameObject*, const Vec3*) override { return kCastAnimGround; }
    // Throws the enemies around the caster back and stuns them; the radius has no bonus.
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;

    LevelScaledValue damageRange;
    float currentRange = 0.0f;
    FxAttachmentList fxsFlash;  // started on the caster
};

class IceFlashMagic : public MagicEffect {
public:
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    bool ReadKey(ParconCursor& keyList) override;
    uint8_t Cast(Actor*, GameObject*, const Vec3*) override { return kCastAnimGround; }
    // An area field at the point; the living enemies around it are driven away and stunned.
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
    void SetFixedDamage(float first, float second) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;
    // Damage per second; the slow time only for the spell code "icf"; the range.
    float GetParameter(int kind, int level) override;

    LevelScaledValue damageRange, flashTime, magicTime, motionSpeed, damage, recoil, awayDistance, awayTime;
    float currentRange = 0.0f;
    std::optional<std::string> layer;  // the model effect the field shows on those it touches
    FxAttachmentList fxsFlash;         // started on the caster
    FxAttachmentList fxsMagic;         // handed to the field
};

class DamFlashMagic : public MagicEffect {
public:
    DamFlashMagic();
    ~DamFlashMagic() override;
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    bool ReadKey(ParconCursor& keyList) override;
    uint8_t Cast(Actor*, GameObject*, const Vec3*) override { return kCastAnimGround; }
    // An electric field at the point, unless a field there claims it already.
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
    void SetFixedDamage(float first, float second) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;

    LevelScaledValue damageRange, damage, life, magicTime, motionSpeed;
    std::unique_ptr<LevelObject> effect;  // a DevFx or PlacedModel cloned into each field; none
    FxAttachmentList fxsMagic;            // copied into each field

private:
    void ReadEffect(ParconCursor& keyList);
};

class CallMagic : public MagicEffect {
public:
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    // The spell is aimed at a point on the walk network.
    bool ReadKeys(ParconCursor& list) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Turns the caster toward the point.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    // The enemies around the point walk to its nearest walkable point and stand stunned meanwhile.
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
    // The spell's effects at the point ("fxPos") take 1.4 times the range.
    void TuneEffects(int listIndex, Effect* target) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;
    float GetParameter(int kind, int level) override;

    FxAttachmentList fxsPoint;  // spawned at the call point
    FxAttachmentList fxsActor;  // started on each called enemy
    float currentRange = 0.0f;
    LevelScaledValue range;
};
