#pragma once
// The base of the two inventory windows that belong to a character, the hero's equipment window and
// the shop: a trade window (kind bit 2) tied to an actor. Items taken out of its places leave the
// actor's possession, and it cannot be shown while the actor is dead. The item code asks it about
// money: whether a price can be paid, and who pays.

#include <cstdint>
#include <memory>

#include "gui/windows/gui_window.h"

class Actor;

class EquipmentWindow : public GUIWindow {
public:
    EquipmentWindow() { kindBits |= kEquipmentWindowKind; }

    // Forgets the actor, then the window's clear.
    void Clear() override;
    void OnPlaceItemAdded(GUIPlace* /*place*/, GUIDynamic* /*cell*/) override {}
    // The item of the cell leaves the actor (its owner link goes too).
    void OnPlaceItemRemoved(GUIPlace* place, GUIDynamic* cell) override;
    // False while the actor is dead; "deadBlok" is not consulted.
    bool CanShow() override;
    std::unique_ptr<GUIWindow> Clone() const override;

    // Added operations: whether the window's payer can pay the price, and the payer (none here).
    virtual bool CanAfford(int32_t /*price*/) { return true; }
    virtual Actor* GetPayer() { return nullptr; }

    // The trade window that shows the item: its widget's window when that is an equipment window;
    // none otherwise.
    static EquipmentWindow* Of(const Item* item);

    Actor* actor = nullptr;  // whose items the window shows; not owned
};
