// The cursor: its pictures in the cursor window, the pointer pin, the cursor modes (repair,
// identify, reserve, drag) and the widget held under the pointer.
#include <vector>

#include "foundation/logging/missing_lookup.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_image_list.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"

void GUIManager::SetCursor(const char* name, int alpha) {
    cursor = name ? name : "";
    if (name) cursorWindow.images.SetAlpha(name, alpha, 0.0f, false);
    if (name && *name && !cursorWindow.images.Find(name)) ReportMissing("cursor", name, "the pointer");
}

void GUIManager::HideCursorImage(const char* name) {
    if (name && !cursorWindow.images.Find(name)) return;
    cursor.clear();
    cursorWindow.images.SetAlphaOf(nullptr, 0, 0.0f);
}

GUIObject* GUIManager::GetDraggedWidget() const {
    const DynArray<GUIObject*>& held = dragWindow.dynamicWidgets.widgets;
    return held.count > 0 ? held[0] : nullptr;
}

void GUIManager::SetCursorMode(int32_t mode, bool set, bool notify) {
    if (mode == 0) return;
    // Mode 32 alone stays until a request that names it ends it.
    if (set && cursorMode != kCursorSticky) {
        cursorMode = mode;
    } else if (mode & cursorMode) {
        cursorMode = 0;
    }
    if (!notify) return;
    const std::vector<GUIWindow*> shown(visibleStack.begin(), visibleStack.end());
    for (GUIWindow* window : shown)
        if (visibleStack.Contains(window)) window->OnCursorModeChanged(cursorMode);
}
