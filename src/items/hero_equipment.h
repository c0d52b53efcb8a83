#pragma once
// The hero's inventory and equipment window: item places for the carried items, the head, the
// trunk, two hand sets of two hands and four rings, a tab control that switches the actor's active
// hand set, a label of the actor's gold and a button that opens the item combination window beside
// it. Putting an item into a place equips it on the actor; the window identifies and repairs items
// for the actor's gold, takes gold and demon items at once, and saves the arrangement of its places
// with the actor (the items themselves are saved by the actor).
//
// Definition keys, before the window's, each followed by the widget's definition: "pHand" side
// letter L or R and set 0 or 1, "pRing" index 0 to 3 (other values create nothing), "pHead",
// "pTrunk", "pMain" (PLACE), "tcHands" (TAB_CONTROL), "lGold" (LABEL), "bComb" (BUTTON_EX). The
// definitions name the widgets "pMain", "pHead", "pTrunk", "pHandL_0" .. "pHandR_1", "pRing0" ..
// "pRing3", "tcHands", "lGold" and "bComb": a copy of the window finds them again by these names.
//
// Ownership: the widgets belong to the window's widget lists; the fields only refer to them.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/containers/weak_ref.h"
#include "screens/equipment_window.h"

struct Chunk;
class ChunkWriter;
class CombineButton;
class GUIItemComb;
class GUILabel;
class HandSetTabControl;

class HeroEquipment : public EquipmentWindow {
public:
    static constexpr int32_t kLeft = 0, kRight = 1;
    // Display flags the window adds to an item's description.
    static constexpr int32_t kDescribeSellValue = 0x40, kDescribeRepair = 0x80, kDescribeIdentify = 0x100,
                             kDescribeWeaponBonus = 0x400, kDescribeArmourBonus = 0x800;

    HeroEquipment() { kindBits |= kHeroEquipmentKind; }
    ~HeroEquipment() override;

    // The window's clear; the trade shop and the combination window are forgotten.
    void Clear() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    // The gold label follows the actor's gold (0 without an actor).
    void Render() override;
    // The carried place stashes the item; another place equips it, giving back a displaced item.
    void OnPlaceItemAdded(GUIPlace* place, GUIDynamic* cell) override;
    // Shown: the tab of the actor's active hand set.
    void OnVisibilityChanged(bool notify) override;
    // 2 (refused) for an equipment place whose item the actor cannot use.
    int32_t CanAcceptItem(GUIPlace* place, GUIDynamic* cell) override;
    // Gold and demon items are taken by the actor at once and placed nowhere.
    bool DropItem(GUIObject* target, GUIDynamic* held, const GUIPlaceArea* area) override;
    // The alternative pick-up (right click) uses the item: kits, books, scrolls, demons.
    bool PickUp(GUIObject* cell, bool alternative) override;
    // For 250 gold an unidentified item becomes identified.
    bool IdentifyItem(GUIObject* cell, bool clicked, bool flag) override;
    // A right click (or the option mode, for free) repairs at once as far as the gold reaches; a left
    // click opens the repair dialog and ends the cursor modes.
    bool RepairItem(GUIObject* cell, bool clicked, bool flag) override;
    // With the flags of DescribeFlags.
    void DescribeItem(GUIMemo* memo, Item* item, int32_t flags) override;
    std::unique_ptr<GUIWindow> Clone() const override;
    // The window's copy; then the widgets are found again by name.
    void CopyFrom(const GUIWindow& source) override;
    // True without an actor or when the actor's gold reaches the price.
    bool CanAfford(int32_t price) override;
    Actor* GetPayer() override { return actor; }

    // The flags and the display flags of the trade (sell value, repair or identify price by the cursor
    // mode) and of the combination window (the bonus against a weapon or an armour main item).
    int32_t DescribeFlags(int32_t flags) const;
    // A copy for another actor.
    HeroEquipment* Clone(Actor* newActor) const;
    // Selects the tab of the set while the window shows, with its tab control and an actor; nothing
    // for -1.
    void ShowActiveHandSet(int32_t set);
    // The place of that widget name; null when the window has none.
    GUIPlace* FindPlace(const std::string& placeName) const;
    // The arrangement of each place under its tag ("main", "head", "trun", "hn0L" .. "hn1R",
    // "rin0" .. "rin3").
    void WriteSave(ChunkWriter& writer) const;
    // Puts the actor's items back on the saved areas: carried items for "main", equipped items for the
    // other tags; unknown tags and missing places are skipped. Nothing without an actor.
    void ReadSave(Chunk* list);

    // Windows the GUI manager owns: a script's GUI clear deletes them while this window lives on.
    WeakRef<EquipmentWindow> tradeShop;    // the shop the actor trades with while it is open
    WeakRef<GUIItemComb> combineWindow;    // opened by bComb
    GUIPlace* pMain = nullptr;
    GUIPlace* pHead = nullptr;
    GUIPlace* pTrunk = nullptr;
    GUIPlace* pHand[2][2] = {};  // [set][kLeft / kRight]
    GUIPlace* pRing[4] = {};
    HandSetTabControl* tcHands = nullptr;
    GUILabel* lGold = nullptr;
    CombineButton* bComb = nullptr;

private:
    // Forgets every widget field.
    void ForgetFields();
    // Finds the widget fields by name in the normal list.
    void FindFields();
    // The slot mask the place asks the actor for: 1 or 2 by mirror, 16 .. 128 for rings, else 0.
    int32_t SlotMask(const GUIPlace* place) const;
    // The place of a save tag; null when unknown or missing.
    GUIPlace* PlaceOfTag(uint32_t tag) const;
    // The item widget leaves its place for the manager's drag window, as a plain pick-up does.
    static void HandOver(GUIDynamic* cell);

    int32_t shownGold = -1;  // the number lGold shows
};

// The mouse as the repair, reserve and buy dialogs take it: x from the left of the screen, y up from
// its bottom edge, in screen pixels.
void TradeDialogPoint(float* x, float* y);
