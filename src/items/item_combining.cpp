// What combining ingredient items into an item does to it and costs.

#include <algorithm>
#include <cmath>

#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_prices.h"
#include "items/item_types.h"
#include "items/magic_item.h"
#include "magic/spells/spell.h"

namespace {

// Drops the fraction toward zero: 7.9 becomes 7 and -7.9 becomes -7. Each price term that goes
// through here is cut on its own, so joining two terms can change the total by a point.
int32_t Truncated(float value) { return static_cast<int32_t>(value); }

// How far a book or scroll lowers the target's requirements, per requirement point above the minimum;
// 0 for other magic items and for those without a spell.
float MagicRequirementShare(const Item& ingredient, float level, float targetPrice) {
    // The division by level below relies on the caller, which calls this only when level is not
    // zero.
    const auto* magic = dynamic_cast<const MagicItem*>(&ingredient);
    if (!magic || !magic->spell) return 0.0f;
    const float recordLevel = static_cast<float>(ingredient.baseRecord->requirementLevel);
    const ItemPriceRules& rules = itemPriceRules;
    if (magic->IsBook()) {
        const float base = magic->spell->requireKnow.base;
        // A spell with no knowledge requirement of its own falls back to the record's level. With
        // s at 30 and a target level of 60, half of the target price enters the product.
        const float s = base > 0.0f ? base : recordLevel;
        return rules.modMagicPriceRequire * (s / level * rules.modBookRequire * targetPrice);
    }
    if (magic->IsScroll()) {
        const int16_t scroll = magic->spell->scrollKnowledge;
        const float s = scroll >= 1 ? static_cast<float>(scroll) : recordLevel;
        return s / level * rules.modScrollRequire * targetPrice * rules.modMagicPriceRequire;
    }
    return 0.0f;
}

}  // namespace

