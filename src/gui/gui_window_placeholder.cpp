/*
 * Keeps a window's widgets in two lists chosen by the DYNAMIC bit and deletes them with the
 * window. Created widgets pass through AddWidget, so the bit must be set before insertion.
 */
#include "gui/gui_window_placeholder.h"

#include <memory>

#include "gui/gui_kind_bits.h"
#include "gui/gui_object.h"
#include "gui/gui_script_callback.h"
#include "gui/gui_widget_factory.h"
#include "screens/gui_screen_placeholder.h"

GUIWindow::~GUIWindow() {
    dynamicWidgets.DeleteAll();
    widgets.DeleteAll();
    delete screens;
    if (callbackWindow == this) callbackWindow = nullptr;
}

void GUIWindow::AddWidget(GUIObject* widget) {
    if (!widget) return;
    (widget->kindBits & kGuiDynamicKind ? dynamicWidgets : widgets).Insert(widget, this);
}

GUIObject* GUIWindow::CreateWidget(ParconCursor& cursor, const char* kindWord) {
    std::unique_ptr<GUIObject> widget = CreateGuiObject(cursor, this, kindWord);
    if (!widget) return nullptr;
    // Ownership passes from the unique_ptr to the window's list.
    GUIObject* made = widget.release();
    AddWidget(made);
    return made;
}

bool GUIWindow::RemoveWidget(GUIObject* widget) {
    // The normal list is searched only when the dynamic one did not hold the widget.
    if (!dynamicWidgets.Remove(widget) && !widgets.Remove(widget)) return false;
    widget->ownerWindow = nullptr;
    return true;
}
