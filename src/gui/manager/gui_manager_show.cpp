// Showing and hiding windows: the visible stack, the modal chain, docked windows with the 3D view's
// margins, the cut-scene bars and the input locks that follow every change.
#include <algorithm>
#include <vector>

#include "app/view/background.h"
#include "foundation/containers/binary_search.h"
#include "game/session/game_session.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/places/gui_object.h"
#include "platform/render/render_device.h"
#include "screens/windows/gui_cut_scene_dialog.h"
#include "world/location/location.h"

namespace {

// Visibility changes run through ShowWindow, which sets the window's flags, settles the docked
// margins and notifies the window and its watchers before it touches the visible stack. The stack
// is sorted by ascending renderLevel, so its last entry is the topmost window. Modal windows also
// form a doubly linked chain through modalNext and modalPrevious, newest first from modalHead.
// Margins, input locks, the edit lock and the default memo's height are recomputed from the stack,
// so they have to run after it has changed. While cutSceneBars is not zero, showing or hiding a
// docked window leaves the margins alone.
int CompareLevel(int32_t level, const GUIWindow* window) {
    return level < window->renderLevel ? -1 : level > window->renderLevel ? 1 : 0;
}

bool IsDocked(const GUIWindow& window) { return window.marginEdge != 0; }

}  // namespace

// Only the size along the docked axis counts: left and right use scaleX, top and bottom scaleY. A
// marginSize of 200 at a scaleX of 1.5 gives 300 pixels, with fractions cut off; hiding gives 0.
void GUIManager::SetWindowMargin(const GUIWindow& window, bool show, bool apply) {
    const auto scaled = [&](float scale) {
        return show ? static_cast<int>(static_cast<float>(window.marginSize) * scale) : 0;
    };
    switch (window.marginEdge) {
        case GUIWindow::kLeftEdge: background.SetLeftMargin(scaled(window.scaleX), apply); break;
        case GUIWindow::kTopEdge: background.SetTopMargin(scaled(window.scaleY), apply); break;
        case GUIWindow::kRightEdge: background.SetRightMargin(scaled(window.scaleX), apply); break;
        case GUIWindow::kBottomEdge: background.SetBottomMargin(scaled(window.scaleY), apply); break;
        default: break;
    }
}

void GUIManager::InsertVisible(GUIWindow* window) {
    // Taking the window out first keeps it from being listed twice and lets a changed renderLevel
    // take effect. With levels 1, 3 and 5 in the stack, a window of level 4 goes in at index 2.
    RemoveVisible(window);
    int32_t at = 0;
    BinarySearch(visibleStack.data, visibleStack.count, window->renderLevel, CompareLevel, &at);
    visibleStack.Insert(at, &window);
}

bool GUIManager::RemoveVisible(GUIWindow* window) {
    // False tells ShowWindow that the window was not in the current stack, which it treats
    // differently from an ordinary hide.
    if (!visibleStack.Contains(window)) return false;
    visibleStack.RemoveAll(window);
    return true;
}

void GUIManager::UnlinkModal(GUIWindow* window) {
    // A window outside the chain has null links and is not the head, so for it these steps change
    // nothing.
    if (window->modalPrevious) window->modalPrevious->modalNext = window->modalNext;
    if (window->modalNext) window->modalNext->modalPrevious = window->modalPrevious;
    if (modalHead == window) modalHead = window->modalNext;
    window->modalNext = window->modalPrevious = nullptr;
}

