#pragma once
// The numbers of one cast, handed by a spell to the object that delivers them later (a missile, a
// ground missile, a mana shield): damage, a slow-down, effects, a model effect ("layer"), an order
// to walk away, recoil, life, secondary missiles and poison, each group present or not. It is a
// saved magic callback of class "ump", so it travels with the object that holds it.

#include <cstdint>
#include <memory>
#include <string>

#include "fx/core/fx_attachment.h"
#include "magic/spells/magic_callback.h"

class Missile;

// MagicHitRecord::flags: the groups present.
enum : uint32_t {
    kHitDamage = 0x001,
    kHitMotion = 0x002,
    kHitEffects = 0x004,
    kHitLayer = 0x008,
    kHitAway = 0x010,
    kHitRecoil = 0x020,
    kHitGenerator = 0x100,
    kHitPoison = 0x200,
    kHitElement = 0x400,
};

class MagicHitRecord : public MagicCallback {
public:
    MagicHitRecord();
    ~MagicHitRecord() override;
    MagicHitRecord(const MagicHitRecord&) = delete;
    MagicHitRecord& operator=(const MagicHitRecord&) = delete;

    // "cbtp", then "type" and each present group (see the .cpp for the chunk list).
    void WriteState(ChunkWriter& writer) override;
    // One chunk; a group read back sets its flag again.
    void ReadChunk(ChunkReader& reader) override;

    std::unique_ptr<MagicHitRecord> Clone() const;
    // Every field; the generator missile and the effect list are cloned.
    void CopyFrom(const MagicHitRecord& other);

    // Each setter ORs its group's flag.
    void SetMotion(float time, float speed, float value);
    void SetDamage(float amount);
    // The effect list becomes clones of the list (shared with SetPoison: the later call wins).
    void SetFx(const FxAttachmentList& list);
    void SetAway(float range, float distance, float time);
    // Nothing at all without a name.
    void SetLayer(float time, const char* name);
    // Nothing for strength 0.
    void SetRecoil(float strength);
    // A clone of the missile when one is given.
    void SetGenerator(Missile* missile, float quantity, float range, float scale);
    void SetPoison(float damage, float time, const FxAttachmentList& list);
    void SetElement(uint8_t school);
    // The immunity bits victims are tested against; no flag.
    void SetActionFlags(uint8_t flags) { immunityFlags = flags; }

    uint32_t flags = 0;
    float damage = 0.0f;
    float poisonDamage = 0.0f;
    float damageRange = 0.0f;  // radius of the hit routine's search around the object hit
    float motionSpeed = 0.0f;
    float motionTime = 0.0f;   // seconds the motion factor holds
    float layerTime = 0.0f;
    float poisonTime = 0.0f;
    float motionValue = 0.0f;  // the factor (0..1) the victim is slowed to
    float life = 0.0f;         // life of the object that carries the record
    float generatorQuantity = 0.0f;
    float generatorRange = 0.0f;
    float generatorScale = 0.0f;
    std::unique_ptr<Missile> generatorMissile;  // prototype of the secondary missiles
    float recoil = 0.0f;
    std::string layerName;     // empty: none
    uint8_t element = 0;       // the cast's school: 1 fire, 2 water, 4 ether
    uint8_t immunityFlags = 0; // the magic effect's action flags
    FxAttachmentList effects;  // started on victims
    float awayRange = 0.0f, awayDistance = 0.0f, awayTime = 0.0f;
    int32_t ownerId = 0;       // the caster; 0 none
};
