#include "app/startup.h"

#include <memory>

#include "app/settings.h"
#include "app/shell_state.h"
#include "foundation/exception.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/render_device.h"

void InitApplication(SDL_Window* window, bool fullScreen) {
    CreateRenderDevice(&renderDevice, std::make_unique<GlBackend>());
    if (!renderDevice || !renderDevice->Init() || !renderDevice->drivers)
        FatalError("%s", GetErrorText("Errors", "InitializationFailed"));
    // The driver with the highest level; the last of equals.
    RenderDriver* driver = renderDevice->drivers;
    for (RenderDriver* d = driver; d; d = d->next)
        if (d->level >= driver->level) driver = d;
    int mode = -1;
    if (fullScreen) {
        for (int i = 0; i < driver->modeCount; ++i) {
            const DisplayMode& m = driver->modes[i];
            if (m.width == displayWidth && m.height == displayHeight && m.bits == displayBits) mode = i;
        }
        if (mode < 0) FatalError("%s", GetErrorText("Errors", "KeyBadDisplayMode"));
    }
    const int flags = 1 | (fsaaEnabled ? 4 : 0);
    if (renderDevice->SetVideoMode(window, driver, mode, flags) != 0)
        FatalError("%s", GetErrorText("Errors", "KeyBadDisplayMode"));
}

void ShutdownApplication() {
    if (renderDevice) renderDevice->Release();  // deletes the device too
    renderDevice = nullptr;
}