bool GUIManager::ShowWindow(GUIWindow* window, bool show, uint8_t modalKind, bool drawn, GUICloseFunction onClose,
                            GUICloseObject onCloseObject) {
    if (!window || window->visible == show) return false;
    if (show && !window->CanShow()) return false;
    window->focusWidget = nullptr;
    // The flag is set before any callback runs, so a nested call asking for the same state returns
    // at the first test instead of recursing.
    window->visible = show;
    window->drawn = drawn;
    // This has to come before the new margin is set: hiding the former window at that edge writes
    // 0 there, which would otherwise wipe out the new window's margin. An undocked window has edge
    // 0 and hides nothing.
    if (show) HideWindowsAtEdge(window->marginEdge, false);
    if (cutSceneBars == 0.0f && IsDocked(*window)) SetWindowMargin(*window, show, true);
    // Told of the showing, onChangeVis still hears the last ok or cancel; the result is cleared
    // once the window is in the visible stack.
    window->OnVisibilityChanged(true);
    // A watcher's switch runs the scripts, which may delete widgets, or windows an actor keeps.
    const std::vector<WeakRef<GUIWindow>> others(visibleStack.begin(), visibleStack.end());
    // The list is a snapshot of weak references because the callbacks can change the stack; an
    // entry whose window has died reads as null.
    for (GUIWindow* other : others) {
        if (!other || other == window) continue;
        const DynArray<GUIObject*>& watching = other->visibilityWatchWidgets;
        const std::vector<WeakRef<GUIObject>> watchers(watching.begin(), watching.end());
        for (GUIObject* widget : watchers)
            if (widget) widget->OnWindowVisibilityChanged(window);
    }
    // Only now does the stack change, so the callbacks above saw the new visible flag with the old
    // stack.
    if (show) {
        window->modalKind = modalKind;
        InsertVisible(window);
        window->modalResult = 0;
        window->focusWidget = window->defaultWidget;
        if (modalKind != 0) {
            // The window must be out of the chain before it becomes the head, or its old links
            // would tangle the list. Showing A and then B leaves B as head, with B's modalNext at
            // A and A's modalPrevious at B.
            UnlinkModal(window);
            window->modalNext = modalHead;
            if (modalHead) modalHead->modalPrevious = window;
            modalHead = window;
        }
        window->OnCursorModeChanged(cursorMode);
    } else {
        window->HideLinkedWindows();
        if (!RemoveVisible(window)) {
            // Put aside by menu mode: its close function waits for a real hide.
            window->ShowNamedNeighbours();
            return false;
        }
        if (window->modalKind != 0) UnlinkModal(window);
        // A capture must not outlive the hide, or a widget in an invisible window would stay the
        // captured one.
        if (capturedWidget && capturedWidget->ownerWindow == window) capturedWidget = nullptr;
    }
    UpdateInputLocks();
    UpdateEditDisabled();
    UpdateDefaultMemo();
    // The function stored by the previous call runs now, and the one passed in waits for the next
    // change: what is given when showing runs at the hide. The new pair is stored before the old
    // one is called, so a callback that shows or hides this window again finds it in place and its
    // own choice is not overwritten.
    const GUICloseFunction previous = window->closeFunction;
    GUICloseObject previousObject = std::move(window->closeObject);
    window->closeFunction = onClose ? onClose : DoNothingOnClose;
    window->closeObject = std::move(onCloseObject);
    previous(previousObject.get());
    previousObject.reset();
    window->ShowNamedNeighbours();
    // Any destroy flag takes the window out of the manager; bit 1 also queues it for deletion. It
    // is not deleted here, and the Contains test prevents a second entry and so a double delete.
    if (!show && window->destroyFlags != 0) {
        RemoveWindow(window);
        if ((window->destroyFlags & 1) && !deferredDeletes.Contains(window)) deferredDeletes.Append(window);
    }
    mouseFree = keysFree = false;
    return true;
}

bool GUIManager::ShowWindowByName(const char* windowName, bool show, uint8_t modalKind, bool drawn,
                                  GUICloseFunction onClose, GUICloseObject onCloseObject) {
    GUIWindow* window = FindWindow(windowName, false);
    if (!window) return false;
    return ShowWindow(window, show, modalKind, drawn, onClose, std::move(onCloseObject));
}

void GUIManager::UpdateDefaultMemo() {
    if (!defaultMemo) return;
    float height = 0.0f;
    if (background.viewVisible) {
        // The largest demand wins: windows asking for 40 and 65 give 65, and an empty stack gives
        // 0.
        for (GUIWindow* window : visibleStack) height = std::max(height, window->GetLockDefMemo());
    } else {
        height = defaultMemo->rollMin2 != 0.0f ? defaultMemo->rollMin2 : defaultMemo->height;
    }
    defaultMemo->SetRollMinimum(height);
}

// --- Docked windows and margins ---

