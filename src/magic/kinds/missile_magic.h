#pragma once
// MISSILE: spells that shoot magic missiles from the caster's weapon point: one missile at the
// target point, or a fan of bullets around it, and before that, when asked, a ring of generator
// missiles around the caster. Each launched missile may carry a MagicHitRecord with this cast's
// numbers; when it hits, OnMagicMissileHit slows, marks, pushes back and poisons the enemies there,
// sends the others away and scatters secondary missiles.
//
// Keys inside the spell's "type" list (values are level-scaled): (missile PATH | inline definition)
// (bulletsCount ...) (shotAround ...) (damage ...) (damageRange ...) (life ...) (recoil ...)
// (layer (layer NAME) (time ...)) (motion (speed ...) (motion ...) (time ...)) (fxs ...)
// (MissGen (missile PATH | inline) (range ...) (quantity ...) (scale ...)) (bonusFxScale A B)
// (poison (damage ...) (time ...) (fxs ...)); the away values come only as item magic modifiers.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/math/vector.h"
#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/spells/magic_effect.h"

class Actor;
class DynamicObject;
class MagicCallback;
class MagicHitRecord;
class Missile;

// MissileMagic::paramFlags: the parameters the definition gave.
enum : int16_t {
    kMissileDamage = 0x001,
    kMissileMotion = 0x002,
    kMissileEffects = 0x004,
    kMissileLayer = 0x008,
    kMissileAway = 0x010,
    kMissileRecoil = 0x020,
    kMissileLife = 0x040,
    kMissileDamageRange = 0x080,
    kMissileGenerator = 0x100,
    kMissilePoison = 0x200,
    kMissileAnyParameter = 0x3FF,
};

class MissileMagic : public MagicEffect {
public:
    MissileMagic();
    ~MissileMagic() override;

    std::unique_ptr<MagicEffect> Clone() const override;
    // Both prototypes and the effect list are cloned.
    void CopyFrom(const MagicEffect& other) override;
    // The spell aims at an enemy or a point and repeats while the cast button is held.
    bool ReadKeys(ParconCursor& list) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Turns the caster toward the point; during an attack it launches at once, else it waits for
    // "magic_fire". Refused without a missile prototype.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    // The ring, then the fan or the single missile; false only when the single missile does not leave.
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
    // Modifier 2 of the caster's effects (list 0) is the spell's effect scale.
    void TuneEffects(int listIndex, Effect* effect) override;
    void SetFixedDamage(float first, float second) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;
    // Damage (2) and slow time (16).
    float GetParameter(int kind, int level) override;

    std::unique_ptr<Missile> missilePrototype;    // every bullet and single missile is a copy
    std::unique_ptr<Missile> generatorPrototype;  // the ring and the secondary missiles
    int16_t paramFlags = 0;
    std::string layerName;  // empty: none
    FxAttachmentList effects;  // started on victims and given to poison
    LevelScaledValue damage, damageRange, time, layerTime, motionSpeed, motionValue, recoil, life;
    LevelScaledValue generatorQuantity, bulletsCount, generatorRange, generatorScale;
    LevelScaledValue poisonDamage, poisonTime, shotAround;
    float bonusFxScale[2] = {0.0f, 0.0f};  // kept and copied; nothing reads them
    LevelScaledValue awayRange, awayTime, awayDistance;

private:
    // Which launch a record is for: motion time, layer time and poison are scaled by the bonus
    // for the ring and the single missile, not for the fan.
    enum class Column { kRing, kFan, kSingle };
    struct Volley {
        Actor* caster;
        int level;
        float bonus;
        Vec3 from;
    };

    void ReadPrototype(ParconCursor& cursor, std::unique_ptr<Missile>& slot);
    void ReadGenerator(ParconCursor& keyList);
    // The clone's damage, range and life, and its record when any parameter was given.
    void Equip(Missile& shot, const Volley& volley, Column column);
    // Hooks, launch and hand-over to the caster's location; the missile, or none (the copy
    // discarded) when it does not leave.
    Missile* Launch(std::unique_ptr<Missile> shot, const Volley& volley, const Vec3& to, DynamicObject* target);
    void Ring(const Volley& volley, int count, GameObject* target);
    void Fan(const Volley& volley, int count, const Vec3& point);

    bool ringReported = false;  // a ring without a generator is logged once
};

// "OnMagicMissileHit": what a missile carrying a hit record ("ump") does where it hits (hit: the
// actor met, none for the ground or a wall). A parameter of any other class counts as no record.
void OnMagicMissileHit(Actor* owner, Actor* hit, const Vec3& point, MagicCallback* record);
