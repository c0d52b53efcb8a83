// The hero's per-frame regeneration of hit points, mana, belief and stamina, and the movement speed
// factor its skills give.

#include <algorithm>

#include "characters/companions/hero.h"
#include "app/shell/frame_loop.h"
#include "game/session/game_session.h"
#include "magic/skills/skill.h"
#include "magic/skills/skill_logic.h"
#include "world/location/location.h"

namespace {

// Below this share of its maximum the stamina counts as exhausted, and rest refills it at least to it.
constexpr float kExhaustedShare = 0.12f;
constexpr float kTiredShare = 0.32f;
// Running, or walking while exhausted, costs this many points per second.
constexpr float kRunCost = 6.0f;
constexpr uint32_t kManaHooks = 0x2008, kStaminaHooks = 0x80, kSpeedHooks = 0x20000;

}  // namespace

bool Hero::InCutscene() const { return location && location->cutsceneBlend > 0.0f; }

bool Hero::IsResting() const { return location && (InCutscene() || location->IsVillage()); }

void Hero::Update() {
    Actor::Update();
    Regenerate(static_cast<float>(frameTime));
}

void Hero::Update(bool full) {
    Actor::Update(full);
    if (IsDead()) return;
    float factor = 1.0f;
    HookedSkills(this, kSpeedHooks, this).Walk([&factor](Skill* skill) { Skill::CallFactorHook(skill, &factor); });
    SetSpeedFactor(factor);
}

void Hero::Regenerate(float seconds) {
    if (IsDead()) return;
    const float lifeRecovery = Attribute(kAttrLifeRecovery, 0.0f);
    const float hpRate = lifeRecovery != 0.0f ? hpRecovery * (1.0f + 0.01f * lifeRecovery) : hpRecovery;
    // The plain setter: regaining life is no hit, so it neither reaches the low-life event nor
    // starts or stops the hit-point alert.
    DestructibleObject::SetHitPoints(std::min(maxHitPoints, hitPoints + hpRate * maxHitPoints * seconds));

    float manaRate = Attribute(kAttrManaRecovery, 0.0f) * manaRecovery;
    float beliefRate = beliefRecovery;
    HookedSkills(this, kManaHooks, this).Walk([&](Skill* skill) {
        float value = 0.0f;
        if (Skill::CallRegenerationHookC(skill, &value)) manaRate += value * manaRecovery;
        value = 0.0f;
        if (Skill::CallRegenerationHookA(skill, &value)) beliefRate += value * beliefRecovery;
    });
    if (manaRate != 0.0f) SetMana(std::min(maxMana, mana + manaRate * maxMana * seconds));
    AddBelief(beliefRate * seconds);

    if (maxStamina <= 0.0f) return;
    const float ratio = stamina / maxStamina;
    const bool resting = IsResting();
    float delta = 0.0f;
    if (resting && ratio < kExhaustedShare) {
        stamina = kExhaustedShare * maxStamina;
    } else if (!resting && ((actionState & kActionRunning) || ((actionState & kActionWalking) && exhausted))) {
        delta = -kRunCost * seconds;
        HookedSkills(this, kStaminaHooks, this).Walk([&delta](Skill* skill) { Skill::CallRegenerationHookB(skill, &delta); });
    } else {
        delta = maxStamina * staminaRecovery * seconds;
        if (ratio < kExhaustedShare) delta *= 0.5f;
        else if (ratio < kTiredShare) delta *= 0.7f;
        if (!(actionState & (kActionIdle | kActionBoring))) delta *= 0.3f;
    }
    if (gameSession.cheatNoDamage && location &&
        (location->hero == this || (master && location->hero == master)))
        stamina = maxStamina;
    stamina = std::clamp(stamina + delta, 0.0f, maxStamina);
    const uint8_t nowExhausted = stamina / maxStamina < kExhaustedShare ? 1 : 0;
    if (nowExhausted != exhausted) {
        exhausted = nowExhausted;
        UpdateRunMode();
    }
}
