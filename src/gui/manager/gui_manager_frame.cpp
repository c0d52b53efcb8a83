// The manager's per-frame passes: input from the top window down, drawing from the bottom up with
// the cut-scene bars, and rescaling when the back buffer changes size.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "app/view/background.h"
#include "app/draw/immediate_draw.h"
#include "app/shell/main_window.h"
#include "app/draw/render_state_string.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/widgets/gui_image.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"

namespace {

// Converts toward zero, so 3.9 gives 3 and -3.9 gives -3. NaN becomes 0 and values beyond the
// range are clamped, because a plain cast of those is undefined in C++.
int32_t TruncateToInt(float value) {
    if (!(value == value)) return 0;
    // INT_MAX as a float rounds up to 2147483648, which no int32_t holds, so the test needs >= and
    // not >.
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

// The order matters: pointer and button state first, then the lists that the windows work on, then
// the windows from the top down, and only then HandleDrag, which acts on what they left. Deferred
// deletions come after those handlers.
void GUIManager::HandleInput() {
    cutSceneInput = false;
    // The location writes its timed messages into them again later in the frame.
    if (auto* bigText = dynamic_cast<GUIBigText*>(bigTextWindow)) bigText->ClearTexts();
    Location* location = gameSession.currentLocation;
    // In menu mode the bars keep their last amount; otherwise they follow the location, and with
    // no location they go to zero.
    if (!IsMenuModeOn()) SetCutSceneBars(location ? location->LetterboxAmount() : 0.0f);

    background.ViewportToScreen(mouse.x, mouse.y, &bitmapPoint[0], &bitmapPoint[1]);
    ScreenToGroundPoint(&groundPoint, bitmapPoint[0], bitmapPoint[1], 0.0f);

    // Must come before mouseX and mouseY are updated, as they still hold the position of the
    // previous pass.
    mouseDX = mouse.x - mouseX;
    mouseDY = mouse.y - mouseY;
    // Movement is divided by the interface scale, so it does not depend on resolution: 30 and 40
    // pixels at scale 2 become 15 and 20, a distance of about 25. A scale that is not positive
    // counts as 1, which avoids dividing by zero.
    const float scaleX = holderWindow.scaleX > 0 ? holderWindow.scaleX : 1.0f;
    const float scaleY = holderWindow.scaleY > 0 ? holderWindow.scaleY : 1.0f;
    const float dx = static_cast<float>(mouseDX) / scaleX;
    const float dy = static_cast<float>(mouseDY) / scaleY;
    mouseMove = TruncateToInt(FastSqrt(dx * dx + dy * dy));
    // While pinned, the system pointer is put back and mouseX and mouseY stay put, yet the deltas
    // above still report the movement. The pin is cleared at the end of the pass, so it has to be
    // requested again for each frame.
    if (cursorPinned) {
        mouse.SetCursorPos(mouseX, mouseY, mainWindow);
    } else {
        mouseX = mouse.x;
        mouseY = mouse.y;
    }

    edgeBits = 0;
    // Sets a bit only when the button differs from the previous pass. A button held over three
    // passes gives its pressed bit in the first and nothing in the next two.
    const auto edges = [this](uint32_t button, bool& held, uint8_t released, uint8_t pressed) {
        const bool down = mouse.IsDown(button);
        if (held != down) edgeBits |= down ? pressed : released;
        held = down;
    };
    edges(MouseLeft, leftHeld, kLeftReleased, kLeftPressed);
    edges(MouseRight, rightHeld, kRightReleased, kRightPressed);

    const int32_t modeBefore = cursorMode;
    overButton = false;
    dropTargets.Clear();
    hoveredWidgets.Clear();
    UpdateScreenSize();
    cursorWindow.HandleInput(false, false);
    cursorWindow.MoveTo(static_cast<float>(mouseX), static_cast<float>(mouseY));

    // Windows shown or hidden by a handler keep this pass's order.
    const std::vector<WeakRef<GUIWindow>> pass(visibleStack.begin(), visibleStack.end());
    // The capturing widget goes first and takes both mouse and keys; the windows after it are
    // still visited, but with both flags false.
    if (capturedWidget) {
        mouseFree = keysFree = false;
        capturedWidget->HandleInput(true, true);
    }
    for (auto it = pass.rbegin(); it != pass.rend(); ++it) {
        GUIWindow* window = *it;
        // One hidden (or gone) since the pass began is not visited.
        if (!window || !visibleStack.Contains(window) || !window->visible) continue;
        if (!updateEnabled && window->renderOnSaving && !window->alwaysUpdate) continue;
        // Any bar amount other than zero limits input to windows marked for cut scenes. Reaching
        // one sets cutSceneInput, which makes Render leave the cursor pictures alone.
        if (cutSceneBars != 0.0f) {
            if (!window->renderOnCutScene) continue;
            cutSceneInput = true;
        }
        if (modalHead && window != modalHead) continue;
        // A window that returns true uses up the mouse for those beneath it. They still get their
        // call, only without the mouse.
        if (window->HandleInput(mouseFree, keysFree && (!modalHead || window == modalHead))) mouseFree = false;
    }
    UpdateInputLocks();
    // A click that switched an item mode on or off is cleared here, or HandleDrag would act on
    // that same click in this frame.
    if (cursorMode != modeBefore && ((cursorMode | modeBefore) & kCursorItemModes)) mouse.Reset();
    if (updateEnabled) HandleDrag();
    DeleteDeferred();
    const Location* current = gameSession.currentLocation;
    // The dialog gets the mouse only once the bars are almost fully in, above 0.99.
    if (cutSceneBars != 0.0f && cutSceneDialog && current && current->viewActive && !gameSession.IsPaused())
        cutSceneDialog->HandleInput(cutSceneBars > 0.99f, true);
    cursorPinned = false;
}

void GUIManager::Render() {
    RenderDevice* device = renderDevice;
    if (!device) return;
    device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    // Reset together with the point filters set directly above, so the recorded state starts from
    // them.
    guiFilterState = 0;
    ApplyRenderStateString("cm0");

    if (cutSceneBars != 0.0f) {
        device->SetTexture(0, 0);
        device->SetWorldMatrix(identityMatrix);
        // The height grows with the bar amount: a margin size of 100 at scale 1.5 and amount 0.5
        // gives 75 pixels. The black fades in alongside, its alpha reaching 255 at amount 1.
        const int32_t barHeight = TruncateToInt(csMarginsSize * holderWindow.scaleY * cutSceneBars);
        const uint32_t alpha = FloatToByte(cutSceneBars * 255.0f);
        const uint32_t colour = alpha << 24;
        const auto w = static_cast<float>(device->width);
        const auto h = static_cast<float>(barHeight);
        DrawQuad(Vec3{0, 0, 0}, w, h, colour);
        DrawQuad(Vec3{0, static_cast<float>(device->height) - h, 0}, w, h, colour);
        if (!cutSceneInput) cursorWindow.images.SetAlphaOf(nullptr, 0, 0.0f);
    }

    // Starting as true while saving keeps the big text out of that picture altogether.
    bool bigTextDrawn = savingRender;
    for (int32_t i = 0; i < visibleStack.count; ++i) {
        GUIWindow* window = visibleStack[i];
        // The big text goes in just before the first window of a higher render level. This test
        // stands before the skips below, so a window that is itself not drawn still fixes the
        // place. If no window is higher, the text is drawn after the loop.
        if (!bigTextDrawn && bigTextWindow && window->renderLevel > bigTextWindow->renderLevel) {
            bigTextWindow->Render();
            bigTextDrawn = true;
        }
        if (!renderEnabled && window->renderOnSaving) continue;
        if (cutSceneBars != 0.0f && !window->renderOnCutScene) continue;
        // Of the windows with modal kind 1, only the current head is drawn; the others stay in the
        // stack unseen.
        if (window->modalKind == 1 && window != modalHead) continue;
        if (!window->drawn) continue;
        if (savingRender && !window->renderOnSaving) continue;
        window->Render();
    }
    if (!bigTextDrawn && bigTextWindow) bigTextWindow->Render();
    // Drawn after the stack so that held items appear above the windows; the cut-scene dialog then
    // goes over both.
    if (renderEnabled) dragWindow.Render();
    if (cutSceneBars != 0.0f && cutSceneDialog) cutSceneDialog->Render();
    device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
}

// Does nothing until the device size differs from the stored one. The new size is stored before
// any window is told, so handlers that read it see the new values.
void GUIManager::UpdateScreenSize() {
    if (!renderDevice) return;
    const int32_t width = renderDevice->width;
    const int32_t height = renderDevice->height;
    if (width == screenWidth && height == screenHeight) return;
    screenWidth = width;
    screenHeight = height;
    // Works on a copy of weak references, since the visibility handlers below may remove or delete
    // windows during the loop.
    const std::vector<WeakRef<GUIWindow>> registered(windows.begin(), windows.end());
    for (GUIWindow* window : registered) {
        if (!window || !windows.Contains(window)) continue;
        window->SetScreenSize(width, height, true);
        if (cutSceneBars == 0.0f && window->visible && window->marginEdge != 0 && visibleStack.Contains(window))
            SetWindowMargin(*window, true, true);
        // Scripts lay their windows out again for the new screen.
        window->OnVisibilityChanged(true);
    }
    // These windows are kept outside the registered list, so they are resized by name. The slots
    // that may be empty are covered by the null test.
    for (GUIWindow* window : {menuWindow, &dragWindow, &holderWindow, &cursorWindow, cutSceneDialog, bigTextWindow})
        if (window) window->SetScreenSize(width, height, true);
}
