#pragma once
// The two widget classes of the hero's equipment window: the tab control that switches the actor's
// active hand set, and the toggle that opens the item combination window beside the window.

#include <cstdint>
#include <memory>

#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_tab_control.h"

class Actor;

// TAB_CONTROL: a pressed tab makes the owning window's actor switch to that hand set.
class HandSetTabControl : public GUITabControl {
public:
    std::unique_ptr<GUIObject> Clone() const override;
    int32_t SelectTab(GUITabButton* button) override;
};

// BUTTON_EX: when the window it toggles is an item combination window, the shown window takes the
// owning window's actor, recomputes its preview and becomes the owning window's neighbour (and the
// equipment window's combineWindow); hidden, the equipment window forgets it.
class CombineButton : public GUIButtonEx {
public:
    std::unique_ptr<GUIObject> Clone() const override;
    void OnWindowToggled(GUIWindow* window) override;
};

// The actor of the widget's window when that is an equipment window; none otherwise.
Actor* EquipmentActorOf(const GUIObject* widget);
