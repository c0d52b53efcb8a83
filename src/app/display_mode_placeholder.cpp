/*
 * Brings up the global render device and sets its mode. The first SetDisplayMode call creates the
 * device, so renderBackendFactory must be set by then; later calls keep the device and choose
 * driver and mode again. Once ReleaseRenderDevice has cleared the pointer, the next call creates a
 * new one.
 */
#include "app/display_mode_placeholder.h"

#include "app/device_placeholder.h"
#include "app/settings.h"
#include "app/shell_state.h"
#include "foundation/exception.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_device.h"

std::unique_ptr<RenderBackend> (*renderBackendFactory)() = nullptr;

void SetDisplayMode(void* window, bool fullScreen) {
    if (!renderDevice) {
        if (!renderBackendFactory) FatalError("%s", GetErrorText("Errors", "InitializationFailed"));
        CreateRenderDevice(&renderDevice, renderBackendFactory());
        if (!renderDevice || !renderDevice->Init() || !renderDevice->drivers)
            FatalError("%s", GetErrorText("Errors", "InitializationFailed"));
    }
    RenderDriver* driver = renderDevice->drivers;
    // The highest level wins, and the later driver on a tie: levels 1, 3, 3 pick the third.
    for (RenderDriver* d = driver; d; d = d->next)
        if (d->level >= driver->level) driver = d;
    int mode = -1;
    if (fullScreen) {
        // Stops at the first mode that matches in width, height and bits; no near match is
        // accepted.
        for (int i = 0; i < driver->modeCount && mode < 0; ++i) {
            const DisplayMode& m = driver->modes[i];
            if (m.width == displayWidth && m.height == displayHeight && m.bits == displayBits) mode = i;
        }
        if (mode < 0) FatalError("%s", GetErrorText("Errors", "KeyBadDisplayMode"));
    }
    if (renderDevice->SetVideoMode(window, driver, mode, 1 | (fsaaEnabled ? 4 : 0)) != 0)
        FatalError("%s", GetErrorText("Errors", "KeyBadDisplayMode"));
    CreateSharedVertexBuffers();
}

void ReleaseRenderDevice() {
    if (!renderDevice) return;
    renderDevice->Release();
    renderDevice = nullptr;
}
