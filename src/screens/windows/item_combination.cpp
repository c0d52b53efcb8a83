/*
 * Runs the item combination window as a preview that is later committed. Each item put into or
 * taken out of a place leads to Recompute, which fills the preview fields from the main item and
 * the modifiers and refreshes the description, price and apply button without touching the items.
 * Apply then writes those stored fields into the main item, so they must still match the places
 * when it runs. Hiding the window returns what is left in the places to the hero and drops the
 * link to him.
 */
#include "screens/windows/item_combination.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/places/gui_place.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/widgets/gui_edit.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the item combination window.
constexpr auto kItemCombKeys = MakeKeyTable("GUI GUIItemComb", "gui/*",
    "pMainItem",
    "pModItems",
    "eItemName",
    "mDescr",
    "lCostVal",
    "lCostText",
    "bApply",
    "bCancel",
    "combTypes");
const KeyTableRegistration kItemCombKeysRegistered(kItemCombKeys);

}  // namespace

namespace {

// A widget of the keyword's class, loaded from the keyword's body into the window.
template <class Widget>
Widget* LoadCombWidget(GUIWindow& window, ParconCursor& c, const char* name) {
    auto made = std::make_unique<Widget>();
    window.LoadWidget(made.get(), c);
    Widget* widget = made.release();
    // Set after the load, so the widget carries the keyword as its name whatever its definition
    // says.
    widget->name = name;
    return widget;
}

}  // namespace

GUIItemComb::~GUIItemComb() { GUIItemComb::Clear(); }

void GUIItemComb::Clear() {
    // The widgets belong to the window's lists, so the pointers below must be reset with them, or
    // MainItem and Recompute would follow dangling ones.
    GUIWindow::Clear();
    pMainItem = pModItems = nullptr;
    eItemName = nullptr;
    mDescr = nullptr;
    lCostText = lCostVal = nullptr;
    bApply = bCancel = nullptr;
    hero = nullptr;
}

bool GUIItemComb::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kItemCombKeys("pMainItem")) == 0) {
        pMainItem = LoadCombWidget<GUIPlace>(*this, c, key);
    } else if (std::strcmp(key, kItemCombKeys("pModItems")) == 0) {
        pModItems = LoadCombWidget<GUIPlace>(*this, c, key);
    } else if (std::strcmp(key, kItemCombKeys("eItemName")) == 0) {
        eItemName = LoadCombWidget<GUIEdit>(*this, c, key);
    } else if (std::strcmp(key, kItemCombKeys("mDescr")) == 0) {
        mDescr = LoadCombWidget<GUIMemo>(*this, c, key);
    } else if (std::strcmp(key, kItemCombKeys("lCostVal")) == 0) {
        lCostVal = LoadCombWidget<GUILabel>(*this, c, key);
        // Shows a price of 0 until Recompute supplies the real one.
        lCostVal->SetNumber(0, true);
    } else if (std::strcmp(key, kItemCombKeys("lCostText")) == 0) {
        lCostText = LoadCombWidget<GUILabel>(*this, c, key);
        lCostText->SetNumber(0, true);
    } else if (std::strcmp(key, kItemCombKeys("bApply")) == 0) {
        bApply = LoadCombWidget<GUIButtonEx>(*this, c, key);
    } else if (std::strcmp(key, kItemCombKeys("bCancel")) == 0) {
        bCancel = LoadCombWidget<GUIButtonEx>(*this, c, key);
    } else if (std::strcmp(key, kItemCombKeys("combTypes")) == 0) {
        while (c.IsNextString()) combTypes |= ItemTypeMaskFromName(c.NextString(true, ""), false);
    } else {
        // Keywords not listed above go to the base window, which decides whether they are known.
        return GUIWindow::LoadKeyword(c);
    }
    return true;
}

void GUIItemComb::OnLoaded() {
    GUIWindow::OnLoaded();
    msgUnidentified = localStrings.Get("gui.itemComb.msg.unidentified", false);
    msgUnique = localStrings.Get("gui.itemComb.msg.unique", false);
    msgNotProperType = localStrings.Get("gui.itemComb.msg.notProperType", false);
    msgNotSameItems = localStrings.Get("gui.itemComb.msg.notSameItems", false);
}

// Only a change in the main place refreshes the name box; a change among the modifiers must not
// overwrite a name the player has typed.
void GUIItemComb::OnPlaceItemAdded(GUIPlace* place, GUIDynamic* /*cell*/) { Recompute(place == pMainItem); }

