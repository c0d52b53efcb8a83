// The window on the screen: scaling, moving, hit test, the per-frame input step, drawing and what
// follows a change of visibility.
#include <algorithm>
#include <vector>

#include "app/view/background.h"
#include "foundation/math/collision.h"
#include "foundation/system/keyboard.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
#include "platform/render/render_device.h"
#include "screens/windows/gui_screen.h"

bool GUIWindow::IsBlockedByMargin() const { return (blockByMargin & background.marginMask) != 0; }

void GUIWindow::SetScreenSize(int32_t screenW, int32_t screenH, bool withContents) {
    // A window made in code without a reference screen gets the GUI's own.
    if (referenceWidth <= 0 || referenceHeight <= 0) {
        referenceWidth = kDefaultReferenceWidth;
        referenceHeight = kDefaultReferenceHeight;
    }
    screenWidth = screenW;
    screenHeight = screenH;
    scaleX = static_cast<float>(screenW) / static_cast<float>(referenceWidth);
    scaleY = static_cast<float>(screenH) / static_cast<float>(referenceHeight);
    scaledX = x * scaleX;
    scaledY = y * scaleY;
    scaledWidth = width * scaleX;
    scaledHeight = height * scaleY;
    UpdateScreenPoints();
    if (!withContents) return;
    // A hidden window that gives its textures back on closing reloads them when it is shown.
    if (visible || !clearImgsOnClose) images.SetScreenSize(screenW, screenH, this);
    widgets.SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    dynamicWidgets.SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
}

void GUIWindow::UpdateScreenPoints() {
    const float deviceHeight = renderDevice ? static_cast<float>(renderDevice->height) : static_cast<float>(screenHeight);
    screenPoints.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        screenPoints[i].x = (x + points[i].x) * scaleX;
        screenPoints[i].y = deviceHeight - (y + points[i].y) * scaleY - 1.0f;
    }
}

void GUIWindow::MoveTo(float newScaledX, float newScaledY) {
    scaledX = newScaledX;
    scaledY = newScaledY;
    if (scaleX != 0) x = newScaledX / scaleX;
    if (scaleY != 0) y = newScaledY / scaleY;
    // The window that moves is the manager's cursor window, whose position is the mouse's (y
    // downwards): its pictures are placed from it as from a top-down position.
    images.Place(this, false);
    widgets.Reposition();
    dynamicWidgets.Reposition();
    // The hit area moves with the window.
    UpdateScreenPoints();
}

bool GUIWindow::HitTest() {
    if (screenPoints.size() < 3) return false;
    std::vector<const float*> corners;
    corners.reserve(screenPoints.size());
    for (const GUIPoint& p : screenPoints) corners.push_back(&p.x);
    return PointInPolygon(static_cast<float>(guiManager.mouseX), static_cast<float>(guiManager.mouseY),
                          corners.data(), static_cast<int>(corners.size()));
}

void GUIWindow::HideSelf() { guiManager.ShowWindow(this, false, 0, true); }

bool GUIWindow::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    over = false;
    keyboardLocked3D = false;
    if (IsBlockedByMargin()) return false;
    if (screens) screens->HandleInput(mouseAllowed, keyboardAllowed);
    if (mouseAllowed) {
        if (HitTest()) {
            over = true;
            if (!cursor.empty()) guiManager.SetCursor(cursor.c_str(), 255);
        } else {
            mouseAllowed = false;
            if (closeOnClick & guiManager.edgeBits) {
                HideSelf();
                return false;
            }
        }
    }
    if (keyboardAllowed && closeOnEscape && keyboard.WasPressed(KeyEscape)) {
        HideSelf();
        keyboard.ReleaseKey(KeyEscape);
        return false;
    }
    images.Update();
    const bool overlayPass = overlayWidgets.count > 0;
    const bool wasVisible = visible;
    if (overlayPass) {
        const std::vector<WeakRef<GUIObject>> pass(overlayWidgets.begin(), overlayWidgets.end());
        for (GUIObject* widget : pass) {
            // One taken out by an earlier one may be gone already.
            if (!widget || !overlayWidgets.Contains(widget)) continue;
            if (widget->enabled) {
                widget->HandleInput(mouseAllowed, keyboardAllowed);
                if (widget->over) mouseAllowed = false;
            } else {
                widget->HandleInput(false, false);
            }
            if (wasVisible && !visible) return true;
        }
        keyboardAllowed = false;
    }
    widgets.HandleInput(mouseAllowed, keyboardAllowed);
    dynamicWidgets.HandleInput(mouseAllowed, keyboardAllowed);
    if (modalKind != 0) {
        if (modalResult != 0) HideSelf();
        return true;
    }
    return over || overlayPass;
}

void GUIWindow::Render() {
    if (IsBlockedByMargin()) return;
    widgets.Render(true);
    images.Draw(0, 0, 1.0f);
    widgets.Render(false);
    if (screens) screens->Render();
    dynamicWidgets.Render(false);
    for (GUIObject* widget : overlayWidgets) widget->Render();
}

void GUIWindow::OnVisibilityChanged(bool notify) {
    if (screens) screens->OnShow(visible);
    // Restored below only when it still exists: the lists delete their rows here.
    const WeakRef<GUIObject> previousActive = activeWidget;
    // Callbacks may add or remove widgets; the walk keeps to the widgets of its start.
    const std::vector<WeakRef<GUIObject>> normal(widgets.widgets.begin(), widgets.widgets.end());
    for (GUIObject* widget : normal) {
        // One that an earlier one deleted (a key list rebuilds its rows here) is skipped.
        if (!widget || !widgets.widgets.Contains(widget)) continue;
        widget->OnWindowShown(notify);
        if (visible) widget->HandleInput(false, false);
        if (clearImgsOnClose) {
            // Shown, the widget is fitted to the screen whole: its pictures, its inner picture (a
            // label's icon) and the text laid out beside that, none of which a hidden window kept up.
            if (visible) {
                widget->SetScreenSize(screenWidth, screenHeight, referenceWidth, referenceHeight);
            } else {
                widget->images.ReleaseTextures();
            }
        }
    }
    const std::vector<WeakRef<GUIObject>> dynamic(dynamicWidgets.widgets.begin(), dynamicWidgets.widgets.end());
    for (GUIObject* widget : dynamic)
        if (widget && dynamicWidgets.widgets.Contains(widget)) widget->OnWindowShown(notify);
    if (notify) {
        activeWidget = previousActive;
        callbackWindow = this;
        onChangeVis.Call(PushWindowEventArgs, nullptr, nullptr);
    }
    if (clearImgsOnClose) {
        if (visible) {
            images.SetScreenSize(screenWidth, screenHeight, this);
        } else {
            images.ReleaseTextures();
        }
    }
}
