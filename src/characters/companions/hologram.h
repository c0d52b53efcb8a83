#pragma once
// The hologram: an illusory copy of an actor that the HOLOGRAM magic effect stands at a point. It
// draws its owner's model with a model effect of its own (in the translucent pass only), draws the
// enemies' attacks, pays for each hit from its owner's mana, strikes back at each attacker, and
// vanishes with its effects when its time is up or the mana cannot pay. It has no definition keys
// and no save chunks of its own, and no kind word: the magic effect constructs it.
//
// The owner is kept by id and looked up in the hologram's location on each use: without a live
// owner a hit only switches the hologram off, and it draws nothing.

#include <cstdint>
#include <memory>

#include "characters/objects/destructible_object.h"
#include "fx/core/fx_attachment.h"

class Actor;
class ModelEffectInstance;

class Hologram : public DestructibleObject {
public:
    Hologram();
    ~Hologram() override;
    Hologram(const Hologram&) = delete;
    Hologram& operator=(const Hologram&) = delete;

    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "HOLOGRAM"; }
    // The destructible object's copy, then lifetime and reflectDamage.
    void CopyFrom(const DynamicObject& other) override;
    // The life step: past its lifetime it vanishes (its effects start where it stands, with an
    // owner) and switches itself off; otherwise its model effect runs on. Then the dynamic object's
    // update.
    void Update() override;
    // The owner's model at the hologram's place, with the hologram's model effect in place of the
    // owner's own; nothing without an owner.
    void Render(int passBits, int arg1, int arg2, int arg3) override;
    // Pays amount x manaPerDamage of the owner's mana (any hit removes it at 0), strikes back at the
    // attacker; no damage taken.
    float TakeDamage(float amount, const Vec3& from, DynamicObject* attacker, uint32_t kindBits,
                     int32_t recoilStrength, int32_t recoilKind) override;
    // Drawn in the translucent pass only, whatever its alpha.
    bool TestContentFlags(int8_t bits) override { return (static_cast<uint8_t>(bits) & 8) != 0; }
    bool IsTransparent() override { return true; }
    // The owner's height; 0 without an owner.
    float GetHeight() override;

    // The three values and a copy of the vanish effects.
    void Setup(float lifetimeSeconds, float reflect, float manaCost, const FxAttachmentList& vanish);
    // Takes the owner (by id) and its sides, stands at the point with radius 0, and runs the model
    // effect of that name over the owner's look. True.
    bool Place(Actor* ownerActor, const Vec3& point, const char* modelEffectName);
    // The owner when it is still in the hologram's location and alive, else none.
    Actor* Owner() const;

    int32_t ownerId = 0;       // the actor it copies; 0 none
    float lifetime = 0.0f;     // seconds
    float reflectDamage = 0.0f;  // dealt back to each attacker
    float elapsed = 0.0f;      // seconds it has stood
    float manaPerDamage = 0.0f;  // owner's mana per point of damage; 0: any hit removes it
    uint8_t damageKind = 0;    // school of the reflected damage (1, 2 or 4)
    std::unique_ptr<ModelEffectInstance> modelEffect;
    FxAttachmentList vanishFx;

private:
    // The vanish effects where it stands, through the owner's location's effect list.
    void Vanish(Actor* owner);
};
