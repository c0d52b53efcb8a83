/*
 * Runs a decoy that borrows nearly everything from a living owner, found anew by id through
 * Owner() on each use. Setup supplies the numbers and vanish effects, and Place binds the owner,
 * the position and the model effect. From then on Update counts the time down, Render draws the
 * owner's model at the decoy's position, and TakeDamage charges the owner's mana and strikes back.
 * Each of these must cope with the owner being gone.
 */
#include "characters/companions/hologram.h"

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "fx/core/effect_list.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "models/effects/model_effect_instance.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_node.h"
#include "world/location/location.h"

namespace {

constexpr int kWholeTree = 0x3F;  // the model tree's pass value for models and layers together

}  // namespace

Hologram::Hologram() {
    kindMask |= kKindHologramBit;
    contentFlags = 0;
}

Hologram::~Hologram() = default;

GameObject* Hologram::Clone() {
    auto* copy = new Hologram;
    copy->CopyFrom(*this);
    return copy;
}

void Hologram::CopyFrom(const DynamicObject& other) {
    DestructibleObject::CopyFrom(other);
    const auto* source = dynamic_cast<const Hologram*>(&other);
    // The owner, mana price, vanish effects and model effect are not copied; Setup and Place
    // supply them.
    if (!source) return;
    lifetime = source->lifetime;
    reflectDamage = source->reflectDamage;
}

void Hologram::Setup(float lifetimeSeconds, float reflect, float manaCost, const FxAttachmentList& vanish) {
    lifetime = lifetimeSeconds;
    reflectDamage = reflect;
    manaPerDamage = manaCost;
    FxAttachment::CopyList(vanishFx, vanish, nullptr);
}

bool Hologram::Place(Actor* ownerActor, const Vec3& point, const char* modelEffectName) {
    if (ownerActor) {
        ownerId = ownerActor->id;
        // The owner's sides are added to those already set, not put in their place.
        SetSide(GetSide() | ownerActor->GetSide());
    }
    SetRadius(0.0f);
    PlaceAt(nullptr, nullptr, point);
    // The old effect goes first, so a null or unknown name leaves none: Update then has nothing to
    // advance and Render passes null.
    modelEffect.reset();
    if (ModelEffectDefinition* definition = modelEffectName ? modelEffectLibrary.Find(modelEffectName) : nullptr) {
        modelEffect = std::make_unique<ModelEffectInstance>();
        modelEffect->definition = definition;
    }
    return true;
}

Actor* Hologram::Owner() const {
    if (ownerId == 0 || !location || !location->dynamicObjects) return nullptr;
    Actor* owner = AsActor(location->dynamicObjects->FindById(ownerId, kKindActorBit));
    // A dead owner counts as none, so its mana is no longer charged.
    return owner && !owner->IsDead() ? owner : nullptr;
}

void Hologram::Vanish(Actor* owner) {
    Location* where = owner ? owner->location : nullptr;
    if (where && where->effects)
        where->effects->SpawnAttachments(vanishFx, position, nullptr, nullptr, nullptr, 0, nullptr);
}

void Hologram::Update() {
    const float dt = static_cast<float>(frameTime);
    elapsed += dt;
    // The comparison is strict: with a lifetime of 5 it still stands at exactly 5.0 seconds. The
    // base update below runs even in the step that switches it off.
    if (elapsed > lifetime) {
        Vanish(Owner());
        SetOff(true);
    } else if (modelEffect) {
        modelEffect->Advance(dt);
    }
    DynamicObject::Update();
}

void Hologram::Render(int /*passBits*/, int /*arg1*/, int /*arg2*/, int /*arg3*/) {
    Actor* owner = Owner();
    ModelNode* look = owner ? owner->model : nullptr;
    if (!look) return;
    Mat34 world;
    // Scaled as the owner draws itself: uniformly by its first scale component.
    const float uniform[3] = {owner->scale.x, owner->scale.x, owner->scale.x};
    look->BuildMatrix(world, position, owner->direction, owner->upVector, uniform);
    // The owner's own running effect would win over the hologram's for the root node.
    ModelEffectInstance* ownEffect = look->currentEffect;
    // The model node belongs to the owner, so its effect is only set aside for this draw and must
    // be put back afterwards, or the owner would lose it.
    look->currentEffect = nullptr;
    // Drawn only in the translucent pass, the hologram shows the whole tree there: model and layers.
    look->Render(world, kWholeTree, 0, 1.0f, modelEffect.get(), 1.0f, false, owner->UsesRealTimeLights());
    look->currentEffect = ownEffect;
}

float Hologram::TakeDamage(float amount, const Vec3& /*from*/, DynamicObject* attacker, uint32_t /*kindBits*/,
                           int32_t /*recoilStrength*/, int32_t /*recoilKind*/) {
    Actor* owner = Owner();
    // Without its owner nothing pays for the hit and nothing strikes back.
    if (!owner) {
        SetOff(true);
        return 0.0f;
    }
    if (manaPerDamage != 0.0f) {
        const float cost = amount * manaPerDamage;
        // At 0.5 mana per point a hit of 10 costs 5: an owner with 20 keeps 15, while one with
        // exactly 5 drops to 0 and the hologram goes.
        if (cost >= owner->mana) {
            owner->SetMana(0.0f);
            SetOff(true);
        } else {
            owner->SetMana(owner->mana - cost);
        }
    } else {
        Vanish(owner);
        SetOff(true);
    }
    // Also reached by the hit that removes the hologram, so that one is answered too. The damage
    // is dealt in the owner's name, with the owner's level and OFF; a hit without an attacker, or
    // from the hologram itself, gets no answer.
    if (attacker && attacker != this) {
        DealDamage(attacker, DamageHit{.amount = reflectDamage,
                                       .from = nullptr,
                                       .attacker = owner,
                                       .damageFlags = TargetKindBit(damageKind),
                                       .recoilStrength = 0,
                                       .recoilKind = 0,
                                       .attackerLevel = owner->CommanderLevel(),
                                       .attackValue = owner->fightOff,
                                       .falloff = 0.0f});
    }
    // The damage taken is reported as 0 because the owner's mana, not hit points, has paid.
    return 0.0f;
}

float Hologram::GetHeight() {
    Actor* owner = Owner();
    return owner ? owner->GetHeight() : 0.0f;
}
