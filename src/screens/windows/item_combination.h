#pragma once
// The item combination window: the player improves the main item by sacrificing the modifier
// items for a price. The window previews the result (properties, damage, durability,
// requirements, price) before anything changes; applying writes the preview into the main item,
// takes the money and destroys the modifier items; closing gives every item still inside back to
// the hero. The hero's equipment window shows it from its combination button and links the hero.
//
// Definition keys, before the window's: "pMainItem", "pModItems" (PLACE), "eItemName" (EDIT),
// "mDescr" (MEMO), "lCostVal", "lCostText" (LABEL), "bApply", "bCancel" (BUTTON_EX), each followed
// by the widget's definition; "combTypes" item type names (kept, not consulted).

#include <cstdint>
#include <string>

#include "gui/windows/gui_window.h"
#include "items/item_types.h"

class Actor;
class GUIButtonEx;
class GUIEdit;
class GUILabel;
class GUIMemo;

class GUIItemComb : public GUIWindow {
public:
    static constexpr uint32_t kRefusedColour = 0xFFFF5555u;
    static constexpr uint32_t kCostColour = 0xFFFFEEAAu;
    static constexpr uint32_t kCannotPayColour = 0xFFFF7777u;
    static constexpr uint32_t kNoMainItemColour = 0xFFFFC067u;
    static constexpr uint32_t kBonusColour = 0xFF77AAFFu;
    static constexpr uint32_t kPropertyColour = 0xFFB9C9D8u;
    // The properties of the item's generator base record, faint beneath the item's own.
    static constexpr uint32_t kBaseRecordColour = 0x77AAAAAAu;
    static constexpr uint32_t kDamageColour = 0xFFF4F5D4u;
    static constexpr uint32_t kDurabilityColour = 0xFFDDDDDDu;
    // Describe flags of the combination bonus lines against a weapon or an armour main item.
    static constexpr int32_t kDescribeWeaponBonus = 1024;
    static constexpr int32_t kDescribeArmourBonus = 2048;

    GUIItemComb() { kindBits |= kGuiItemCombKind; }
    ~GUIItemComb() override;

    // The window's clear; the widgets went with its lists.
    void Clear() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    // The window's, then the messages from the string table.
    void OnLoaded() override;
    // A change in either place refreshes the preview (and the name, for the main place).
    void OnPlaceItemAdded(GUIPlace* place, GUIDynamic* cell) override;
    void OnPlaceItemRemoved(GUIPlace* place, GUIDynamic* cell) override;
    // Shown: the preview and the name. Hidden: every item goes back to the hero; the hero link goes.
    void OnVisibilityChanged(bool notify) override;
    // 0 accepted, 2 refused (unidentified, unique, or not of the place's classes) with a message.
    int32_t CanAcceptItem(GUIPlace* place, GUIDynamic* cell) override;
    // While the main place is empty and takes the item, the item goes there whatever place it was
    // dropped on.
    bool DropItem(GUIObject* target, GUIDynamic* held, const GUIPlaceArea* area) override;
    bool OnItemAction(GUIObject* cell, bool alternative) override;
    // Another item described beside a main weapon or armour piece shows its combination bonus.
    void DescribeItem(GUIMemo* memo, Item* item, int32_t flags) override;
    void OnButtonClick(GUIButton* button) override;

    // The preview from the items in the places; returns the price.
    int32_t Recompute(bool refreshName);
    // The item of the main place; null without one.
    Item* MainItem() const;

    GUIPlace* pMainItem = nullptr;  // in the widget list, as are the widgets below
    GUIPlace* pModItems = nullptr;
    GUIEdit* eItemName = nullptr;
    GUIMemo* mDescr = nullptr;
    GUILabel* lCostText = nullptr;
    GUILabel* lCostVal = nullptr;
    GUIButtonEx* bApply = nullptr;
    GUIButtonEx* bCancel = nullptr;
    // Set by the equipment window; a hero freed while the window shows (a script that frees the
    // locations) is paid and given nothing.
    WeakRef<Actor> hero;
    // Copies: a missing key's text is the table's one not-found text, which the next missing key
    // rewrites.
    std::string msgNotSameItems;
    std::string msgNotProperType;
    std::string msgUnidentified;
    std::string msgUnique;
    uint32_t combTypes = 0;
    float damageBonus = 0;
    float newDurability = 0, newMaxDurability = 0;
    float newRequirements[kRequirementCount] = {};
    int16_t addedProperties[kItemPropertyCount] = {};
    int16_t resultProperties[kItemPropertyCount] = {};
    int32_t cost = 0;
    uint32_t mainTypeMask = 0;

private:
    // Writes the preview into the main item; false (nothing changed) without a main item that has
    // a base record.
    bool Apply();
    // Every item of the place back to the hero; one he does not take goes back into its location's
    // grid, or falls beside him when it belongs to no location.
    void ReturnItems(GUIPlace* place);
    void Hide();
};
