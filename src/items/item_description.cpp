// The tooltip lines an item writes into a memo: name, properties, damage or armour, durability,
// requirements, prices and the combine bonus. Every text is a localisation key; a missing key drops
// its line. Localised texts that carry numbers are formatted through the checked formatter, so a
// text whose conversions do not fit is shown as it stands.

#include <cmath>
#include <string>

#include "characters/actor/actor.h"
#include "foundation/text/checked_format.h"
#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_window.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "screens/repair_cost.h"

namespace {

constexpr size_t kLineLimit = 1023;

const char* Text(const char* key) { return localStrings.Get(key); }

void AddLine(GUIMemo* memo, const std::string& text, uint32_t colour, GUIImage* image = nullptr) {
    memo->AddText(text.c_str(), colour, true, true, image, 0.0f);
}

// "key value" with the key's text; no line without the text.
void AddValueLine(GUIMemo* memo, const char* key, int32_t value, uint32_t colour) {
    const char* text = Text(key);
    if (!text) return;
    AddLine(memo, std::string(text) + " " + std::to_string(value), colour);
}

}  // namespace

// Returns the memo's picture for a rise or a fall, or null for no change, which AddLine takes as
// no picture. The asker string, window name and memo name joined by a dot, tells the lookup who
// wanted the image.
GUIImage* Item::ChangeImage(GUIMemo* memo, int change) {
    if (!memo || change == 0) return nullptr;
    const std::string asker = (memo->ownerWindow ? memo->ownerWindow->name + "." : "") + memo->name;
    return memo->images.FindOrReport(change > 0 ? "+" : "-", asker);
}

// Calls the single-part version once per set bit, lowest first, so line order follows bit order
// and not the caller's. Flags of 37 (1 + 4 + 32) write the name, the damage or armour line and the
// buying price.
void Item::DescribeAllProperties(GUIMemo* memo, uint32_t flags) {
    for (uint32_t bit = 1; bit <= 4096; bit <<= 1)
        if (flags & bit) DescribeProperties(memo, bit);
}

// Here part must be exactly one bit. A combined value such as 3 matches no case and goes to the
// base class, so masks have to come through DescribeAllProperties.
void Item::DescribeProperties(GUIMemo* memo, uint32_t part) {
    if (!memo) return;
    const auto priceColour = [this](int32_t amount) { return IsAffordable(amount) ? kColourPrice : kColourCannotPay; };
    switch (part) {
        case 1: {
            const char* name = GetName();
            if (!name) return;
            // A pile of gold keeps its amount in the low end of its value range, where CreateGold
            // puts it, so the name line can show it in brackets.
            if ((typeMask & kItemGold) && valueRange.low != 0.0f) {
                AddLine(memo, std::string(name) + "  [" + std::to_string(static_cast<int32_t>(valueRange.low)) + "]",
                        kColourPlainName);
            } else if (BaseRecordFlag()) {
                AddLine(memo, name, kColourUnique);
            } else {
                // A name counts as plain only when the item has no positive property value and no
                // name of its own.
                const bool plain = propertyValue <= 0 && nameOverride.empty();
                AddLine(memo, name, plain ? kColourPlainName : kColourMagicName);
            }
            return;
        }
        case 2:
            if (reserved) {
                if (const char* text = Text("itemProp.reserved")) AddLine(memo, text, kColourReserved);
            }
            // Ends the part here, so the unique mark, bonuses and property lines stay hidden until
            // the item is identified. The reserved line above is still shown.
            if (unidentified) {
                if (const char* text = Text("itemProp.unidentified")) AddLine(memo, text, kColourProperty);
                return;
            }
            if (BaseRecordFlag()) {
                if (const char* text = Text("itemProp.unique")) AddLine(memo, text, kColourUnique);
            }
            DescribeBonuses(memo, kColourBonus);
            DescribePropertyLines(memo, properties, kColourProperty, nullptr, nullptr, 0);
            return;
        case 4: DescribeDamage(memo, 0.0f, kColourRange); return;
        case 8: DescribeDurability(memo, 0.0f, 0.0f, kColourDurability); return;
        case 16: {
            // The values the equip check compares: the hero's current attributes and its
            // requirement reductions.
            Actor* hero = AsActor(gameSession.GetHero());
            // Without a hero the attributes are null, and the requirement line is then drawn as
            // not met.
            DescribeRequirements(memo, requirements, hero ? hero->attributes : nullptr,
                                 hero ? hero->RequirementBonuses() : nullptr, false);
            return;
        }
        case 32:
            if (Price() > 0) AddValueLine(memo, "itemProp.buyValue", Price(), priceColour(Price()));
            return;
        case 64:
            if (SellPrice() > 0) AddValueLine(memo, "itemProp.sellValue", SellPrice(), kColourPrice);
            return;
        case 128: {
            float reached = 0.0f;
            int32_t cost = 0;
            const Actor* trade = TradeInfo();
            // Without a trade partner record the cost is worked out for 0 gold. The call fills in
            // the durability reached and its cost; a cost of zero or less writes no line.
            RepairCost(this, trade ? trade->gold : 0, &reached, &cost, 1);
            if (cost <= 0) return;
            std::string text;
            // Compares rounded values because those are what the player reads. A result that
            // rounds to the same number as the maximum uses the plain text, and any other names
            // the durability it reaches.
            if (RoundToInt(reached) == RoundToInt(durability.high)) {
                const char* value = Text("itemRepair.value");
                if (!value) return;
                text = value;
            } else {
                const char* format = Text("itemRepair.valueTo");
                if (!format) return;
                text = CheckedFormat(kLineLimit, format, RoundToInt(reached));
            }
            AddLine(memo, text + " " + std::to_string(cost), priceColour(cost));
            return;
        }
        case 256:
            if (unidentified) AddValueLine(memo, "itemProp.identValue", kIdentifyPrice, priceColour(kIdentifyPrice));
            return;
        case 512:
            if (!reserved) AddValueLine(memo, "itemProp.reserveValue", ReservePrice(), priceColour(ReservePrice()));
            return;
        case 1024: DescribeCombineBonus(memo, kItemWeapon); return;
        case 2048: DescribeCombineBonus(memo, kItemArmour); return;
        default: DynamicObject::DescribeProperties(memo, part); return;
    }
}

