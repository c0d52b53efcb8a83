#pragma once
// A trader's shop window: the stock lies in item places (which may sit on tab pages), the customer
// sells by dropping his items on it and is paid their sell price, buys with a right click (or through
// the buy dialog) for the item's price, and reserves items against a fee. The shop restocks itself
// from its random item definitions at its owner's level and saves its stock with its owner.
//
// The window's actor (EquipmentWindow::actor) is the shop's owner; the customer is the actor trading
// with it while it is open. The items in the places belong to the shop, not to its owner.
//
// Definition key, before the window's: "items" followed by random item definitions, one list each.
//
// Ownership: the places belong to the window's widget lists (the places array only refers to them);
// the shop owns its stock list and, through the places, the items in them.

#include <cstdint>
#include <memory>

#include "foundation/containers/dyn_array.h"
#include "screens/equipment_window.h"
#include "screens/random_item_def_list.h"

struct Chunk;
class ChunkWriter;

class GUIShop : public EquipmentWindow {
public:
    // Description flags the shop adds: the buy price, or the reserve price in reserve mode.
    static constexpr int32_t kDescribeBuyPrice = 0x20, kDescribeReservePrice = 0x200;

    GUIShop();
    ~GUIShop() override;

    // The places are emptied (their items destroyed), the stock list and the customer go, then the
    // equipment window's clear.
    void Clear() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    // The window's own, then a place is appended to the places.
    void AddWidget(GUIObject* widget) override;
    GUIObject* CreateWidget(ParconCursor& cursor, const char* kindWord) override;
    // A repair or identify cursor mode ends; a hidden shop lets its customer go, hiding the
    // customer's equipment window when it trades with this shop.
    void OnVisibilityChanged(bool notify) override;
    // 0 for a place that is not the shop's, 2 for an item of base price 0, 1 (the shop takes the
    // item itself) when one of the places takes it, else 2.
    int32_t CanAcceptItem(GUIPlace* place, GUIDynamic* cell) override;
    // Selling: the item goes into the target place or the first place with room, and the customer is
    // paid. An item a place accepts but none has room for is paid for and leaves the game.
    bool DropItem(GUIObject* target, GUIDynamic* held, const GUIPlaceArea* area) override;
    // Buying: the alternative pick-up (right click) buys at once when the customer can pay; a plain
    // one opens the buy dialog. Always true.
    bool PickUp(GUIObject* cell, bool alternative) override;
    // A right click (direct) or the option mode (free) reserves or unreserves at once; otherwise the
    // reserve dialog opens and the cursor modes end. Always false.
    bool ReserveItem(GUIObject* cell, bool clicked, bool flag) override;
    void DescribeItem(GUIMemo* memo, Item* item, int32_t flags) override;
    std::unique_ptr<GUIWindow> Clone() const override;
    // The window's copy; the places are found again in the order of the source's, and the stock
    // definitions are copied.
    void CopyFrom(const GUIWindow& source) override;
    // True without a customer or when the customer's gold reaches the price.
    bool CanAfford(int32_t price) override;
    Actor* GetPayer() override { return customer; }

    // A copy for another owner.
    GUIShop* Clone(Actor* newOwner) const;
    // Every place drops its items, destroying them.
    void ClearPlaces();
    // The first place that is visible with all its parents (their visible flags: a tab page behind
    // another keeps its place visible); none when every place is hidden.
    GUIPlace* VisiblePlace() const;
    int32_t VisiblePlaceIndex() const;
    // Presses the place's parent widget (its tab), bringing the place's page to the front.
    static void ShowPlace(GUIPlace* place);
    // The visible place when it takes the cell's item, else the first place that does (brought to the
    // front); none when no place takes it.
    GUIPlace* FindPlaceFor(GUIDynamic* cell);
    // The customer gets the item's sell price; the item is repaired in full and identified.
    void PayForItem(Item* item);
    // Keeps the reserved items, destroys the rest and tops the stock up from the definitions at the
    // owner's level; the first place is brought to the front.
    void Restock();
    // The stock of each place under "plc0", "plc1", ... and the page in front under "aPlc".
    void WriteSave(ChunkWriter& writer) const;
    // Each place reads its saved stock back; the saved page (else the first) comes to the front.
    // Nothing without an owner or places.
    void ReadSave(Chunk* list);

    DynArray<GUIPlace*> places;  // the stock places, in the order they were added
    WeakRef<Actor> customer;     // the actor trading while the shop is open; not owned
    std::unique_ptr<RandomItemDefList> stockList;  // "items"

private:
    enum class PutResult { kRefused, kPlaced, kDiscarded };
    // Selling steps for a target that is one of the places or none; pay tells whether the customer is
    // paid (not while restocking).
    PutResult PutIntoPlaces(GUIPlace* target, GUIDynamic* held, const GUIPlaceArea* area, bool pay);
    // The place of the widget when it is one of the places; none otherwise.
    GUIPlace* OwnPlace(GUIObject* widget) const;
    // The sold item goes: out of its window, switched off, and deleted unless a location holds it.
    static void Discard(GUIDynamic* held);
    void ForgetStock();
};
