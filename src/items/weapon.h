#pragma once
// WEAPON: an item an actor holds in a hand and attacks with. Stand-in until the weapon class lands:
// the values the holder's attack reads beyond the item's weapon fields, the magazine and the bonuses.
//
// Definition keys (after the item's): "range" a b c [d]; "rangeMin"; "multiDamage"; "dispersion"
// (degrees); "distFactor"; "bullets"; "shots" ((fxs ...) (fxsHit ...)); "far".

#include <cstdint>
#include <memory>

#include "fx/fx_attachment.h"
#include "items/item.h"

class Missile;
class Spell;

// The instant-shot effects: drawn from the fire point to the hit point (or the end of the shot), and
// started at the hit point.
struct WeaponShots {
    FxAttachmentList fxs;
    FxAttachmentList fxsHit;
};

class Weapon : public Item {
public:
    // Attack mode bits of weaponFlags; the energy bits 128, 256, 512 ride along as damage kinds.
    static constexpr uint32_t kMelee = 1, kRanged = 2, kMagic = 4, kFar = 0x400;

    Weapon();
    ~Weapon() override;
    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "WEAPON"; }
    void CopyFrom(const DynamicObject& other) override;
    bool ReadDefinition(ParconCursor& cursor) override;
    void OnDefinitionLoaded() override;

    // The magazine: bullets 0 does not count.
    bool IsEmpty() const { return bullets >= 1 && bulletsLeft < 1; }
    bool CanReload() const { return bullets >= 1 && bulletsLeft < bullets; }
    void Reload() { bulletsLeft = bullets; }
    void UseShot() {
        if (bullets != 0) --bulletsLeft;
    }
    // The percentage of the first bonus whose code (low 24 bits) matches; 0 when none does.
    int32_t BonusPercent(uint32_t code) const;
    // Where shots leave the weapon: the owner's aim point, or the weapon's own position without owner.
    void GetFirePoint(Vec3& out);

    std::unique_ptr<Missile> missile;  // prototype of every missile fired
    std::unique_ptr<Spell> magic;      // cast at each attack
    uint8_t spellLevel = 1;
    std::unique_ptr<WeaponShots> shots;
    int8_t bullets = 0, bulletsLeft = 0;
    float dispersion = 0.0f;           // radians
    float distFactor = 0.0f;
    float attackSpeedFactor = 1.0f;
    uint32_t bonuses[3] = {0, 0, 0};   // code in the low 24 bits, percentage in the high 8
};

// The item as a weapon when it is one, else null.
Weapon* AsWeapon(DynamicObject* object);

// Stand-in until the weapon class lands: the glow record of a weapon, shared by its copies.
struct WeaponGlow {
    static constexpr uint8_t kNone = 0, kAtOnce = 1, kByEvents = 2;  // mode: shown at once, or by events
    uint8_t mode = kNone;
    // Shown on the weapon's own model (its bones), and on the wielder's model at its missile bone.
    std::unique_ptr<FxAttachment> effects[2];
};
