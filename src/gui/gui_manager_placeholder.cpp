/*
 * Keeps the registered windows and the templates in two lists and carries out showing and hiding,
 * with no drawing or input pass. A window's manager pointer is set on adding and cleared on
 * removal, but the window itself is never deleted here. ShowWindow changes the state first, then
 * runs the close function left by the previous change, and last updates the neighbours.
 */
#include "gui/gui_manager_placeholder.h"

#include <utility>

#include "platform/path_resolver.h"

GUIManager guiManager;

void GUIManager::Init(int) {
    for (GUIWindow* window : {&dragWindow, &holderWindow}) {
        window->referenceWidth = GUIWindow::kDefaultReferenceWidth;
        window->referenceHeight = GUIWindow::kDefaultReferenceHeight;
        window->x = window->y = 0;
        window->width = static_cast<float>(GUIWindow::kDefaultReferenceWidth);
        window->height = static_cast<float>(GUIWindow::kDefaultReferenceHeight);
        window->manager = this;
    }
    cursorWindow.manager = this;
}
void GUIManager::LoadConfig(const char*) {}
void GUIManager::SetCursor(const char* name, int) { cursor = name ? name : ""; }
void GUIManager::HideCursorImage(const char*) { cursor.clear(); }
void GUIManager::ShowInfoText(const char*, uint32_t, int) {}

void GUIManager::AddWindow(GUIWindow* window, bool toTemplates) {
    if (!window) return;
    DynArray<GUIWindow*>& list = toTemplates ? templates : windows;
    // Only the chosen list is checked, so a window may be both registered and a template.
    for (const GUIWindow* w : list)
        if (w == window) return;
    list.Append(window);
    window->manager = this;
}

void GUIManager::RemoveWindow(GUIWindow* window) {
    for (DynArray<GUIWindow*>* list : {&windows, &templates}) {
        // Runs backwards because a removal shifts the later entries down.
        for (int32_t i = list->count - 1; i >= 0; --i) {
            if ((*list)[i] != window) continue;
            list->RemoveAt(i);
            window->manager = nullptr;
        }
    }
}

GUIWindow* GUIManager::FindWindow(const char* windowName, bool inTemplates) const {
    if (!windowName) return nullptr;
    for (GUIWindow* w : inTemplates ? templates : windows)
        if (CompareNoCase(w->name, windowName) == 0) return w;
    return nullptr;
}

bool GUIManager::ShowWindow(GUIWindow* window, bool show, uint8_t modalKind, bool drawn, GUICloseFunction onClose,
                            GUICloseObject onCloseObject) {
    // An unchanged visibility ends here, so hiding a hidden window does not run its close function
    // again.
    if (!window || window->visible == show) return false;
    if (show && !window->CanShow()) return false;
    window->focusWidget = nullptr;
    // Set before the window is notified, so its handler already sees the new state.
    window->visible = show;
    window->drawn = drawn;
    window->OnVisibilityChanged(true);
    if (show) {
        window->modalKind = modalKind;
        window->modalResult = 0;
        window->focusWidget = window->defaultWidget;
        window->OnCursorModeChanged(cursorMode);
    } else {
        window->HideLinkedWindows();
    }
    // The old pair is taken out and the new one stored before the old function runs. A callback
    // that shows or hides this same window therefore meets the new pair and cannot start itself
    // again, while the local keeps its object alive until it returns.
    const GUICloseFunction previous = window->closeFunction;
    GUICloseObject previousObject = std::move(window->closeObject);
    // The stored function is called without a null check, so null is replaced here.
    window->closeFunction = onClose ? onClose : DoNothingOnClose;
    window->closeObject = std::move(onCloseObject);
    previous(previousObject.get());
    previousObject.reset();
    window->ShowNamedNeighbours();
    mouseFree = keyboardFree = 0;
    return true;
}

void GUIManager::SetCursorMode(int32_t mode, bool set, bool notify) {
    if (mode == 0) return;
    // Mode 32 is not replaced, even with set: a request for 8 leaves it alone (8 & 32 is 0), while
    // a second request for 32 ends it.
    if (set && cursorMode != 32) {
        cursorMode = mode;
    } else if (mode & cursorMode) {
        cursorMode = 0;
    }
    if (!notify) return;
    for (GUIWindow* w : windows)
        if (w->visible) w->OnCursorModeChanged(cursorMode);
}
