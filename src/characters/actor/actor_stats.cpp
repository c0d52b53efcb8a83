// The actor's attribute sums from weapon and equipment, the main attributes, armour, requirements,
// attribute points and the setters of the maxima.

#include <cmath>

#include "characters/actor/actor.h"
#include "characters/ai/balance.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/item_types.h"
#include "world/location/location.h"

// Turns base attributes, rings, hand items and armour into the actor's effective figures. An
// item's record is added slot by slot into the shared attributeSums; RecomputeStats rebuilds these
// from zero when statsChanged is set, then derives attributes, armour and maxima. Attribute asks
// for that rebuild itself, while the checks and the setters of base maxima use whatever the last
// one left.
void AddAttributeRecord(int16_t* sum, const int16_t* record) {
    for (int i = 0; i < kAttributeRecordSize; ++i) sum[i] = static_cast<int16_t>(sum[i] + record[i]);
}

void Actor::RecomputeStats() {
    if (!statsChanged) return;
    ApplyRequirementBonusSkill();
    int16_t* sum = attributeSums;
    for (int i = 0; i < kAttributeRecordSize; ++i) sum[i] = 0;
    // A natural weapon counts here; an equipped one counts with the hands below.
    if (wieldedWeapon && !(wieldedWeapon->placeFlags & kPlaceEquipped))
        AddAttributeRecord(sum, wieldedWeapon->properties);
    for (Item* ring : rings)
        if (ring && !ring->IsBroken()) AddAttributeRecord(sum, ring->properties);
    // The four attributes must be set before the loop below, because MeetsRequirements compares
    // against them. Rings have been counted by then; head, trunk and hand items have not.
    const int all = sum[kAttrAllAttributes];
    attributes[kStrength] = static_cast<int16_t>(baseAttributes[kStrength] + sum[kAttrStrength] + all);
    attributes[kDexterity] = static_cast<int16_t>(baseAttributes[kDexterity] + sum[kAttrDexterity] + all);
    attributes[kKnowledge] = static_cast<int16_t>(baseAttributes[kKnowledge] + sum[kAttrMagic] + all);
    attributes[kVitality] = static_cast<int16_t>(baseAttributes[kVitality] + sum[kAttrVitality] + all);
    armourLow = armourHigh = 0;
    // A hand set outside 0 and 1 means that nothing held in the hands counts.
    Item* const* hands = activeHandSet >= 0 && activeHandSet < 2 ? handSets[activeHandSet] : nullptr;
    Item* worn[4] = {headItem, trunkItem, hands ? hands[0] : nullptr, hands ? hands[1] : nullptr};
    // A two-handed item sits in both hands: it counts once.
    if (worn[3] == worn[2]) worn[3] = nullptr;
    for (Item* item : worn) {
        if (!item || item->IsBroken() || !MeetsRequirements(item)) continue;
        AddAttributeRecord(sum, item->properties);
        if (item->typeMask & kItemTypeArmour) {
            // Rounded down per item, not on the total: 2.7 and 3.6 give 5.
            armourLow += static_cast<int32_t>(std::floor(item->valueRange.low));
            armourHigh += static_cast<int32_t>(std::floor(item->valueRange.high));
        }
    }
    SetMaxHitPoints(sum[kAttrLife] + baseMaxHitPoints);
    SetMaxMana(sum[kAttrMana] + baseMaxMana);
    // The armour sum is a percentage on top: 10 armour with a sum of 25 gives 12.5, cut to 12.
    if (sum[kAttrArmour] != 0) {
        const double percent = sum[kAttrArmour] * 0.01;
        armourLow = static_cast<int32_t>(armourLow + armourLow * percent);
        armourHigh = static_cast<int32_t>(armourHigh + armourHigh * percent);
    }
    // The factor is the balance value raised to the armour, so no armour gives 1.
    armourFactors[0] = std::pow(gameBalance.armour, static_cast<float>(armourLow));
    armourFactors[1] = std::pow(gameBalance.armour, static_cast<float>(armourHigh));
    statsChanged = 0;
}

float Actor::Attribute(int index, float defaultValue) {
    RecomputeStats();
    if (index < 0 || index >= kAttributeRecordSize) return defaultValue;
    // A sum of zero counts as absent and also yields the default.
    return attributeSums[index] != 0 ? static_cast<float>(attributeSums[index]) : defaultValue;
}

// Must not call RecomputeStats: it runs inside that rebuild while statsChanged is still set, and
// would recurse without end.
bool Actor::MeetsRequirements(const Item* item) {
    if (IsDead() || !item) return false;
    for (int i = 2; i >= 0; --i)
        if (item->requirements[i] > attributes[i]) return false;
    return true;
}

bool Actor::AttributeAtLeast(int index, int value) {
    if (IsDead() || index < 0 || index > 3) return false;
    return value <= attributes[index];
}

bool Actor::SpendAttributePoint(int index) {
    if (freePoints < 1 || index < 0 || index > 3) return false;
    ++baseAttributes[index];
    --freePoints;
    statsChanged = 1;
    // Rebuilt at once, so the caller reads the new figures on return.
    RecomputeStats();
    RecomputeLevelStats();
    return true;
}

void Actor::SetBaseMaxHitPoints(float value) {
    baseMaxHitPoints = value;
    SetMaxHitPoints(attributeSums[kAttrLife] + baseMaxHitPoints);
}

void Actor::SetMana(float value) {
    const float before = mana;
    mana = value < 0.0f ? 0.0f : value > maxMana ? maxMana : value;
    Location* where = GetLocation();
    if (!where || where->hero != this) return;
    // With a maximum of 100 and the shield up, falling from 25 to 15 plays the alert; rising from
    // 15 to 18 neither plays nor stops it.
    if (mana == 0.0f || mana >= 0.2f * maxMana) gameSession.StopManaAlert();
    else if (mana < before && manaShieldRatio != 0.0f) gameSession.PlayManaAlert();
}

namespace {

// A full reserve follows its new maximum; any other is only cut down to it.
void SetReserveMaximum(float& value, float& maximum, float newMaximum) {
    // Half a point of slack counts as full: 99.7 of 100 becomes 120 when the maximum rises to 120,
    // while 80 stays 80.
    if (std::fabs(value - maximum) >= 0.5f) {
        maximum = newMaximum;
        if (value > maximum) value = maximum;
    } else {
        maximum = newMaximum;
        value = newMaximum;
    }
}

}  // namespace

void Actor::SetMaxMana(float value) { SetReserveMaximum(mana, maxMana, value); }

void Actor::SetBaseMaxMana(float value) {
    baseMaxMana = value;
    SetMaxMana(baseMaxMana + attributeSums[kAttrMana]);
}

void Actor::SetMaxStamina(float value) { SetReserveMaximum(stamina, maxStamina, value); }

void Actor::AddBelief(float seconds) {
    if (maxBelief == 0.0f) return;
    // The amount is a share of the maximum: 0.1 with a maximum of 50 adds 5, and a negative value
    // takes away.
    belief += seconds * maxBelief;
    belief = belief < 0.0f ? 0.0f : belief > maxBelief ? maxBelief : belief;
}
