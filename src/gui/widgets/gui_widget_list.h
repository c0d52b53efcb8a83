#pragma once
// The widgets of a window, kept sorted by name without regard to letter case (unnamed widgets
// first, equal names allowed) so that lookups are binary searches. The list owns its widgets and
// runs the per-frame input and drawing passes over those that have no parent.

#include <cstdint>

#include "foundation/containers/dyn_array.h"

class GUIObject;
class GUIWindow;
class ParconCursor;

class GUIWidgetList {
public:
    GUIWidgetList() = default;
    ~GUIWidgetList() { DeleteAll(); }
    GUIWidgetList(const GUIWidgetList&) = delete;
    GUIWidgetList& operator=(const GUIWidgetList&) = delete;

    // Inserts at the name's place unless the widget is in the list already; either way the widget
    // gets the window and the current 20 Hz tick.
    void Insert(GUIObject* widget, GUIWindow* window);
    // Sets the owner, loads the widget from the cursor and inserts it. When loading fails the
    // exception passes and the widget stays the caller's.
    void LoadWidget(GUIObject* widget, ParconCursor& cursor, GUIWindow* window);
    // One widget of that name (null and "" find nothing); with a mask, null unless the widget has
    // one of its kind bits.
    GUIObject* Find(const char* name, uint32_t kindMask) const;
    // By identity; the others keep their order.
    bool Remove(GUIObject* widget);
    // Bindings of every widget and input of the visible ones without parent, over a copy of the
    // list; stops once a callback has hidden the window.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed);
    // The visible widgets without parent whose before-background flag equals the pass.
    void Render(bool beforeBackgroundPass);
    void SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight);
    void Reposition();
    // Replaces the widgets by clones of the template list's, owned by window, then links each clone
    // under its template's parent.
    void CloneFrom(const GUIWidgetList& source, GUIWindow* window);
    void DeleteAll();

    DynArray<GUIObject*> widgets;  // owned
};
