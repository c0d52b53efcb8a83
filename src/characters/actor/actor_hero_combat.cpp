// The hero's weapon bonuses, requirements with its bonuses, level-up and kill experience.

#include "characters/companions/hero.h"
#include "characters/ai/level_scaling.h"
#include "game/session/game_session.h"
#include "foundation/math/float_to_int.h"
#include "items/item.h"
#include "items/weapon.h"
#include "world/location/location.h"

bool Hero::HasWeapon() {
    // A natural weapon is the hero's own, listed apart from its items: handed back it would be carried
    // or lie on the ground while the list still holds it, and be deleted twice.
    if (wieldedWeapon && NaturalWeaponIndex(wieldedWeapon) < 0 && !MeetsRequirements(wieldedWeapon)) {
        Item* refused = wieldedWeapon;
        WieldSelectedNatural();
        // Into the bag, or dropped when the bag cannot take it: both take it out of the hand, also
        // when no natural weapon took its place.
        TakeItem(refused, true);
    }
    return Actor::HasWeapon();
}

float Hero::AttackSpeedFactor() {
    if (InCutscene()) {
        const Weapon* weapon = AsWeapon(wieldedWeapon);
        return weapon ? weapon->attackSpeedFactor : 1.0f;
    }
    return Actor::AttackSpeedFactor() * (currentBonus ? currentBonus->speedFactor : 1.0f);
}

float Hero::SpellSpeedFactor() { return InCutscene() ? 1.0f : Actor::SpellSpeedFactor(); }

float Hero::AttackDamage(DynamicObject* target) {
    float damage = Actor::AttackDamage(target);
    if (gameSession.cheatDamageFactor != 0.0f) damage *= gameSession.cheatDamageFactor;
    return currentBonus ? damage * currentBonus->damageFactor : damage;
}

float Hero::MinAttackDamage() { return Actor::MinAttackDamage() + (currentBonus ? currentBonus->damageAdd : 0.0f); }

float Hero::MaxAttackDamage() { return Actor::MaxAttackDamage() + (currentBonus ? currentBonus->damageAdd : 0.0f); }

bool Hero::MeetsRequirements(const Item* item) {
    if (!item || item->IsBroken()) return false;
    for (int i = 0; i < 3; ++i)
        if (attributes[i] + requirementBonuses[i] < item->requirements[i]) return false;
    return true;
}

bool Hero::AttributeAtLeast(int index, int value) {
    if (index < 0 || index > 3) return false;
    return attributes[index] + requirementBonuses[index] >= value;
}

void Hero::OnLevelUp(int32_t levels) {
    Actor::OnLevelUp(levels);
    freeSkillPoints += levels;
    if (location && location->hero == this) location->ShowTimedText("msg.newLevel", true, false, 2.0f);
}

void Hero::OnKill(DynamicObject* victim) {
    if (IsDead()) return;
    Actor::OnKill(victim);
    Actor* killed = AsActor(victim);
    const int32_t gained = GainKillExperience(killed);
    // The location's death handling already counts a victim with its own experience value above 1;
    // counting it here too would raise the running total twice for one kill.
    if (killed && killed->points <= 1)
        levelScaling.previousExperience = DoubleToInt32(static_cast<double>(levelScaling.previousExperience) + gained);
}
