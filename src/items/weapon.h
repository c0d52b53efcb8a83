#pragma once
// WEAPON: an item an actor holds in a hand and attacks with. It adds what the holder's attack reads:
// the distances at which the holder attacks, how a hit is spread and divided, whether the attack
// strikes, fires a missile, fires instant shots or casts a spell, a magazine of bullets, the bone
// shots leave from and up to three bonuses (a percentage per bonus code).
//
// Definition keys (after the item's): "animCode" text; "missile" name or inline keys; "magic" path
// [level]; "magic_energy" school names...; "fireBone" bone; "bullets" n; "shots" ((fxs ...)
// (fxsHit ...) (count n)); "range" a b c [d]; "rangeMin"; "multiDamage"; "dispersion" (degrees);
// "changeProb"; "keepProb"; "distFactor"; "far".
// Save chunks (after the item's): "bulC" bullets left, "sb" the bonuses up to the first empty one.

#include <cstdint>
#include <memory>

#include "fx/core/fx_attachment.h"
#include "items/item.h"

class CalBone;
class Missile;
class Spell;

// The instant-shot effects: drawn from the fire point to the hit point (or the end of the shot), and
// started at the hit point. count is kept and copied only.
struct WeaponShots {
    int32_t count = 1;
    FxAttachmentList fxs;
    FxAttachmentList fxsHit;
};

class Weapon : public Item {
public:
    // attackFlags bits; the energy bits 128, 256, 512 make instant-shot hits fire, water or ether damage.
    static constexpr uint32_t kMelee = 1, kRanged = 2, kMagic = 4, kFar = 0x400;
    // Item type group bits that decide the attack mode.
    static constexpr uint32_t kTypeWeapon = 0x40000, kTypeMelee = 0x80000, kTypeShooting = 0x100000;

    Weapon();
    // The missile prototype's model leaves the weapon's model first.
    ~Weapon() override;
    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "WEAPON"; }
    // The copy's magazine is full and its fire bone found again by name in its own model; the
    // generated attack speed comes along too, so a copy attacks as fast as its source.
    void CopyFrom(const DynamicObject& other) override;
    bool ReadDefinition(ParconCursor& cursor) override;
    // "fire_0" as the fire bone when none was named, then the attack mode from the type and keys.
    void OnDefinitionLoaded() override;
    void SaveState(ChunkWriter& writer) override;
    // The bonuses go first when the weapon has a base record: the load rolls nothing new.
    void LoadState(ChunkReader& reader) override;
    bool LoadStateChunk(ChunkReader& reader) override;

    // --- Item's added operations ---
    // The ranges, speed and distance factors from the base record; with flags bit 2 new bonuses.
    bool GenerateProperties(int32_t flags, int32_t magicChance, int32_t minimum, int32_t maximum, float fineLow,
                            float fineHigh) override;
    const int32_t* Bonuses() const override;
    // One line per bonus that has an item magic entry with a bonus text.
    void DescribeBonuses(GUIMemo* memo, uint32_t colour) override;

    // --- The magazine: bullets 0 does not count ---
    bool IsEmpty() const { return bullets >= 1 && bulletsLeft < 1; }
    bool CanReload() const { return bullets >= 1 && bulletsLeft < bullets; }
    void Reload() { bulletsLeft = bullets; }
    // One bullet less; it stops at the lowest count a byte holds, which still reads empty.
    void UseShot();

    // The percentage of the first bonus whose code (low 24 bits) matches; 0 when none does.
    int32_t BonusPercent(uint32_t code) const;
    // Where shots leave the weapon: the fire bone in the world, else the owner's aim point, else the
    // weapon's own position.
    void GetFirePoint(Vec3& out);
    // The item's damage range becomes the spell's fixed damage.
    void ApplyDamageToSpell();

    // --- Fields, in order ---
    uint32_t animCode = 0;             // four characters; the holder's animations for this weapon
    std::unique_ptr<Missile> missile;  // prototype of every missile fired
    std::unique_ptr<Spell> magic;      // cast at each attack
    uint8_t spellLevel = 1;            // 0: the spell's own level
    std::unique_ptr<WeaponShots> shots;
    CalBone* fireBone = nullptr;       // in the weapon's own model
    int8_t bullets = 0;                // magazine size; 0 counts nothing
    int8_t bulletsLeft = 0;
    float rangeMin = 0.0f;             // lower end of the band in which the holder prefers the weapon
    float reach = 0.0f;                // gap within which an attack may begin
    float secondRange = 0.0f;          // kept and copied only
    float hitRange = 0.0f;             // gap within which a hit lands; an instant shot's length
    float attackDistance = 0.0f;       // gap at which the holder starts an attack
    uint32_t attackFlags = 0;
    float multiDamage = 0.0f;          // divides each hit's damage and wear; 0 divides nothing
    float dispersion = 0.0f;           // radians
    uint8_t changeProb = 50, keepProb = 80;  // kept and copied only
    float distFactor = 0.0f;
    float attackSpeedFactor = 1.0f;
    uint32_t bonuses[3] = {0, 0, 0};   // code in the low 24 bits, percentage in the high 8

private:
    void DestroyMissile();
};

// The item as a weapon when it is one, else null.
Weapon* AsWeapon(DynamicObject* object);

// A magic school (FIRE 1, WATER 2, ETHER 4) as its damage and attack flag bit (128, 256, 512); 0 for
// anything else.
uint32_t TargetKindBit(int32_t kind);

// The glow record of a weapon, shared by its copies: effects shown while it is wielded.
struct WeaponGlow {
    static constexpr uint8_t kNone = 0, kAtOnce = 1, kByEvents = 2;  // mode: shown at once, or by events
    uint8_t mode = kNone;
    // Shown on the weapon's own model (its bones), and on the wielder's model at its missile bone.
    std::unique_ptr<FxAttachment> effects[2];
};