void GUIItemComb::OnPlaceItemRemoved(GUIPlace* place, GUIDynamic* /*cell*/) { Recompute(place == pMainItem); }

void GUIItemComb::OnVisibilityChanged(bool notify) {
    GUIWindow::OnVisibilityChanged(notify);
    if (visible) {
        Recompute(true);
        return;
    }
    // ReturnItems uses the hero unchecked, so it runs only while he exists. Since the link is
    // dropped afterwards, a second hide returns nothing.
    if (hero) {
        ReturnItems(pMainItem);
        ReturnItems(pModItems);
    }
    hero = nullptr;
}

void GUIItemComb::ReturnItems(GUIPlace* place) {
    if (!place) return;
    // The items are gathered into a separate list first, so the loop does not walk the place while
    // items are leaving it.
    DynArray<Item*> items;
    place->CollectItems(items);
    for (Item* item : items) {
        item->ReleaseGuiObject();
        if (hero->TakeItem(item)) continue;
        // One the hero does not take goes back into its location's grid where it lies
        // (ReturnToWorld). An item that left its location when the hero took it belongs to none:
        // put back nowhere it would be lost, so it falls at the hero's feet.
        if (item->location && item->id > 0) {
            item->UpdateCellIfMoved();
        } else {
            hero->TakeItem(item, true);
        }
    }
}

int32_t GUIItemComb::CanAcceptItem(GUIPlace* place, GUIDynamic* cell) {
    Item* item = cell ? cell->item : nullptr;
    if (!item) return 0;
    const std::string* refusal = nullptr;
    // The order decides which message is shown: an unidentified item of the wrong type is reported
    // as unidentified. Without a place only the first two tests apply, and a cell with no item is
    // accepted.
    if (item->unidentified) {
        refusal = &msgUnidentified;
    } else if (item->BaseRecordFlag()) {
        refusal = &msgUnique;
    } else if (!place || place->AcceptsItem(cell)) {
        return 0;
    } else {
        refusal = &msgNotProperType;
    }
    guiManager.ShowInfoText(refusal->c_str(), kRefusedColour, 1);
    return 2;
}

bool GUIItemComb::DropItem(GUIObject* target, GUIDynamic* held, const GUIPlaceArea* area) {
    // Once the main place is occupied, or refuses the item, the drop goes to the place the player
    // aimed at.
    if (pMainItem && held && pMainItem->placedWidgets.count == 0 && pMainItem->AcceptsItem(held))
        return pMainItem->PlaceItem(held, nullptr, true);
    return GUIWindow::DropItem(target, held, area);
}

bool GUIItemComb::OnItemAction(GUIObject* cell, bool alternative) {
    GUIWindow::OnItemAction(cell, alternative);
    // The base window handles the action, but its result is dropped and the answer is always
    // false.
    return false;
}

void GUIItemComb::DescribeItem(GUIMemo* memo, Item* item, int32_t flags) {
    const Item* main = MainItem();
    if (main && item != main) {
        if (main->typeMask & kItemWeapon) {
            // The flag is added, not or-ed, so the flags passed in must not hold it already: 1024
            // + 1024 would give 2048, the armour flag.
            flags += kDescribeWeaponBonus;
        } else if (main->typeMask & kItemArmour) {
            flags += kDescribeArmourBonus;
        }
    }
    GUIWindow::DescribeItem(memo, item, flags);
}

void GUIItemComb::OnButtonClick(GUIButton* button) {
    if (!button) return;
    if (button == bCancel) {
        Hide();
    } else if (button == bApply && Apply()) {
        Hide();
    }
}

void GUIItemComb::Hide() {
    if (manager) manager->ShowWindow(this, false, 0, true);
}

Item* GUIItemComb::MainItem() const { return pMainItem ? pMainItem->GetItem(0) : nullptr; }

