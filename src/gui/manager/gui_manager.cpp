// The GUI manager's life, its registry of windows, resetting and clearing, and the queries other
// subsystems ask.
#include "gui/manager/gui_manager.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/view/background.h"
#include "foundation/containers/binary_search.h"
#include "foundation/system/mouse.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_script_callback.h"
#include "platform/path_resolver.h"

GUIManager guiManager;

namespace {

// Cleared when the manager is destroyed at exit: windows destroyed after it have nothing to leave.
bool managerAlive = false;

int CompareWindowName(const char* key, const GUIWindow* window) { return CompareNoCase(key, window->name); }

}  // namespace

GUIManager::GUIManager() { managerAlive = true; }

// The embedded windows are members and are destroyed after this body. The flag must be down by
// then, so that ForgetWindow and ForgetWidget return at once instead of touching members that are
// already gone. DeleteDeferred takes whatever was queued while Clear was deleting.
GUIManager::~GUIManager() {
    Clear();
    DeleteDeferred();
    managerAlive = false;
}

// --- Life cycle ---

bool GUIManager::Init(const char* path) {
    for (GUIWindow* window : {&dragWindow, &holderWindow}) {
        window->referenceWidth = GUIWindow::kDefaultReferenceWidth;
        window->referenceHeight = GUIWindow::kDefaultReferenceHeight;
        window->x = window->y = 0;
        window->width = static_cast<float>(GUIWindow::kDefaultReferenceWidth);
        window->height = static_cast<float>(GUIWindow::kDefaultReferenceHeight);
    }
    for (GUIWindow* window : {&dragWindow, &holderWindow, &cursorWindow}) window->manager = this;
    UpdateScreenSize();
    // Movement is counted from the last pass, so the pointer's present position becomes the
    // starting point and no movement is pending.
    mouseDX = mouseDY = mouseMove = 0;
    cursorPinned = false;
    mouseX = mouse.x;
    mouseY = mouse.y;
    return LoadConfig(path);
}

// Works in three stages: collect the windows to delete, empty every list and pointer that could
// lead to them, then delete. Windows marked ownerKeeps are only hidden and detached, since their
// owner deletes them.
void GUIManager::Clear() {
    std::vector<GUIWindow*> doomed;
    const auto take = [&doomed](GUIWindow* window) {
        // The modal chain is reset below: a window an actor keeps must not stay linked to the
        // windows deleted here.
        if (window) window->modalNext = window->modalPrevious = nullptr;
        if (window && window->ownerKeeps) {
            window->visible = false;
            window->manager = nullptr;
            return;
        }
        // A window can be reached through more than one list or special pointer; the search keeps
        // it from being deleted twice.
        if (window && std::find(doomed.begin(), doomed.end(), window) == doomed.end()) doomed.push_back(window);
    };
    // Runs while the registry and the other lists are still filled; the loops after it start
    // taking them apart.
    for (GUIWindow* window : windows) window->PrepareDestroy(false);
    for (DynArray<GUIWindow*>* list : {&windows, &templates, &deferredDeletes}) {
        for (GUIWindow* window : *list) take(window);
        list->Clear();
    }
    for (GUIWindow** special : {&cutSceneDialog, &bigTextWindow, &menuWindow}) {
        take(*special);
        *special = nullptr;
    }
    // Nothing may keep referring to a window about to go (the next input pass or info text would
    // reach into freed memory).
    visibleStack.Clear();
    savedVisibleStack.Clear();
    hoveredWidgets.Clear();
    dropTargets.Clear();
    newLevelObjectButtons.Clear();
    modalHead = savedModalHead = nullptr;
    findCache = nullptr;
    capturedWidget = nullptr;
    infoWindow = nullptr;
    activeMenu = nullptr;
    defaultMemo = nullptr;
    activeWindow = nullptr;
    // Items only the GUI keeps (in the hand, left over by a place's loading) go with their widgets.
    FreeUnkeptItems(dragWindow);
    FreeUnkeptItems(holderWindow);
    dragWindow.Clear();
    holderWindow.Clear();
    cursorWindow.Clear();
    // Comes last, when the lists and pointers reset above no longer lead to these windows.
    for (GUIWindow* window : doomed) delete window;
}

void GUIManager::DeleteDeferred() {
    // The list is moved out first: a deletion that calls ForgetWindow changes deferredDeletes,
    // which must not be the list being walked. Windows queued meanwhile wait for the next call.
    DynArray<GUIWindow*> doomed = std::move(deferredDeletes);
    for (GUIWindow* window : doomed) delete window;
}