// Shows each property as value plus delta; delta and flags may both be null. A value of 5 with a
// delta of 3 is written as 8 with the plus picture. A property whose sum is 0 is skipped unless
// its flag is set, and then it takes the flag colour.
void Item::DescribePropertyLines(GUIMemo* memo, const int16_t* values, uint32_t colour, const int16_t* delta,
                                 const uint8_t* flags, uint32_t flagColour) {
    for (int i = 0; i < kItemPropertyCount; ++i) {
        const int32_t value = values[i] + (delta ? delta[i] : 0);
        if (value == 0 && !(flags && flags[i])) continue;
        std::string line;
        if (!ItemGenerator::PropertyText(&line, i, value)) continue;
        const char* text = line.c_str();
        if (value != 0) {
            AddLine(memo, text, colour, value != values[i] ? ChangeImage(memo, 1) : nullptr);
        } else {
            AddLine(memo, text, flagColour);
        }
    }
}

// The returned word is part of a localisation key, so it must match the key's spelling and is not
// shown itself. Null means the item has no range line.
const char* Item::RangeKindName() const {
    if (typeMask & kItemWeapon) return "DAMAGE";
    if (typeMask & kItemArmour) return "ARMOUR";
    return nullptr;
}

std::string Item::FormatRangeLine(float delta) const {
    const char* kind = RangeKindName();
    if (valueRange.low == 0.0f || !kind) return {};
    // Both ends move down by the same small amount, so the test for two distinct values below is
    // not affected.
    const float low = delta + valueRange.low - 0.0001f, high = delta + valueRange.high - 0.0001f;
    const std::string lowText = FormatFixed(low, 1, true), highText = FormatFixed(high, 1, true);
    std::string key = std::string("itemProp.") + kind;
    const bool two = std::fabs(high - low) > 0.0001f;
    // A range of 3 to 7 on a weapon looks up "itemProp.DAMAGE2" and passes two numbers; 5 to 5
    // looks up "itemProp.DAMAGE" and passes one. The numbers go in as ready strings, so the
    // localised text needs string conversions.
    if (two) key += "2";
    const char* format = Text(key.c_str());
    if (!format) return {};
    return two ? CheckedFormat(kLineLimit, format, lowText.c_str(), highText.c_str())
               : CheckedFormat(kLineLimit, format, lowText.c_str());
}

void Item::DescribeDamage(GUIMemo* memo, float delta, uint32_t colour) {
    const std::string text = FormatRangeLine(delta);
    if (!text.empty()) AddLine(memo, text, colour, delta != 0.0f ? ChangeImage(memo, 1) : nullptr);
}

