// What the actor's wielded weapon shows: its glow effects (on the weapon's model and at the actor's
// missile bone) and the streak that follows its blade, with the actor's overrides of the dynamic
// object's effect drawing, stepping and stopping that carry the streak.
//
// A glow effect is shown by attaching a fresh instance of the record's definition to the model and
// hidden by stopping and switching it off, so the model's next effect update removes it; the
// attachments are found again by their names, since the weapon's model may have left the actor's
// model tree by the time the glow goes off.

#include <memory>

#include "characters/actor/actor.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/fx_attachment.h"
#include "items/item.h"
#include "items/weapon.h"
#include "magic/missiles/streak_effect.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "world/location/location.h"

namespace {

// The attachment names of the two glow effects.
const char* const kGlowNames[2] = {"weapon glow", "weapon glow at the missile bone"};

bool EndGlowRecord(AttachedFx* record, uint32_t which) {
    if (record->name != kGlowNames[which]) return false;
    if (record->instance) record->instance->SetOff(true);
    return true;
}

bool EndGlowRecordOnNode(AttachedFx* record, void* which) {
    return EndGlowRecord(record, *static_cast<uint32_t*>(which));
}

// On the actor (its own effects and its model tree) and on the node, which may hang elsewhere by now.
void HideGlow(Actor& actor, ModelNode* node, uint32_t which) {
    actor.StopFxIf(EndGlowRecord, which);
    if (node) node->StopFxIf(EndGlowRecordOnNode, &which);
}

// A new instance of the definition on the node: at the given bone, else on the definition's bones
// (without any, on the actor itself).
void ShowGlow(Actor& actor, const FxAttachment* definition, ModelNode* node, CalBone* at, uint32_t which) {
    if (!definition || !definition->libraryEntry || !node) return;
    CalBone* first = at;
    CalBone* second = nullptr;
    if (!at && !definition->ResolveBones(node->instance, &first, &second, nullptr, nullptr)) return;
    std::unique_ptr<EffectInstance> instance = definition->libraryEntry->Instantiate();
    if (!instance) return;
    AttachedFx* record = actor.AttachFx(instance.release(), node, first, second, definition->count, 0);
    if (!record) return;
    record->rotationFlags = definition->rotationFlags;
    record->rotation = definition->rotation;
    record->SetName(kGlowNames[which]);
}

// Each channel 40 % of the way toward 255; the alpha byte kept.
uint32_t BrightenedForTrail(uint32_t colour) {
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFFu;
        out |= static_cast<uint32_t>(static_cast<float>(c) + static_cast<float>(255u - c) * 0.4f) << shift;
    }
    return out;
}

StreakEffect* TrailStreak(const BladeTrail* trail) {
    return trail && trail->instance ? dynamic_cast<StreakEffect*>(trail->instance->effect.get()) : nullptr;
}

}  // namespace

BladeTrail::~BladeTrail() { delete instance; }

// --- Weapon glow ---

void Actor::UpdateWeaponGlow() {
    WeaponGlowOff();
    if (!wieldedWeapon || !wieldedWeapon->glow || wieldedWeapon->glow->mode == WeaponGlow::kNone) return;
    weaponGlow = wieldedWeapon->glow;
    weaponGlowWanted = weaponGlow->mode == WeaponGlow::kByEvents ? 0 : 1;
    SetWeaponGlow(weaponGlowWanted);
}

void Actor::WeaponGlowOff() {
    SetWeaponGlow(0);
    weaponGlow.reset();
    weaponGlowShown = 0;
}

void Actor::SetWeaponGlow(uint8_t bits) {
    if (!weaponGlow || bits == weaponGlowShown) return;
    const uint8_t changed = bits ^ weaponGlowShown;
    ModelNode* weaponModel = wieldedWeapon ? wieldedWeapon->model : nullptr;
    if ((changed & 1) && weaponModel && weaponGlow->effects[0]) {
        if (bits & 1) {
            ShowGlow(*this, weaponGlow->effects[0].get(), weaponModel, nullptr, 0);
        } else {
            HideGlow(*this, weaponModel, 0);
        }
    }
    if ((changed & 2) && missileBone && weaponGlow->effects[1]) {
        if (bits & 2) {
            ShowGlow(*this, weaponGlow->effects[1].get(), model, missileBone, 1);
        } else {
            HideGlow(*this, nullptr, 1);
        }
    }
    weaponGlowShown = bits;
}

// --- Blade trail ---

void Actor::CreateBladeTrail() {
    DestroyBladeTrail();
    ModelNode* node = wieldedWeapon ? wieldedWeapon->model : nullptr;
    if (!node || !node->instance) return;
    CalBone* tip = nullptr;
    // Only a weapon that strikes wants a blade's trail, and misses its bones.
    const Weapon* weapon = AsWeapon(wieldedWeapon);
    CalBone* base = weapon && (weapon->attackFlags & Weapon::kMelee) ? FindBoneOrReport(node, "blade_0", &tip, 1)
                                                                     : node->instance->FindBone("blade_0", &tip, 1);
    if (!base || !tip) return;
    bladeTrail = std::make_unique<BladeTrail>();
    bladeTrail->node = node;
    bladeTrail->bones[0] = base;
    bladeTrail->bones[1] = tip;
    bladeTrail->instance = new EffectInstance;
    bladeTrail->instance->SetEffect(std::make_unique<StreakEffect>());
    bladeTrail->instance->ownerObject = this;
}

void Actor::DestroyBladeTrail() { bladeTrail.reset(); }

// --- The dynamic object's effects, and the trail after them ---

void Actor::CollectDrawnFx(std::vector<GameObject*>& drawList) {
    DynamicObject::CollectDrawnFx(drawList);
    StreakEffect* streak = TrailStreak(bladeTrail.get());
    if (!streak || !streak->IsFading()) return;
    const uint32_t light = location ? location->ambientColour.packed : 0xFFFFFFFFu;
    streak->baseColour = streak->tipColour = BrightenedForTrail(light);
    drawList.push_back(bladeTrail->instance);
}

void Actor::UpdateFx() {
    DynamicObject::UpdateFx();
    StreakEffect* streak = TrailStreak(bladeTrail.get());
    if (!streak || !streak->IsRunning()) return;
    streak->Update();
    // The bones' places under the world matrix of the object at the root of the model tree.
    const Mat34* top = model && model->parent && model->GetRootOwner() ? model->GetRootOwner()->GetWorldMatrix()
                                                                         : GetWorldMatrix();
    Mat34 base = *top;
    Mat34 tip = *top;
    bladeTrail->node->GetBoneWorldMatrix(base, bladeTrail->bones[0]);
    bladeTrail->node->GetBoneWorldMatrix(tip, bladeTrail->bones[1]);
    bladeTrail->instance->SetPosition(base.pos);
    bladeTrail->instance->SetEndPosition(tip.pos);
}

void Actor::StopFxByFlags(uint32_t mask) {
    DynamicObject::StopFxByFlags(mask);
    if (bladeTrail && bladeTrail->instance) bladeTrail->instance->Stop();
}