// Removes references only and deletes nothing, so it can be called for a window already being
// destroyed.
void GUIManager::ForgetWindow(GUIWindow* window) {
    if (!managerAlive || !window) return;
    for (DynArray<GUIWindow*>* list : {&windows, &templates, &deferredDeletes, &visibleStack})
        list->RemoveAll(window);
    // Must precede UnlinkModal, because DropSaved reads the window's modalNext to pass the saved
    // head on.
    DropSaved(window);
    UnlinkModal(window);
    for (GUIWindow** reference : {&findCache, &modalHead, &menuWindow, &activeMenu, &bigTextWindow,
                                  &cutSceneDialog, &infoWindow}) {
        if (*reference == window) *reference = nullptr;
    }
    if (capturedWidget && capturedWidget->ownerWindow == window) capturedWidget = nullptr;
    // Walks from the end down, so RemoveAt shifts only entries that were already checked.
    for (DynArray<GUIObject*>* list : {&hoveredWidgets, &dropTargets})
        for (int32_t i = list->count - 1; i >= 0; --i)
            if ((*list)[i]->ownerWindow == window) list->RemoveAt(i);
}

void GUIManager::ForgetWidget(GUIObject* widget) {
    if (!managerAlive || !widget) return;
    if (capturedWidget == widget) capturedWidget = nullptr;
    hoveredWidgets.RemoveAll(widget);
    dropTargets.RemoveAll(widget);
    newLevelObjectButtons.RemoveAll(widget);
}

// --- Registry ---

void GUIManager::AddWindow(GUIWindow* window, bool toTemplates) {
    if (!window) return;
    DynArray<GUIWindow*>& list = toTemplates ? templates : windows;
    // Twice in a list would mean two deletions.
    if (list.Contains(window)) return;
    int32_t at = 0;
    // The result is ignored because only the position matters: adding "inv" to "Bag" and "Map"
    // gives 1, between them. A name already present does not stop the insertion, so names need not
    // be unique.
    BinarySearch(list.data, list.count, window->name.c_str(), CompareWindowName, &at);
    list.Insert(at, &window);
    window->manager = this;
    window->SetScreenSize(screenWidth, screenHeight, true);
}

GUIWindow* GUIManager::FindWindow(const char* windowName, bool inTemplates) {
    if (!windowName) return nullptr;
    int32_t at = 0;
    if (inTemplates) {
        const bool found = BinarySearch(templates.data, templates.count, windowName, CompareWindowName, &at);
        return found ? templates[at] : nullptr;
    }
    // The cache serves registry lookups only and compares letter case exactly. With "Map" cached,
    // a request for "map" misses here, but the search below ignores case and still finds the
    // window.
    if (findCache && findCache->name == windowName) return findCache;
    if (!BinarySearch(windows.data, windows.count, windowName, CompareWindowName, &at)) return nullptr;
    findCache = windows[at];
    return findCache;
}

void GUIManager::RenameWindow(GUIWindow* window, const char* windowName) {
    if (!window) return;
    for (DynArray<GUIWindow*>* list : {&windows, &templates}) {
        if (!list->Contains(window)) continue;
        // The window leaves the list before its name changes; otherwise the search below would run
        // over a list that is out of order.
        list->RemoveAll(window);
        window->SetName(windowName);
        int32_t at = 0;
        BinarySearch(list->data, list->count, window->name.c_str(), CompareWindowName, &at);
        list->Insert(at, &window);
        return;
    }
    // Reached when the manager lists the window in neither place, so there is no order to restore.
    window->SetName(windowName);
}

GUIWindow* GUIManager::FindVisibleWindow(const char* windowName) {
    GUIWindow* window = FindWindow(windowName, false);
    return window && window->visible ? window : nullptr;
}

GUIWindow* GUIManager::CloneWindow(const char* templateName, const char* newName, GUIWindow* target) {
    GUIWindow* source = FindWindow(templateName, true);
    if (!source) return nullptr;
    GUIWindow* clone = target;
    if (clone) {
        clone->CopyFrom(*source);
    } else {
        clone = source->Clone().release();
    }
    // The name must be set before AddWindow, which sorts by it. Without a new name the clone keeps
    // the name it has after copying.
    if (newName) clone->SetName(newName);
    AddWindow(clone, false);
    return clone;
}

