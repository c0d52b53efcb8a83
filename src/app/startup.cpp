/*
 * Installs the OpenGL backend's factory ahead of the display-mode switch, and releases the render
 * device at shutdown.
 */
#include "app/startup.h"

#include <memory>

#include "app/display_mode.h"
#include "platform/render/gl/gl_backend.h"

void InitApplication(SDL_Window* window, bool fullScreen) {
    renderBackendFactory = [] { return std::unique_ptr<RenderBackend>(std::make_unique<GlBackend>()); };
    SetDisplayMode(window, fullScreen);
}

void ShutdownApplication() { ReleaseRenderDevice(); }
