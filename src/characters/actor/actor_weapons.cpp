// The actor's natural weapons, the choice among them by distance, wielding and unwielding, and the
// wear of the hero's weapon and armour.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/balance.h"
#include "characters/companions/hero_tag.h"
#include "foundation/math/random.h"
#include "items/item.h"
#include "items/item_prices.h"
#include "items/item_types.h"
#include "items/weapon.h"
#include "magic/skills/skill.h"
#include "magic/skills/skill_logic.h"
#include "world/location/location.h"

namespace {

// The wear after the wearer's own skills of the wear hook kind have scaled it.
float ScaledBySkills(Actor& actor, float wear) {
    // The lambda holds wear by reference, so when several skills hook in, each one scales the
    // value the previous one left.
    HookedSkills(&actor, Skill::kHookWear, &actor).Walk([&wear](Skill* skill) { Skill::CallWearHook(skill, &wear); });
    return wear;
}

void WearDown(Item* item, float amount) {
    // The lower bound of 0 keeps an item that is hit again after wearing out from going negative;
    // the maximum in durability.high is untouched.
    item->durability.low = std::max(0.0f, item->durability.low - amount);
}

// A natural weapon's animation code and reach; 0 for an item that is no weapon.
uint32_t AnimCodeOf(Item* item) {
    const Weapon* weapon = AsWeapon(item);
    return weapon ? weapon->animCode : 0;
}

float WeaponReachOf(Item* item) {
    const Weapon* weapon = AsWeapon(item);
    return weapon ? weapon->reach : 0.0f;
}

}  // namespace

// --- Natural weapons ---

void Actor::AddNaturalWeapon(Item* weapon) {
    // The actor owns the weapon from here on: ClearNaturalWeapons deletes it. The first weapon
    // added is selected and wielded at once, while later ones only join the list.
    if (!weapon) return;
    naturalWeapons.Append(weapon);
    weapon->SetOwner(this);
    if (!selectedNaturalWeapon) {
        selectedNaturalWeapon = weapon;
        WieldSelectedNatural();
    }
}

Item* Actor::NaturalWeapon(int32_t index) const {
    if (naturalWeapons.count == 0) return nullptr;
    // An index outside the list falls back to the first weapon, so index 5 among three weapons
    // gives weapon 0. Null comes back only for an empty list.
    return index >= 0 && index < naturalWeapons.count ? naturalWeapons[index] : naturalWeapons[0];
}

int32_t Actor::NaturalWeaponIndex(const DynamicObject* weapon) const {
    const auto* item = dynamic_cast<const Item*>(weapon);
    if (!item || !item->IsWeapon()) return -1;
    for (int32_t i = 0; i < naturalWeapons.count; ++i)
        if (naturalWeapons[i] == item) return i;
    return -1;
}

void Actor::ClearNaturalWeapons() {
    for (int32_t i = naturalWeapons.count - 1; i >= 0; --i) {
        Item* weapon = naturalWeapons[i];
        // The weapon in hand must be released before the delete below, or wieldedWeapon would
        // point at freed memory.
        if (weapon == wieldedWeapon) {
            DetachItemModel(weapon);
            // The glow and the trail point into the weapon, which goes now.
            WeaponGlowOff();
            wieldedWeapon = nullptr;
            DestroyBladeTrail();
        }
        weapon->ClearOwner(this);
        weapon->placeFlags = 0;
        delete weapon;
    }
    naturalWeapons.Clear();
    selectedNaturalWeapon = nullptr;
}

void Actor::SetNaturalWeapons(Item* const* weapons, int32_t count, Item* selected) {
    // The old weapons are deleted before the new ones are cloned, so the array must not hold this
    // actor's own natural weapons. The caller keeps its originals.
    ClearNaturalWeapons();
    for (int32_t i = 0; i < count; ++i) {
        auto* clone = dynamic_cast<Item*>(weapons[i]->Clone());
        if (!clone) continue;
        clone->SetOwner(this);
        naturalWeapons.Append(clone);
        // The selection is given as an original and translated to its clone. If it is null or not
        // in the array, nothing is selected and the final call wields nothing.
        if (weapons[i] == selected) selectedNaturalWeapon = clone;
    }
    WieldSelectedNatural();
}

void Actor::SortNaturalWeapons() {
    // Items that are no weapons count as reach 0 and come first. Equal reaches keep their order,
    // but indices obtained earlier from NaturalWeaponIndex may no longer fit.
    std::stable_sort(naturalWeapons.begin(), naturalWeapons.end(),
                     [](Item* a, Item* b) { return WeaponReachOf(a) < WeaponReachOf(b); });
}

void Actor::WieldSelectedNatural() {
    if (selectedNaturalWeapon) SwitchWeapon(selectedNaturalWeapon, 0.0f, -1);
}