// Hands the window back to the caller, who must then delete it or add it again. It leaves the
// cache and the registry before it is hidden, so a lookup made during the hiding no longer returns
// it.
void GUIManager::RemoveWindow(GUIWindow* window) {
    if (!window) return;
    if (findCache == window) findCache = nullptr;
    windows.RemoveAll(window);
    if (window->visible) ShowWindow(window, false, 0, true);
    RemoveVisible(window);
    // Put aside by menu mode, it must not come back when the menu closes.
    if (DropSaved(window)) UnlinkModal(window);
    window->manager = nullptr;
}

bool GUIManager::DropSaved(GUIWindow* window) {
    // Noted before the removal below, which would make the answer false. If the saved chain is A,
    // B, C and A is dropped, B becomes the saved head.
    const bool saved = savedVisibleStack.Contains(window) || savedModalHead == window;
    savedVisibleStack.RemoveAll(window);
    // The rest of the saved chain stays.
    if (savedModalHead == window) savedModalHead = window->modalNext;
    return saved;
}

// --- Resetting ---

void GUIManager::HideAll() {
    // A window's hiding may delete one an actor keeps (it goes with its actor).
    const std::vector<WeakRef<GUIWindow>> shown(visibleStack.begin(), visibleStack.end());
    // The references turn null when a handler deletes a window, so each one is tested again before
    // use.
    for (GUIWindow* window : shown) {
        if (!window) continue;
        window->modalNext = window->modalPrevious = nullptr;
        window->closeObject = UnownedCloseObject();
        // Set before the handler runs, so the handler already sees the window as hidden.
        window->visible = false;
        window->OnVisibilityChanged(false);
    }
    keyboardCaptured = false;
    findCache = nullptr;
    // Reset after the handlers have run, so modal or input state they changed does not survive
    // either.
    modalHead = nullptr;
    capturedWidget = nullptr;
    cursorMode = 0;
    leftHeld = rightHeld = false;
    edgeBits = 0;
    activeWindow = nullptr;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        GUIWindow* window = *it;
        // Any nonzero flag takes the window out of the registry, but only bit 1 queues it for
        // deletion: 2 removes it without queuing, 3 does both. The Contains test prevents a second
        // deletion.
        if (!window || window->destroyFlags == 0) continue;
        windows.RemoveAll(window);
        window->manager = nullptr;
        if ((window->destroyFlags & 1) && !deferredDeletes.Contains(window)) deferredDeletes.Append(window);
    }
    // Emptied only now, so handlers called above still found the stack filled.
    visibleStack.Clear();
    // With no window left visible, no docked window claims space from the 3D view.
    background.SetLeftMargin(0, true);
    background.SetTopMargin(0, true);
    background.SetRightMargin(0, true);
    background.SetBottomMargin(0, true);
}

// --- Queries ---

bool GUIManager::IsAnyWindowBlocking() const {
    // An empty stack gives false.
    return std::any_of(visibleStack.begin(), visibleStack.end(), [](const GUIWindow* w) { return w->lockUpdate; });
}

bool GUIManager::IsAiLocked() const {
    return std::any_of(visibleStack.begin(), visibleStack.end(), [](const GUIWindow* w) { return w->lockAi; });
}

GUIWindow* GUIManager::FindTopLockWindow() const {
    // The last entry is the topmost window, so the first match from the end is the answer.
    for (int32_t i = visibleStack.count - 1; i >= 0; --i)
        if (visibleStack[i]->csLock) return visibleStack[i];
    return nullptr;
}

void GUIManager::RefreshVisibleWindows() {
    // A window's own handler may still delete a window (one an actor keeps, with its actor): the
    // walk is over references.
    const std::vector<WeakRef<GUIWindow>> shown(visibleStack.begin(), visibleStack.end());
    // A handler may also hide a window without deleting it; the Contains test skips those, so they
    // are not told they are visible.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (GUIWindow* window = *it; window && visibleStack.Contains(window)) window->OnVisibilityChanged(true);
}

void GUIManager::SyncToggles() {
    const std::vector<WeakRef<GUIWindow>> shown(visibleStack.begin(), visibleStack.end());
    // Goes from the top down over a copy, because syncing one window may change the stack; windows
    // that were deleted or left it meanwhile are skipped.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (GUIWindow* window = *it; window && visibleStack.Contains(window)) window->SyncToggles();
}