int32_t GUIManager::HideWindowsAtEdge(uint32_t edge, bool exact) {
    // With exact set, marginEdge must equal edge, so edge 0 selects the undocked windows.
    // Otherwise one shared bit is enough, and edge 0 could match nothing.
    if (!exact && edge == 0) return 0;
    int32_t hidden = 0;
    const std::vector<WeakRef<GUIWindow>> shown(visibleStack.begin(), visibleStack.end());
    for (GUIWindow* window : shown) {
        if (!window || window->alwaysVisible) continue;
        if (exact ? window->marginEdge != edge : (window->marginEdge & edge) == 0) continue;
        // Hiding an earlier window may have hidden this one too, so membership is tested again
        // before it is hidden and counted.
        if (!visibleStack.Contains(window)) continue;
        ShowWindow(window, false, 0, true);
        ++hidden;
        Location* location = gameSession.currentLocation;
        if (location && edge != 0) location->viewChanged = 1;
        background.FitViewToViewport();
        if (renderDevice) background.view.Apply(*renderDevice);
    }
    return hidden;
}

void GUIManager::ApplyWindowMargins() {
    // All four edges are reset and filled without applying, so the viewport is applied once with
    // the final values. If two windows share an edge, the later one in the stack, with the higher
    // or equal level, decides.
    background.SetLeftMargin(0, false);
    background.SetTopMargin(0, false);
    background.SetRightMargin(0, false);
    background.SetBottomMargin(0, false);
    for (const GUIWindow* window : visibleStack)
        if (IsDocked(*window)) SetWindowMargin(*window, true, false);
    background.ApplyViewport();
    if (Location* location = gameSession.currentLocation) location->RefreshView();
}

void GUIManager::ClearMargins() {
    // The docked windows stay in the stack, which is how ApplyWindowMargins can bring their
    // margins back later.
    background.SetLeftMargin(0, false);
    background.SetTopMargin(0, false);
    background.SetRightMargin(0, false);
    background.SetBottomMargin(0, false);
    background.ApplyViewport();
    if (Location* location = gameSession.currentLocation) location->RefreshView();
}

void GUIManager::ReorderWindow(GUIWindow* window) {
    if (!window) return;
    InsertVisible(window);
    ApplyWindowMargins();
}

void GUIManager::SetCutSceneBars(float factor) {
    // Only the change between zero and non-zero touches the margins; going from 0.5 to 0.8 just
    // stores the value. The old factor is needed for both tests, so it is overwritten last.
    if (cutSceneBars == 0.0f && factor != 0.0f) {
        ClearMargins();
    } else if (cutSceneBars != 0.0f && factor == 0.0f) {
        ApplyWindowMargins();
        if (auto* dialog = dynamic_cast<GUICutSceneDialog*>(cutSceneDialog)) dialog->EndLine(false);
    }
    cutSceneBars = factor;
}

// --- Input locks ---

bool GUIManager::UpdateInputLocks() {
    keyboardCaptured = IsMenuModeOn();
    keyboardLocked3D = false;
    if (!keyboardCaptured) {
        // The walk goes from the topmost window down and stops at the first modal one, so windows
        // beneath it neither contribute a lock nor get their flags updated.
        for (int32_t i = visibleStack.count - 1; i >= 0; --i) {
            GUIWindow* window = visibleStack[i];
            if (window->keyboardLocked3D) keyboardLocked3D = true;
            const GUIObject* focus = window->focusWidget;
            if (!keyboardCaptured && focus && (focus->kindBits & kGuiEditKind)) {
                keyboardCaptured = true;
                // Windows above were already marked free, so they are corrected here. With A, B
                // and C from bottom to top and an edit focused in B, C is first set to false, then
                // to true, and A follows as true.
                for (int32_t above = i + 1; above < visibleStack.count; ++above)
                    visibleStack[above]->keyboardCaptured = true;
            }
            window->keyboardCaptured = keyboardCaptured;
            // The modal window's own flag is stored before this, so it can still receive keys
            // while the manager reports the keyboard as captured.
            if (window->modalKind != 0) {
                keyboardCaptured = true;
                break;
            }
        }
    }
    if (keyboardCaptured) keyboardLocked3D = true;
    return keyboardCaptured;
}

bool GUIManager::UpdateEditDisabled() {
    const auto disables = [](const GUIWindow* w) { return w->disableEdit; };
    editDisabled = IsMenuModeOn() || std::any_of(visibleStack.begin(), visibleStack.end(), disables);
    return editDisabled;
}