int32_t GUIItemComb::Recompute(bool refreshName) {
    // Everything is reset first, so without a main item the preview reads as no change at no cost,
    // and no values of an earlier item remain.
    damageBonus = newDurability = newMaxDurability = 0;
    for (float& value : newRequirements) value = 0;
    for (int16_t& value : addedProperties) value = 0;
    for (int16_t& value : resultProperties) value = 0;
    cost = 0;
    mainTypeMask = 0;
    Item* main = MainItem();
    if (main) mainTypeMask = main->typeMask;

    bool requirementsChanged = false;
    int16_t shownRequirements[kRequirementCount] = {};
    if (main && pModItems) {
        DynArray<Item*> collected;
        pModItems->CollectItems(collected);
        const std::vector<Item*> modifiers(collected.data, collected.data + collected.count);
        main->PreviewCombination(modifiers, &damageBonus, &newDurability, &newMaxDurability, newRequirements,
                                 addedProperties, &cost);
        // Apply subtracts the cost, so a negative one would pay the hero.
        if (cost < 0) cost = 0;
        for (int i = 0; i < kItemPropertyCount; ++i)
            resultProperties[i] = static_cast<int16_t>(main->properties[i] + addedProperties[i]);
        for (int i = 0; i < kRequirementCount; ++i) {
            // At this point the array still holds only the change, which is why it is tested
            // before the item's own value is added. A change of 2.4 on a requirement of 10 marks
            // the requirements as changed, keeps 12.4 for Apply and shows 12.
            if (newRequirements[i] != 0) requirementsChanged = true;
            newRequirements[i] += main->requirementValues[i];
            shownRequirements[i] = static_cast<int16_t>(std::lround(newRequirements[i]));
        }
    }

    if (mDescr) {
        mDescr->ClearText();
        if (main) {
            // The item's own bonus lines (a weapon's spell bonuses) head the preview; its name is in the
            // name box.
            main->DescribeBonuses(mDescr, kBonusColour);
            main->DescribePropertyLines(mDescr, main->properties, kPropertyColour, addedProperties, nullptr, 0);
            if (main->baseRecord)
                main->DescribePropertyLines(mDescr, main->baseRecord->attrWeights, kBaseRecordColour, nullptr, nullptr,
                                            0);
            main->DescribeDamage(mDescr, damageBonus, kDamageColour);
            main->DescribeDurability(mDescr, newDurability, newMaxDurability, kDurabilityColour);
            // Against the hero's current attributes, as every item description compares them.
            main->DescribeRequirements(mDescr, shownRequirements, hero ? hero->attributes : nullptr, nullptr,
                                       requirementsChanged);
        } else {
            mDescr->AddText(localStrings.Get("gui.itemComb.msg.noMainItem", false), kNoMainItemColour, true, false,
                            nullptr, 0);
        }
    }

    // Without a hero nothing is affordable, so the price takes the refusal colour and the apply
    // button is disabled.
    const bool affordable = hero && hero->gold >= cost;
    if (lCostText) {
        lCostText->SetText(localStrings.Get("gui.itemComb.lCostText.give", false));
        lCostText->text.fontColour = kCostColour;
    }
    if (lCostVal) {
        lCostVal->SetNumber(cost, true);
        lCostVal->text.fontColour = affordable ? kCostColour : kCannotPayColour;
    }
    if (bApply) bApply->SetEnabled(main && affordable, false);
    if (refreshName && eItemName) eItemName->SetText(main ? main->GetName() : "");
    return cost;
}

// Computes nothing itself: it commits what the last Recompute left in the preview fields.
bool GUIItemComb::Apply() {
    Item* main = MainItem();
    if (!main || !main->baseRecord) return false;
    if (eItemName) {
        const std::string typed = eItemName->GetText();
        // The text is compared with the override and not with GetName, so a text equal to the
        // current override causes no call.
        if (main->nameOverride != typed) main->SetName(typed.c_str());
    }
    // Recompute fills the results only when this place exists. Without it they are zeros, and
    // writing them would wipe the item's properties and durability.
    if (pModItems) {
        for (int i = 0; i < kItemPropertyCount; ++i) main->properties[i] = resultProperties[i];
        // Both ends move by the same bonus: a range of 5 to 9 with a bonus of 2 becomes 7 to 11.
        main->valueRange.low += damageBonus;
        main->valueRange.high += damageBonus;
        main->durability = {newDurability, newMaxDurability};
        for (int i = 0; i < kRequirementCount; ++i) main->requirementValues[i] = newRequirements[i];
        // The stored requirements are unrounded sums, so they are rounded once they are in the
        // item.
        main->RoundRequirements();
        // The gold stops at 0, and a hero who is gone is charged nothing.
        if (hero) hero->gold = std::max(0, hero->gold - cost);
        // Must follow the writes above, so that it works from the new properties, ranges and
        // requirements.
        main->ComputeValues();
        // Comes last because a removal reported through OnPlaceItemRemoved runs Recompute, which
        // resets the preview fields and the cost used above.
        pModItems->RemoveAllItems(nullptr, true);
    }
    return true;
}
