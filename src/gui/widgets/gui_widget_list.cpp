/*
 * Holds owned widget pointers in name order; Insert and Find search with the same comparison, so a
 * widget renamed while in the list would be out of place. Input walks a weak snapshot because
 * callbacks can change the list, while drawing, resizing and repositioning walk the live array.
 * Cloning fills slots by index and links parents in a second pass.
 */
#include "gui/widgets/gui_widget_list.h"

#include <string_view>
#include <vector>

#include "app/shell/frame_loop.h"
#include "foundation/containers/binary_search.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"

namespace {

int CompareWidgetName(std::string_view key, const GUIObject* widget) {
    const int c = CompareNoCase(key, widget->name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

void GUIWidgetList::Insert(GUIObject* widget, GUIWindow* window) {
    // Looked for by pointer over the whole list: names may repeat, so a name match would not prove
    // it is this widget.
    bool present = false;
    for (const GUIObject* w : widgets)
        if (w == widget) present = true;
    if (!present) {
        int32_t index = 0;
        // The result is ignored, as index is the place to insert either way: b going between a and
        // c gets 1, and c moves up.
        BinarySearch(widgets.data, widgets.count, std::string_view(widget->name), CompareWidgetName, &index);
        widgets.Insert(index, &widget);
    }
    widget->ownerWindow = window;
    widget->insertTick = tickCount;
}

void GUIWidgetList::LoadWidget(GUIObject* widget, ParconCursor& cursor, GUIWindow* window) {
    widget->ownerWindow = window;
    // Loading comes first because Insert sorts by the name the widget has at that moment.
    widget->Load(cursor);
    Insert(widget, window);
}

GUIObject* GUIWidgetList::Find(const char* name, uint32_t kindMask) const {
    if (!name || !*name) return nullptr;
    int32_t index = 0;
    if (!BinarySearch(widgets.data, widgets.count, std::string_view(name), CompareWidgetName, &index)) return nullptr;
    GUIObject* widget = widgets[index];
    if (kindMask != 0 && !(widget->kindBits & kindMask)) return nullptr;
    return widget;
}

// Neither deletes the widget nor clears its ownerWindow; the list merely gives up ownership.
bool GUIWidgetList::Remove(GUIObject* widget) {
    for (int32_t i = 0; i < widgets.count; ++i) {
        if (widgets[i] == widget) {
            widgets.RemoveAt(i);
            return true;
        }
    }
    return false;
}

void GUIWidgetList::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    // Callbacks may add or remove widgets; the walk keeps to the widgets of the frame's start.
    const std::vector<WeakRef<GUIObject>> pass(widgets.begin(), widgets.end());
    for (GUIObject* widget : pass) {
        // One an earlier callback deleted (a list refilling its rows) is skipped.
        if (!widget) continue;
        // Taken before the callbacks, which may move the widget to another window or delete the
        // window (one an actor keeps goes with the actor).
        const bool owned = widget->ownerWindow != nullptr;
        const WeakRef<GUIWindow> window = widget->ownerWindow;
        widget->UpdateBinding();
        if (widget->visible && !widget->parent) {
            if (widget->enabled) {
                widget->HandleInput(mouseAllowed, keyboardAllowed);
            } else {
                widget->HandleInput(false, false);
            }
        }
        // The owned flag tells a widget that had no window, after which the walk goes on, from one
        // whose window was deleted and whose weak reference is now null.
        if (owned && (!window || !window->visible)) break;
    }
}

void GUIWidgetList::Render(bool beforeBackgroundPass) {
    for (GUIObject* widget : widgets)
        if (widget->visible && !widget->parent && widget->beforeBackground == beforeBackgroundPass) widget->Render();
}

void GUIWidgetList::SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) {
    for (GUIObject* widget : widgets) widget->SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
}

void GUIWidgetList::Reposition() {
    for (GUIObject* widget : widgets) widget->RepositionInWindow();
}

void GUIWidgetList::CloneFrom(const GUIWidgetList& source, GUIWindow* window) {
    // Without this, DeleteAll would destroy the template itself.
    if (&source == this) return;
    DeleteAll();
    const int32_t count = source.widgets.count;
    GUIObject* none = nullptr;
    // Null slots come first, so that each clone lands at its original's index and the name order
    // holds without a search.
    if (count > 0) widgets.Insert(0, &none, count);
    for (int32_t i = count - 1; i >= 0; --i) {
        const GUIObject* original = source.widgets[i];
        if (!original) continue;
        GUIObject* clone = original->Clone().release();
        widgets[i] = clone;
        clone->ownerWindow = window;
        if (!window) continue;
        if (original->ownerWindow && original->ownerWindow->defaultWidget == original) window->defaultWidget = clone;
        if (clone->GetControlledWindowName()) window->visibilityWatchWidgets.Append(clone);
    }
    // A separate pass, since a parent's clone may come later: walking down from 2, a child at 2 is
    // cloned before its parent at 0.
    for (int32_t i = count - 1; i >= 0; --i)
        if (widgets[i]) widgets[i]->LinkParent(*source.widgets[i]);
}

void GUIWidgetList::DeleteAll() {
    // Taken out first, so that a destructor reaching this list does not find widgets already
    // freed.
    DynArray<GUIObject*> doomed = std::move(widgets);
    for (GUIObject* widget : doomed) delete widget;
}