bool Actor::HasWeapon() {
    if (wieldedWeapon) return true;
    // The query has a side effect: an empty-handed actor takes up its selected natural weapon. It
    // still answers false when none is selected or the animation lock stops the switch.
    WieldSelectedNatural();
    return wieldedWeapon != nullptr;
}

Item* Actor::ChooseNaturalWeapon(float distance) {
    if (naturalWeapons.count < 2) return nullptr;
    // A preferred code wins whatever the distance. If no weapon carries it, the preference is
    // dropped and this and later choices go by distance.
    if (preferredWeaponTag != 0) {
        for (Item* weapon : naturalWeapons)
            if (AnimCodeOf(weapon) == preferredWeaponTag) return weapon;
        preferredWeaponTag = 0;
    }
    if (distance < 0.0f) distance = 0.0f;
    std::vector<Item*> candidates;
    int bestCategory = -1;
    float bestCloseness = 0.0f;
    for (Item* item : naturalWeapons) {
        static const Weapon kNone;
        const Weapon* weapon = AsWeapon(item) ? AsWeapon(item) : &kNone;
        int category = 0;
        // Being inside the weapon's range ranks highest, being beyond its hitRange next, and
        // everything else last. Ties go to the range whose middle is nearest: at distance 80,
        // ranges 0 to 100 and 50 to 250 both fit, their middles 50 and 150 are 30 and 70 away, and
        // the first wins.
        if (weapon->rangeMin <= distance && distance <= weapon->reach) {
            category = 2;
        } else if (distance > weapon->hitRange) {
            category = 1;
        }
        const float middle = weapon->rangeMin + (weapon->reach - weapon->rangeMin) * 0.5f;
        const float closeness = std::fabs(middle - distance);
        // A better weapon empties the list and then passes the equality test below, so it is added
        // there. The first item always beats the starting category of -1.
        if (category > bestCategory || (category == bestCategory && closeness < bestCloseness)) {
            candidates.clear();
            bestCategory = category;
            bestCloseness = closeness;
        }
        if (category == bestCategory && closeness == bestCloseness) candidates.push_back(item);
    }
    if (candidates.size() == 1) return candidates[0];
    return candidates[RandomInt(0, static_cast<int32_t>(candidates.size()) - 1)];
}

bool Actor::PickWeaponForDistance(float distance) {
    // Only a selected natural weapon in hand is exchanged; an equipped item or an empty hand is
    // left alone.
    if (!wieldedWeapon || wieldedWeapon != selectedNaturalWeapon) return false;
    if (preferredWeaponTag != 0 && AnimCodeOf(selectedNaturalWeapon) == preferredWeaponTag) return false;
    Item* weapon = ChooseNaturalWeapon(distance);
    if (!weapon || weapon == selectedNaturalWeapon) return false;
    // The switch must come before the new selection is stored: SwitchWeapon recognises the old
    // natural weapon by selectedNaturalWeapon and would otherwise send it through Unequip.
    SwitchWeapon(weapon, 0.2f, -1);
    selectedNaturalWeapon = weapon;
    return true;
}

bool Actor::SetPreferredWeaponTag(uint32_t tag) {
    preferredWeaponTag = tag;
    // The distance of 10 matters only when the tag is 0 or no natural weapon carries it. The
    // result tells whether the weapon changed, not whether the tag was accepted.
    return PickWeaponForDistance(10.0f);
}

bool Actor::SetPreferredWeaponName(const char* name) {
    if (!name || std::strcmp(name, "<DEFAULT>") == 0) return SetPreferredWeaponTag(0);
    return SetPreferredWeaponTag(MakeTag(name, 4));
}

// --- Wielding ---

void Actor::SwitchWeapon(Item* item, float blend, int32_t weaponTagBefore) {
    if (animationLock || !item) return;
    if (wieldedWeapon) {
        // The old code has to be read now, because Unwield sets weaponTag to 0 before WieldWith
        // compares the two.
        if (weaponTagBefore == -1) weaponTagBefore = static_cast<int32_t>(weaponTag);
        if (item == wieldedWeapon) return;
        Item* old = wieldedWeapon;
        if (old == selectedNaturalWeapon) {
            DetachItemModel(old);
        } else {
            Unequip(old, true, false);
        }
    }
    WieldWith(item, AttachItemModel(item), blend, weaponTagBefore);
    statsChanged = 1;
}

void Actor::Wield(Item* weapon, CatchSet* catchSet) {
    // No replay is asked for here, since WieldWith decides on it once the new weapon's code is
    // known.
    Unwield(nullptr, false);
    wieldedWeapon = weapon;
    CreateBladeTrail();
    const CatchEntry* missile = catchSet ? catchSet->Find("missile") : nullptr;
    missileBone = missile ? missile->bone : nullptr;
    UpdateWeaponGlow();
    weaponTag = AnimCodeOf(weapon);
    RefreshWeaponAnimations();
    OnWeaponChanged();
}