// An empty result means no line. A maximum of 0 marks an item without durability and is tested
// first, so such an item is not reported as destroyed. The destroyed pointer may be null.
std::string Item::FormatDurability(float current, float maximum, bool compare, bool* destroyed) const {
    if (destroyed) *destroyed = false;
    if (maximum == 0.0f) return {};
    if (current <= 0.0f) {
        if (destroyed) *destroyed = true;
        const char* text = Text("itemProp.destroyed");
        return text ? text : "";
    }
    const char* format = Text("itemProp.durablity");
    if (!format) return {};
    std::string text = CheckedFormat(kLineLimit, format, RoundToInt(current), RoundToInt(maximum));
    // When a preview rounds to the numbers the item already shows, the line would look unchanged,
    // so a note is added. Going from 40.2 to 40.4 of 50 reads 40 of 50 both times.
    if (compare && RoundToInt(current) == RoundToInt(durability.low) &&
        RoundToInt(maximum) == RoundToInt(durability.high)) {
        if (const char* slight = Text("gui.itemComb.slightChange")) text += std::string(" (") + slight + ")";
    }
    return text;
}

// A newMaximum of 0 means there is no preview, and the item's own durability is shown without a
// change picture.
void Item::DescribeDurability(GUIMemo* memo, float newCurrent, float newMaximum, uint32_t colour) {
    int change = 0;
    if (newMaximum != 0.0f) {
        const float maxStep = newMaximum - durability.high;
        // A lower maximum counts as a loss even if current rises. Going from 30/50 to 45/50 gives
        // a plus, and 30/50 to 40/45 a minus; differences within 0.001 are taken as rounding
        // noise.
        if (maxStep >= -0.001f && newCurrent - durability.low > 0.001f) change = 1;
        else if (maxStep < -0.001f) change = -1;
    }
    const bool given = newMaximum != 0.0f;
    bool destroyed = false;
    const std::string text = FormatDurability(given ? newCurrent : durability.low, given ? newMaximum : durability.high,
                                              given, &destroyed);
    if (text.empty()) return;
    if (destroyed) {
        AddLine(memo, text, kColourBad);
    } else {
        AddLine(memo, text, colour, ChangeImage(memo, change));
    }
}

// Joins the requirements into one line with a single colour, so one unmet attribute colours the
// whole line. The values may be a preview; they are compared with the item's own requirements to
// find a change.
void Item::DescribeRequirements(GUIMemo* memo, const int16_t* values, const int16_t* heroAttributes,
                                const int16_t* reductions, bool compare) {
    bool met = heroAttributes != nullptr;
    bool changed = false;
    bool shown = false;
    std::string line;
    for (int i = 0; i < kRequirementCount; ++i) {
        const int32_t requirement = values[i];
        // Tested before the minimum check, so a requirement that drops to the minimum and leaves
        // the line still counts as a change.
        if (requirement != requirements[i]) changed = true;
        if (requirement <= itemRequirementMinimum[i]) continue;
        if (heroAttributes && heroAttributes[i] < requirement) {
            // The attribute plus its reduction must reach the requirement. An attribute of 42 with
            // a reduction of 10 meets 50.
            if (!reductions || heroAttributes[i] + reductions[i] < requirement) met = false;
        }
        const std::string key = std::string("actorAttrib.") + AttributeName(i);
        const char* attribute = Text(key.c_str());
        if (!attribute) continue;
        if (!shown) {
            const char* heading = Text("itemProp.requirements");
            if (!heading) return;
            line = std::string(heading) + ":";
            shown = true;
        } else {
            line += ",";
        }
        line += std::string(" ") + attribute + " " + std::to_string(requirement);
        if (reductions && reductions[i] != 0) {
            // The number in brackets is what the hero really needs: 50 with a reduction of 10
            // reads "50 (40)", held at the attribute's minimum.
            const int32_t needed = std::max<int32_t>(requirement - reductions[i], itemRequirementMinimum[i]);
            line += " (" + std::to_string(needed) + ")";
        }
    }
    if (!shown) return;
    if (compare && !changed) {
        if (const char* slight = Text("gui.itemComb.slightChange")) line += std::string(" (") + slight + ")";
    }
    AddLine(memo, line, met ? kColourMet : kColourBad, changed ? memo->innerImage.get() : nullptr);
}

// Only a weapon looks at the type it is combined with, since weapon and armour ingredients affect
// it differently. For the other kinds the text depends on the item alone, and an item of no listed
// kind gets no line.
void Item::DescribeCombineBonus(GUIMemo* memo, uint32_t otherTypeMask) {
    const char* key = nullptr;
    if (typeMask & kItemWeapon) {
        if (otherTypeMask & kItemWeapon) key = "wpn.combBonus.wpn";
        else if (otherTypeMask & kItemArmour) key = "wpn.combBonus.arm";
    } else if (typeMask & kItemArmour) {
        key = "arm.combBonus";
    } else if (typeMask & kItemMagic) {
        key = "mag.combBonus";
    } else if (typeMask & (kItemRing | kItemMedKit | kItemManaKit)) {
        key = "kit.combBonus";
    }
    if (!key) return;
    if (const char* text = Text(key)) AddLine(memo, text, kColourCombine);
}
