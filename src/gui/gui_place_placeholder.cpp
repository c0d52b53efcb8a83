/*
 * Rejects every drop test and placement, while removal still moves a widget between windows and
 * detaches it from its place.
 */
#include "gui/gui_place_placeholder.h"

#include "gui/gui_window.h"
#include "screens/gui_dynamic_placeholder.h"

int32_t GUIPlace::TestPlacement(GUIDynamic*, DynArray<GUIPlaceCell*>* cells, GUIDynamic**, GUIPlaceArea*) {
    if (cells) cells->Clear();
    return -1;
}

void GUIPlace::RemoveItem(GUIDynamic* widget, GUIWindow* target) {
    if (!widget) return;
    if (target) {
        if (widget->ownerWindow) {
            widget->MoveToWindow(target);
        } else {
            target->AddWidget(widget);
        }
    } else if (widget->ownerWindow && ownerWindow) {
        // The widget is taken out of this place's window; RemoveWidget clears its owner only when
        // it finds it in one of that window's lists.
        ownerWindow->RemoveWidget(widget);
    }
    if (widget->place == this) widget->place = nullptr;
    if (ownerWindow) ownerWindow->OnPlaceItemRemoved(this, widget);
    RemoveChild(widget);
}

bool GUIPlace::PlaceItem(GUIDynamic*, const GUIPlaceArea*, bool) { return false; }
