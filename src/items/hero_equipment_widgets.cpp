/*
 * Passes clicks on the equipment window's tabs and combine button on to the actor and the
 * combination window. Both widgets find the actor through the window that owns them, and kind bits
 * are tested before a window is cast.
 */
#include "items/hero_equipment_widgets.h"

#include "characters/actor/actor.h"
#include "gui/manager/gui_manager.h"
#include "items/hero_equipment.h"
#include "screens/windows/item_combination.h"

Actor* EquipmentActorOf(const GUIObject* widget) {
    GUIWindow* window = widget ? widget->ownerWindow : nullptr;
    if (!window || !(window->kindBits & kEquipmentWindowKind)) return nullptr;
    return static_cast<EquipmentWindow*>(window)->actor;
}

std::unique_ptr<GUIObject> HandSetTabControl::Clone() const {
    auto copy = std::make_unique<HandSetTabControl>();
    copy->CopyFrom(*this);
    return copy;
}

int32_t HandSetTabControl::SelectTab(GUITabButton* button) {
    // The base class settles which tab is chosen; a negative index leaves the actor's hand set
    // alone.
    const int32_t index = GUITabControl::SelectTab(button);
    if (index >= 0)
        if (Actor* actor = EquipmentActorOf(this)) actor->SelectHandSet(index);
    return index;
}

std::unique_ptr<GUIObject> CombineButton::Clone() const {
    auto copy = std::make_unique<CombineButton>();
    copy->CopyFrom(*this);
    return copy;
}

void CombineButton::OnWindowToggled(GUIWindow* window) {
    if (!window || !(window->kindBits & kGuiItemCombKind)) return;
    auto* combination = static_cast<GUIItemComb*>(window);
    GUIWindow* owner = ownerWindow;
    HeroEquipment* equipment =
        owner && (owner->kindBits & kHeroEquipmentKind) ? static_cast<HeroEquipment*>(owner) : nullptr;
    if (combination->visible) {
        // The actor must be set before Recompute, which works out the preview for it.
        combination->hero = EquipmentActorOf(this);
        combination->Recompute(true);
        if (owner) owner->AddNeighbour(combination, false);
        if (equipment) {
            if (!equipment->visible) guiManager.ShowWindow(equipment, true, 0, true);
            equipment->combineWindow = combination;
        }
    } else if (equipment && equipment->combineWindow == combination) {
        equipment->combineWindow = nullptr;
    }
}