void Actor::WieldWith(Item* weapon, CatchSet* catchSet, float blend, int32_t weaponTagBefore) {
    if (!weapon || weapon == wieldedWeapon) return;
    Wield(weapon, catchSet);
    // A weapon with the same animation code as the one before it leaves the running animation
    // undisturbed.
    if (animationLock || weaponTagBefore == static_cast<int32_t>(weaponTag)) return;
    Replay(blend);
    // The next bore time is drawn from 5 to 25 percent of boreFrequency, so a frequency of 200
    // gives 10 to 50.
    nextBoreTime = RandomWhole(0.05f * boreFrequency, 0.25f * boreFrequency);
}

void Actor::Unwield(Item* weapon, bool replay) {
    // Null means whatever is in hand; naming a weapon that is not wielded changes nothing.
    if (!wieldedWeapon || (weapon && weapon != wieldedWeapon)) return;
    WeaponGlowOff();
    missileBone = nullptr;
    wieldedWeapon = nullptr;
    DestroyBladeTrail();
    animationBits |= kHasBore;
    weaponTag = 0;
    // Under the animation lock the weapon's links are still cleared, but neither the replay nor
    // the change notice follows.
    if (animationLock) return;
    if (replay) Replay(0.1f);
    OnWeaponChanged();
}

void Actor::DropWielded() {
    Item* weapon = wieldedWeapon;
    // The selected natural weapon is refused because the naturalWeapons list owns it and would
    // delete it again.
    if (!weapon || weapon == selectedNaturalWeapon) return;
    RemoveItem(weapon, true);
    delete weapon;
}

// --- Wear ---

namespace {

// Only the hero's gear wears: a creature's or a helper's stays whole, and a creature, whose main
// attributes are 0, would otherwise find its own items unusable and drop them at the first hit.
bool Wears(Actor& actor) { return actor.location && actor.location->hero == &actor; }

}  // namespace

void Actor::WearWeapon(DynamicObject* target) {
    if (!Wears(*this)) return;
    Item* weapon = wieldedWeapon;
    // A maximum durability of 0 marks an item that does not wear.
    if (!weapon || weapon->durability.high == 0.0f || weapon == selectedNaturalWeapon) return;
    const Weapon* held = AsWeapon(weapon);
    if (held && (held->attackFlags & Weapon::kRanged) && !target) return;
    const ItemWearSettings& settings = itemWearParameters;
    float wear = settings.weapon;
    if (target) {
        Actor* victim = AsActor(target);
        const float level = victim ? static_cast<float>(victim->GetLevel()) : 0.0f;
        // A victim of level 10 with a weaponPlusLevel of 0.1 and a weapon setting of 1 gives a
        // wear of 2; a target that is no actor counts as level 0.
        wear = level * settings.weaponPlusLevel + settings.weapon;
        auto* destructible = dynamic_cast<DestructibleObject*>(target);
        if (destructible && destructible->dropClass != 0 && destructible->dropClass < kDropClassCount)
            wear *= gameBalance.expMod[destructible->dropClass];
    }
    // The wear is shared out over multiple damage and hit events: 6 with a multiDamage of 2 and 3
    // events becomes 1. The tests for 0 prevent a division by zero.
    if (held && held->multiDamage != 0.0f) wear /= held->multiDamage;
    if (hitEventCount != 0.0f) wear /= hitEventCount;
    wear = ScaledBySkills(*this, wear);
    const float factor = (weapon->typeMask & kItemShooting) ? settings.weaponShot : settings.weaponHit;
    WearDown(weapon, weapon->ApplyPercentReduction(wear) * factor);
}

void Actor::WearArmour(DynamicObject* /*attacker*/, float damage) {
    if (!Wears(*this)) return;
    const ItemWearSettings& settings = itemWearParameters;
    const float wear = ScaledBySkills(*this, settings.armour * damage);
    // An item the actor may no longer use leaves its place in CheckItemUsable and is not worn.
    auto wears = [this](Item* item) { return item && item->durability.high > 0.0f && CheckItemUsable(item); };
    if (wears(trunkItem)) WearDown(trunkItem, trunkItem->ApplyPercentReduction(wear * settings.armourArmour));
    if (wears(headItem)) WearDown(headItem, headItem->ApplyPercentReduction(wear * settings.armourHelmet));
    // Without an active hand set the index would be negative and read outside handSets.
    if (ActiveHandSet() < 0) return;
    auto shield = [&wears](Item* item) { return item && (item->typeMask & kItemArmour) && wears(item); };
    Item* left = handSets[activeHandSet][0];
    // At most one shield wears per hit: the left hand is tried first, and the right only if the
    // left holds no armour that wears.
    Item* hand = shield(left) ? left : (shield(handSets[activeHandSet][1]) ? handSets[activeHandSet][1] : nullptr);
    if (hand) WearDown(hand, hand->ApplyPercentReduction(wear * settings.armourShield));
}
