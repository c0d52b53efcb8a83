/*
 * Splits a pass into input and output: the tick checks for a quit before it updates the devices,
 * and the render clears the target and presents it on request.
 */
#include "app/frame_loop.h"

#include "foundation/command_line.h"
#include "foundation/exception.h"
#include "foundation/keyboard.h"
#include "foundation/mouse.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"

void FrameTick() {
    CheckQuit();
    keyboard.Update();
    mouse.Update();
}

void FrameRender(bool present) {
    if (quitState != 0 || !renderDevice || renderDevice->CheckReady() != 0) return;
    uint32_t flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    // Direct3D rejects a stencil clear when there is no stencil buffer.
    if (renderDevice->stencilBits) flags |= D3DCLEAR_STENCIL;
    renderDevice->Clear(flags, 0xFF000000u, 1.0f, 0);
    if (renderDevice->BeginScene()) renderDevice->EndScene();
    if (present) renderDevice->Present(FindSwitch("-vsync") == 0);
}
