#pragma once
// Stand-in for the window base until the GUI framework's windows land: the fields and widget
// operations that pictures, widgets and script callbacks use. It owns its widgets and screen list.

#include <cstdint>
#include <string>

#include "foundation/dyn_array.h"
#include "gui/gui_widget_list.h"

class GUIManager;
class GUIObject;
class GUIScreenList;
class ParconCursor;

class GUIWindow {
public:
    GUIWindow() = default;
    // Deletes the widgets and the screens; forgets the window as the callback window.
    virtual ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // Into the dynamic list for a DYNAMIC widget, else into the normal list; sets the owner.
    virtual void AddWidget(GUIObject* widget);
    // A widget made by the factory from the cursor, inserted into its list; null when none is made.
    virtual GUIObject* CreateWidget(ParconCursor& cursor, const char* kindWord);
    virtual void Render() {}

    // In the normal list.
    GUIObject* FindWidget(const char* widgetName, uint32_t kindMask) const {
        return widgets.Find(widgetName, kindMask);
    }
    // From the dynamic list, else from the normal list; clears the owner. False when in neither.
    bool RemoveWidget(GUIObject* widget);

    uint32_t kindBits = 1;
    std::string name;
    int32_t referenceWidth = 0;  // "screenSize"
    int32_t referenceHeight = 0;
    // Bottom-left corner and size in reference units, y upwards from the bottom of the screen.
    float x = 0, y = 0, width = 0, height = 0;
    // The same in pixels.
    float scaledX = 0, scaledY = 0, scaledWidth = 0, scaledHeight = 0;
    bool visible = false;
    GUIManager* manager = nullptr;  // set by the manager when it adds the window
    GUIObject* defaultWidget = nullptr;
    uint8_t modalKind = 0;    // not 0 for a window shown as modal
    int32_t modalResult = 0;  // 0 none, 1 ok, 2 cancel
    GUIWidgetList widgets;         // every widget that is not DYNAMIC
    GUIWidgetList dynamicWidgets;  // the DYNAMIC widgets
    bool clearImgsOnClose = false;
    DynArray<GUIObject*> visibilityWatchWidgets;  // widgets that toggle another window; not owned
    bool objScrCoords = false;
    bool keyboardLocked3D = false;  // this frame's mark, set by widgets with "lockKeyb3D"
    GUIScreenList* screens = nullptr;  // owned; null until the definition declares a screen
};