// Works on local copies and changes neither the item nor the ingredients. Without a base record it
// returns false, and the outputs then hold the present durability, zero bonuses and a zero price.
bool Item::PreviewCombination(const std::vector<Item*>& ingredients, float* damageBonus, float* currentOut,
                              float* maximumOut, float requirementChanges[kRequirementCount],
                              int16_t propertyIncreases[kItemPropertyCount], int32_t* priceOut) const {
    const ItemPriceRules& rules = itemPriceRules;
    float damage = 0.0f;
    float current = durability.low;
    float maximum = durability.high;
    int32_t price = 0;
    float changes[kRequirementCount] = {};
    int16_t merged[kItemPropertyCount] = {};
    // Captures by reference, so it copies out whatever the locals hold when it is called. Both
    // exits use it, which leaves no output unset.
    const auto write = [&] {
        *damageBonus = damage;
        *currentOut = current;
        *maximumOut = maximum;
        std::copy(changes, changes + kRequirementCount, requirementChanges);
        std::copy(merged, merged + kItemPropertyCount, propertyIncreases);
        *priceOut = price;
    };
    const ItemBaseRecord* record = baseRecord;
    if (!record) {
        write();
        return false;
    }

    const float level = static_cast<float>(record->requirementLevel);
    const float requirements[3] = {static_cast<float>(record->reqStrength), static_cast<float>(record->reqDexterity),
                                   static_cast<float>(record->reqKnowledge)};
    float wear = 0.0f, restore = 0.0f;
    for (auto it = ingredients.rbegin(); it != ingredients.rend(); ++it) {
        const Item* ingredient = *it;
        if (!ingredient || !ingredient->baseRecord) continue;
        // A target of level 0 has nothing to divide by. It gets no damage, durability or
        // requirement effect, but properties, rings and kits below still count.
        if (level != 0.0f) {
            // An ingredient of level 20 put into an item of level 40 has a share of 0.5.
            const float share = static_cast<float>(ingredient->baseRecord->requirementLevel) / level;
            if (ingredient->typeMask & kItemWeapon) {
                damage += share * rules.modWeaponProperty;
                wear += share * rules.modWeaponDurability;
            } else if (ingredient->typeMask & kItemArmour) {
                restore += share * rules.modArmorDurability;
            } else if (ingredient->typeMask & kItemMagic) {
                const float a = MagicRequirementShare(*ingredient, level, static_cast<float>(basePrice));
                for (int i = 0; a != 0.0f && i < 3; ++i) {
                    const float minimum = itemRequirementMinimum[i];
                    if (!(requirements[i] > minimum) || !(minimum - requirementValues[i] < requirements[i])) continue;
                    // The change is negative and accumulates over ingredients, but stops where the
                    // item's own requirement would reach the minimum. With a at 0.1, a record
                    // requirement of 60, a minimum of 20 and a present requirement of 22, the step
                    // is -4 and the limit -2, so -2 is kept.
                    changes[i] = std::max(changes[i] - a * (requirements[i] - minimum), minimum - requirementValues[i]);
                }
            }
        }
        // The best single ingredient counts for each property; values are not added up. Two
        // ingredients with 3 and 5 give 5, and a negative property loses to the initial 0.
        for (int i = 0; i < kItemPropertyCount; ++i) merged[i] = std::max(merged[i], ingredient->properties[i]);
        if (ingredient->typeMask & kItemRing) {
            price += Truncated(static_cast<float>(ingredient->Value()) * rules.ringPriceBonus);
        } else if (ingredient->typeMask & (kItemMedKit | kItemManaKit)) {
            price += Truncated(static_cast<float>(ingredient->Value()) * rules.kitPriceBonus);
        }
    }
    // Up to here the three sums are relative shares; these lines turn them into damage points and
    // durability points of the target.
    damage *= record->propMean;
    restore *= durability.high;
    wear *= durability.high;
    price = -price;  // rings and kits are paid for

    // Wear and restoration cancel out as far as they go.
    const float base = static_cast<float>(record->durability);
    // The references name the two locals, so the lines below change wear and restore themselves.
    // With wear 10 and restore 4, the repair of 4 is charged, wear becomes 6 and restore 0; at
    // most one of them is left above zero.
    float& smaller = wear < restore ? wear : restore;
    float& larger = wear < restore ? restore : wear;
    price += RepairPrice(smaller, base, rules.modPriceRepair);
    larger -= smaller;
    smaller = 0.0f;

    if (wear > 0.0f) {
        maximum -= wear;
        // The surcharge applies only when the maximum hits its lower limit, and it is then charged
        // on the whole remaining wear, not just on the part that was cut off.
        if (maximum < rules.durabilityMin) {
            price += RepairPrice(wear, base, 2.0f * rules.modPriceRepair);
            maximum = rules.durabilityMin;
        }
        current = std::min(current, maximum);
    } else if (restore > 0.0f) {
        // Restoration is spent in stages with different rates. For an item at 30 of 50 with a
        // record durability of 60 and 40 to restore, 20 fills the gap, 10 raises the maximum to
        // 60, and the last 10 raises it to 70; current then equals the maximum.
        const float missing = maximum - current;
        if (restore <= missing) {
            price += RepairPrice(restore, base, rules.modPriceRepair);
            current += restore;
        } else {
            price += RepairPrice(missing, base, rules.modPriceRepair);
            restore -= missing;
            if (base > maximum) {
                const float room = base - maximum;
                const float raised = std::min(room, restore);
                price += RepairPrice(raised, base, rules.modPriceDurability);
                maximum += raised;
                restore -= raised;
            }
            if (restore > 0.0f) {
                price += RepairPrice(restore, base, rules.modPriceDurabilityMore);
                maximum += restore;
            }
            current = maximum;
        }
    }

    if (damage != 0.0f) {
        const float k = typeMod && typeMod->modPriceProp > 0.0f ? typeMod->modPriceProp : 1.0f;
        const float mean = record->propMean;
        // An item already above its record's mean pays more for the same bonus. With a mean of 10,
        // a middle of 12 and a bonus of 4, the ratio is (2 + 12) / 10 = 1.4 before the power is
        // applied.
        const float m = std::max(mean, valueRange.Mid());
        const float q = std::pow((0.5f * damage + m) / mean, rules.modPricePropertyPow);
        price = Truncated(record->PriceDelta(damage) * q * rules.modPriceProperty * k + static_cast<float>(price));
        if (typeMod) price = Truncated(static_cast<float>(price) + q * damage * typeMod->addPriceProp);
        price = Truncated(record->RequirementDelta(damage) * rules.modPriceRequire * k + static_cast<float>(price));
    }

    for (int i = 0; i < 3; ++i) {
        if (changes[i] == 0.0f) continue;
        // Reductions are negative, so the minus sign makes them a cost. The cost grows with how
        // far the record's requirement lies above the minimum.
        price = Truncated(static_cast<float>(price) +
                          -changes[i] * rules.minRequire * (requirements[i] - itemRequirementMinimum[i] + rules.minRequire));
    }

    for (int i = 0; i < kItemPropertyCount; ++i) {
        // Turns the merged value into the increase over what the item has: 8 against 5 leaves 3. A
        // property the record gives no weight cannot be gained.
        merged[i] = record->attrWeights[i] != 0 && merged[i] > properties[i] ? static_cast<int16_t>(merged[i] - properties[i])
                                                                              : int16_t{0};
        price += ItemGenerator::PropertyPrice(i, merged[i]);
    }
    write();
    return true;
}
