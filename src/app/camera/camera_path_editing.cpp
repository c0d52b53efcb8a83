// The camera's editing of its current path in the editor's path mode. With Ctrl held: Ins adds a key
// where the camera stands, looking where it looks, after the selected key; Del deletes the selected
// key; Home and End select the key before and after it; Page Up and Page Down raise and lower it and
// the left and right arrows turn it while held; the up and down arrows choose the previous or next
// path and A flies the path once. Ins, Del, Home, End, Page Up and Page Down move the view as they do
// without Ctrl as well. The key under the pointer is the hovered one, and a click selects it.

#include "app/camera/camera.h"
#include "app/shell/display_mode.h"
#include "app/view/background.h"
#include "events/camera/camera_path.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "gui/manager/gui_manager.h"
#include "platform/render/render_device.h"

namespace {

constexpr float kPathKeyRise = 20.0f;                // units per second
constexpr float kPathKeyTurn = 0.05f * 3.1415927f;  // radians per second
constexpr int kPathFlyKey = 'a';

bool PathKeyStruck(int code) { return keyboard.WasPressed(code); }

// -1, 0 or 1 from a pair of held keys.
float PathKeyAxis(int plus, int minus) {
    return (keyboard.IsDown(plus) ? 1.0f : 0.0f) - (keyboard.IsDown(minus) ? 1.0f : 0.0f);
}

}  // namespace

CameraPath* Camera::EditedPath() const {
    if (editedPath) return editedPath;
    return paths.count > 0 ? paths[0] : nullptr;
}

void Camera::EditPathKeys(float dt) {
    CameraPath* path = EditedPath();
    if (!path || !keyboard.IsDown(KeyCtrl) || editorTookKeys || guiManager.keyboardCaptured ||
        guiManager.keyboardLocked3D)
        return;
    if (PathKeyStruck(KeyUp) || PathKeyStruck(KeyDown)) {
        int32_t index = 0;
        while (index < paths.count && paths[index] != path) ++index;
        index += PathKeyStruck(KeyDown) ? 1 : -1;
        index = (index % paths.count + paths.count) % paths.count;
        editedPath = paths[index];
        return;
    }
    if (PathKeyStruck(kPathFlyKey)) {
        StartPath(path, nullptr, 1);
        return;
    }
    if (PathKeyStruck(KeyIns)) path->AddPoint(eye, direction, false);
    if (PathKeyStruck(KeyDel)) path->DeletePoint(path->selected);
    if (PathKeyStruck(KeyHome)) path->SelectPoint(path->selected - 1);
    if (PathKeyStruck(KeyEnd)) path->SelectPoint(path->selected + 1);

    const float rise = PathKeyAxis(KeyPageUp, KeyPageDown) * kPathKeyRise * dt;
    const float turn = PathKeyAxis(KeyLeft, KeyRight) * kPathKeyTurn * dt;
    CameraPathKey* key = path->PointAt(path->selected);
    Vec3 position;
    float rx = 0.0f, ry = 0.0f;
    if ((rise != 0.0f || turn != 0.0f) && key && key->GetPose(&position, &rx, &ry)) {
        position.y += rise;
        key->SetPose(position, rx, ry + turn);
        path->dirty = 1;
    }
}

void Camera::HoverPathKey() {
    CameraPath* path = EditedPath();
    if (!path) return;
    path->hovered = -1;
    if (!renderDevice || editorTookMouse || !guiManager.mouseFree) return;
    int x = 0, y = 0;
    background.ViewportToScreen(mouse.x, mouse.y, &x, &y);
    Vec3 nearPoint = eye, farPoint = eye;
    ScreenToWorld(Vec3{static_cast<float>(x), static_cast<float>(y), 0.0f}, &nearPoint);
    ScreenToWorld(Vec3{static_cast<float>(x), static_cast<float>(y), 1.0f}, &farPoint);
    path->hovered = path->PickPoint(nearPoint, farPoint);
    if (path->hovered >= 0 && mouse.WasPressed(MouseLeft)) path->SelectPoint(path->hovered);
}

void Camera::DrawEditedPath() {
    if (playingPath || ControlMode() != kPathMode) return;
    if (CameraPath* path = EditedPath()) path->Draw();
}
