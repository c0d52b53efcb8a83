/*
 * Links a window's item cells to the actor who holds the items. Removing a cell's item takes it
 * from the actor, and Of finds the window back from an item.
 */
#include "screens/equipment_window.h"

#include "characters/actor/actor.h"
#include "items/item.h"
#include "screens/widgets/gui_dynamic.h"

void EquipmentWindow::Clear() {
    // With no actor, OnPlaceItemRemoved does nothing, so clearing cannot strip the character.
    actor = nullptr;
    GUIWindow::Clear();
}

void EquipmentWindow::OnPlaceItemRemoved(GUIPlace* /*place*/, GUIDynamic* cell) {
    if (actor && cell && cell->item) actor->RemoveItem(cell->item, true);
}

bool EquipmentWindow::CanShow() { return !(actor && actor->IsDead()); }

std::unique_ptr<GUIWindow> EquipmentWindow::Clone() const {
    auto copy = std::make_unique<EquipmentWindow>();
    copy->CopyFrom(*this);
    return copy;
}

EquipmentWindow* EquipmentWindow::Of(const Item* item) {
    if (!item || !item->guiObject) return nullptr;
    GUIWindow* window = item->guiObject->ownerWindow;
    // The constructor sets this bit, which is what the cast below relies on.
    if (!window || !(window->kindBits & kEquipmentWindowKind)) return nullptr;
    return static_cast<EquipmentWindow*>(window);
}
